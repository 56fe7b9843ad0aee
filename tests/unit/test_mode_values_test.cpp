// The test mode's and the tuning's values without the radio: the tone in BCD, the two field
// checks, the defaults of the tuning items by band, and one step of a tuning value.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/new_data.h"
#include "core/radio_image.h"
#include "platform/headless_console.h"
#include "program_fixture.h"
#include "radio/test_mode.h"
#include "radio/tuning.h"

// Shows the two tone bytes as hex, so each BCD digit reads as itself and a failed comparison
// prints the digits: 0x25 and 0x03 become "25 03". Five characters and the terminator fit the
// buffer.
static std::string bcd(const uint8_t* bytes) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X %02X", bytes[0], bytes[1]);
  return text;
}

struct ToneCase {
  const char* text;
  const char* bytes;
  const char* textAfter;
};

TEST(TestModeValues, ToneTextToBcdClampsAndPacksTheTenths) {
  // The four digits are hundreds, tens, units and tenths, so 67.0 packs as 06 70. Text with a
  // decimal point is brought into 67.0 to 250.3, except that 0.0 stays, and the clamped value is
  // written back to the text. Text without a point is packed as typed: 300 gives 30 00 and 60
  // gives 06 00.
  const ToneCase cases[] = {
      {"67.0", "06 70", "67.0"},   {"250.3", "25 03", "250.3"}, {"0.0", "00 00", "0.0"},
      {"100.0", "10 00", "100.0"}, {"59.9", "06 70", "67.0"},   {"300.1", "25 03", "250.3"},
      {"300", "30 00", "300"},     {"60", "06 00", "60"},       {"", "00 00", ""},
  };
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.text);
    resetTestModeState();
    std::snprintf(testModeState.toneText, sizeof testModeState.toneText, "%s", c.text);
    toneTextToBcd();
    EXPECT_EQ(bcd(testModeState.toneBytes), c.bytes);
    EXPECT_STREQ(testModeState.toneText, c.textAfter);
  }
}

// Every tone of the table as the screen converts it: its "%3.1f" digits are its BCD digits.
TEST(TestModeValues, EveryToneOfTheTableGivesTheDigitsItIsShownWith) {
  // Entry 0 of the table is left out, so the digit rule is checked from entry 1 on.
  for (int i = 1; i < TONE_COUNT; ++i) {
    resetTestModeState();
    std::snprintf(testModeState.toneText, sizeof testModeState.toneText, "%3.1f",
                  static_cast<double>(TONE_TABLE[i]));
    // The digits are taken before the conversion, because toneTextToBcd can rewrite toneText when
    // it clamps.
    std::string digits = testModeState.toneText;
    digits.erase(digits.find('.'), 1);
    // Pads on the left to four digits: "67.0" becomes "670", then "0670", and is compared as "06
    // 70". The size is unsigned, so a tone of 1000.0 or more would make the subtraction wrap.
    digits.insert(0, 4 - digits.size(), '0');
    toneTextToBcd();
    SCOPED_TRACE(testModeState.toneText);
    EXPECT_EQ(bcd(testModeState.toneBytes), digits.substr(0, 2) + " " + digits.substr(2, 2));
  }
}

struct FieldCase {
  const char* typed;
  const char* after;
  int beeps;
};

TEST(TestModeValues, TheChannelFieldTakesOnlyATestChannelWithAReceiveFrequency) {
  startHeadlessProgram();
  initNewData(0);  // test frequencies 1..8
  // A refused entry falls back to the channel shown and beeps twice. An accepted one is rewritten
  // as the bare number without a beep, so " 3" and "3." both end as "3".
  const FieldCase cases[] = {
      {"5", "5", 0}, {"8", "8", 0},  {" 3", "3", 0}, {"3.", "3", 0}, {"9", "2", 2},
      {"0", "2", 2}, {"17", "2", 2}, {"", "2", 2},   {"16", "2", 2},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.typed);
    resetTestModeState();
    testModeState.testChannel = 1;  // channel 2 shown
    // The check edits this buffer in place; it holds two characters and the terminator.
    char text[3] = {};
    std::snprintf(text, sizeof text, "%s", c.typed);
    // The beep counter runs on from case to case, so only the difference belongs to this call.
    int before = headlessBeeps();
    validateChannelText(text);
    EXPECT_STREQ(text, c.after);
    EXPECT_EQ(headlessBeeps() - before, c.beeps);
  }
}

TEST(TestModeValues, TheToneFieldIsClampedTo38AndBecomesTheToneApplied) {
  startHeadlessProgram();
  // Unlike the channel field, an empty text is accepted here and becomes 0 without a beep. Values
  // above 38 are cut to 38 with two beeps, and a leading zero is dropped.
  const FieldCase cases[] = {{"0", "0", 0},   {"7", "7", 0}, {"38", "38", 0}, {"39", "38", 2},
                             {"99", "38", 2}, {"", "0", 0},  {"07", "7", 0}};
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.typed);
    resetTestModeState();
    char text[3] = {};
    std::snprintf(text, sizeof text, "%s", c.typed);
    int before = headlessBeeps();
    validateToneText(text);
    EXPECT_STREQ(text, c.after);
    // The stored index must follow the corrected text and not the typed one: typing 99 stores 38.
    EXPECT_EQ(testModeState.savedToneIndex, std::atoi(c.after));
    EXPECT_EQ(headlessBeeps() - before, c.beeps);
  }
}

struct DefaultsCase {
  const char* code;  // the model code as stored, e.g. "4051P"
  // The expected bytes, indexed by tuning item, so each list needs TUNING_ITEM_COUNT entries.
  std::vector<int> values;
};

TEST(TestModeValues, TheDefaultsFollowTheFourthCharacterOfTheModelCode) {
  // The three lists agree in items 0, 2, 3 and 4. In the others, the values of "other" lie halfway
  // between the two bands: item 1 has 50 and 80, hence 65.
  const std::vector<int> vhf = {145, 50, 90, 5, 35, 100, 70, 60, 70};
  const std::vector<int> uhf = {145, 80, 90, 5, 35, 150, 150, 100, 150};
  const std::vector<int> other = {145, 65, 90, 5, 35, 125, 110, 80, 110};
  // A fourth character of 1 selects vhf and 2 selects uhf. The rest, here 0 and the unset byte
  // 0xFF, take the third list.
  const DefaultsCase cases[] = {
      {"4051P", vhf}, {"8051P", vhf},   {"5051P", vhf},
      {"4052P", uhf}, {"8052P", uhf},   {"5052P", uhf},
      {"7062P", uhf}, {"6090P", other}, {"\xFF\xFF\xFF\xFF\xFF", other},
  };
  for (const DefaultsCase& c : cases) {
    SCOPED_TRACE(c.code);
    // Refilling the image removes the defaults of the case before, so a value that is not written
    // shows up as 255.
    std::memset(editImage.bytes, 0xFF, IMAGE_SIZE);
    std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, c.code, MODEL_CODE_LENGTH);
    for (int16_t item = 0; item < TUNING_ITEM_COUNT; ++item) {
      defaultTuningValue(item);
      EXPECT_EQ(*tuningValuePtr(item), c.values[item]) << item;
    }
  }
  // Items 2 to 4 show 255 - byte.
  std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, "4051P", MODEL_CODE_LENGTH);
  // The last case left an unset model code, so the vhf defaults are written again. Item 2 then
  // holds 90 and shows 255 - 90 = 165, while item 1 shows its byte 50 unchanged.
  for (int16_t item = 0; item < TUNING_ITEM_COUNT; ++item) defaultTuningValue(item);
  EXPECT_EQ(shownTuningValue(editImage, 2), 165);
  EXPECT_EQ(shownTuningValue(editImage, 3), 250);
  EXPECT_EQ(shownTuningValue(editImage, 4), 220);
  EXPECT_EQ(shownTuningValue(editImage, 1), 50);
}

// Here byte and after are stored bytes, not shown values; down is 0 for a step up and 1 for a step
// down.
struct StepCase {
  int16_t item;
  uint8_t byte;
  int16_t down;
  uint8_t after;
};

TEST(TestModeValues, AStepMovesTheShownValueWithTheArrowAndStopsAtTheEnds) {
  // For items 2 to 4 the byte moves against the arrow: item 2 with byte 90 shows 165, and a step
  // up shows 166, which is byte 89. Their upper end is therefore byte 0 and their lower end byte
  // 255, and a step there must not wrap.
  const StepCase cases[] = {
      {1, 50, 0, 51}, {1, 50, 1, 49}, {1, 255, 0, 255}, {1, 0, 1, 0},     {8, 7, 0, 8},
      {2, 90, 0, 89}, {2, 90, 1, 91}, {3, 0, 0, 0},     {4, 255, 1, 255}, {4, 1, 0, 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " byte " << int(c.byte) << " down " << c.down);
    *tuningValuePtr(c.item) = c.byte;
    stepTuningValue(c.item, c.down);
    EXPECT_EQ(*tuningValuePtr(c.item), c.after);
  }
  // Item numbers outside the table change nothing.
  RadioImage before = editImage;
  // These are the numbers directly beside the valid items 0 to 8; the whole image is compared, so
  // a stray write to a neighbouring byte is noticed too.
  stepTuningValue(9, 0);
  stepTuningValue(-1, 1);
  EXPECT_EQ(std::memcmp(before.bytes, editImage.bytes, IMAGE_SIZE), 0);
}
