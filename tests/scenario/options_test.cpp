// The Key Assignment and Optional Feature dialogs: cycling the monitor key, the TOT and squelch
// arithmetic, the hot letters, and Wide/Narrow with the bands that fix it.
#include "editors/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/frequency.h"
#include "core/radio_image.h"
#include "editors/editor_commands.h"
#include "menu/menus.h"
#include "program_fixture.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

namespace {

uint8_t& moniKey() {
  return editImage.bytes[MONI_KEY_FUNCTION_OFFSET];
}
uint8_t& tot() {
  return editImage.bytes[TOT_SETTING_OFFSET];
}
uint8_t& squelch() {
  return editImage.bytes[SQUELCH_LEVEL_OFFSET];
}
uint8_t& features() {
  return editImage.bytes[FEATURE_FLAGS_OFFSET];
}

// The Edit menu open on an item; the dialog opens with the first scripted Enter.
void start(int16_t item) {
  startHeadlessProgramWithScreen();
  applyDefaultColorScheme();
  registerMenuEditorCommands();
  menuState.menuIndex = 2;
  menuState.editMenuItem = item;
  optionField = 0;
}

void runMenuMode() {
  saveScreen(0);
  runMenus();
  restoreScreen(0);
}

TEST(KeyAssignment, SpaceAndShiftSpaceCycleTheMoniKey) {
  start(0);
  moniKey() = 0;
  static std::vector<std::string> texts;
  static std::vector<int> values;
  texts.clear();
  values.clear();
  auto note = [] {
    texts.push_back(screenText(31, 10, 17));
    values.push_back(moniKey());
  };
  press(K_ENTER);
  scriptCall(note);
  for (int i = 0; i < 4; ++i) {
    press(K_SPACE);
    scriptCall(note);
  }
  pressWithShift(K_SPACE);
  scriptCall(note);
  pressWithShift(K_SPACE);
  scriptCall(note);
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 0, 3, 2}));
  EXPECT_EQ(texts, (std::vector<std::string>{"Off              ", "Monitor Momentary", "Monitor Lock     ",
                                             "SQ Off Momentary ", "Off              ", "SQ Off Momentary ",
                                             "Monitor Lock     "}));
  EXPECT_EQ(moniKey(), 2);  // Esc keeps the change
}

TEST(KeyAssignment, AStoredFFIsShownAndSteppedAsOff) {
  start(0);
  moniKey() = 0xFF;
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(screenText(31, 10, 17), "Off              ");
    EXPECT_EQ(moniKey(), 0);
  });
  press(K_SPACE);
  scriptCall([] { EXPECT_EQ(screenText(31, 10, 17), "Monitor Momentary"); });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(moniKey(), 1);
}

TEST(OptionalFeature, TotAndSquelchArithmetic) {
  struct Case {
    int16_t field;
    int start;
    std::vector<std::string> typed;  // typed and entered; "<space>" / "<shift>" are the change keys
    int expected;
    int beeps;
  } cases[] = {
      {0, 6, {"100"}, 3, 0},
      {0, 6, {"29"}, 0, 0},
      {0, 6, {"45"}, 1, 0},
      {0, 6, {"300"}, 10, 0},
      {0, 6, {"301"}, 10, 1},
      {0, 10, {"<space>"}, 0, 0},
      {0, 0, {"<shift>"}, 10, 0},
      {0, 5, {"<space>", "<space>"}, 7, 0},
      {1, 9, {"<space>"}, 0, 0},
      {1, 0, {"<shift>"}, 9, 0},
      {1, 4, {"<space>"}, 5, 0},
      {1, 4, {"<shift>"}, 3, 0},
      {1, 9, {"7"}, 7, 0},
      {1, 200, {"<shift>"}, 9, 0},
      {1, 200, {"<space>"}, 0, 0},
      // A stored 0xFF is shown and stepped as the 0 it reads as.
      {0, 0xFF, {"<space>"}, 1, 0},
      {0, 0xFF, {"<shift>"}, 10, 0},
  };
  for (const Case& c : cases) {
    start(1);
    optionField = c.field;
    (c.field == 0 ? tot() : squelch()) = static_cast<uint8_t>(c.start);
    press(K_ENTER);
    for (const std::string& t : c.typed) {
      if (t == "<space>")
        press(K_SPACE);
      else if (t == "<shift>")
        pressWithShift(K_SPACE);
      else
        typeLine(t);
    }
    press(K_ESC);
    runMenuMode();
    const int value = c.field == 0 ? tot() : squelch();
    EXPECT_EQ(value, c.expected) << "field " << c.field << " from " << c.start << " " << c.typed[0];
    EXPECT_EQ(headlessBeeps(), c.beeps) << "field " << c.field << " " << c.typed[0];
  }
}

// A squelch level beyond 0..9 (data from a radio or a file) is drawn within its one-cell field,
// with and without the field's cursor on it, and stays stored as it is until it is stepped.
TEST(OptionalFeature, AnOutOfRangeSquelchLevelStaysInsideItsField) {
  for (int level : {10, 200, 255}) {
    SCOPED_TRACE(level);
    start(1);
    squelch() = static_cast<uint8_t>(level);
    std::vector<std::string> rows;
    press(K_ENTER);
    scriptCall([&] { rows.push_back(screenText(16, 11, 37)); });  // the TOT field is selected
    press(K_DOWN);
    scriptCall([&] { rows.push_back(screenText(16, 11, 37)); });  // the squelch field is being edited
    press(K_ESC);
    runMenuMode();
    const std::string row = "  Squelch level        : [-]        \xBA";
    EXPECT_EQ(rows, (std::vector<std::string>{row, row}));
    EXPECT_EQ(squelch(), level);
  }
}

TEST(OptionalFeature, EnterMovesOnAndTheSecondsUnitFollowsTot) {
  start(1);
  tot() = 6;
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(screenText(42, 10, 3), "180");
    EXPECT_EQ(screenText(46, 10, 1), "s");
    EXPECT_EQ(screenText(16, 10, 24), "  Time out timer (TOT) :");
    EXPECT_EQ(screenAttr(18, 10), roleAttr[FEATURE_HIGHLIGHT]);
  });
  typeLine("29");
  scriptCall([] {
    EXPECT_EQ(screenText(42, 10, 3), "Off");
    EXPECT_EQ(screenText(46, 10, 1), " ");
    EXPECT_EQ(optionField, 1);  // Enter went on to the squelch level
    EXPECT_EQ(screenAttr(18, 11), roleAttr[FEATURE_HIGHLIGHT]);
  });
  press(K_ENTER);  // nothing typed: only moves on
  press(K_ENTER);
  press(K_ENTER);
  press(K_ENTER);
  scriptCall([] { EXPECT_EQ(optionField, 0); });
  press(K_UP);
  scriptCall([] {
    EXPECT_EQ(optionField, 4);
    EXPECT_EQ(screenAttr(41, 14), roleAttr[FEATURE_HIGHLIGHT]);
    EXPECT_EQ(screenAttr(48, 14), roleAttr[FEATURE_HIGHLIGHT]);
  });
  pressAlt();      // back to the Edit menu
  press(K_ENTER);  // and in again: the field is remembered
  scriptCall([] { EXPECT_EQ(screenAttr(18, 14), roleAttr[FEATURE_HIGHLIGHT]); });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(optionField, 4);
  EXPECT_EQ(squelch(), 9);
}

TEST(OptionalFeature, HotLettersSelectWithoutChanging) {
  struct Case {
    char letter;
    int16_t field;
  } cases[] = {{'b', 2}, {'a', 3}, {'w', 4}, {'s', 1}, {'t', 0}};
  for (const Case& c : cases) {
    start(1);
    optionField = c.letter == 't' ? 2 : 0;
    uint8_t before[IMAGE_SIZE];
    std::memcpy(before, editImage.bytes, IMAGE_SIZE);
    const uint8_t narrowBefore = narrowMode;
    press(K_ENTER);
    press(charKey(c.letter));
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(optionField, c.field) << c.letter;
    EXPECT_EQ(std::memcmp(before, editImage.bytes, IMAGE_SIZE), 0) << c.letter;
    EXPECT_EQ(narrowMode, narrowBefore);
  }
}

TEST(OptionalFeature, BeepToneAndBatterySaveToggle) {
  start(1);
  features() = 0x03;
  optionField = 2;
  press(K_ENTER);
  press(K_SPACE);
  scriptCall([] { EXPECT_EQ(screenText(42, 12, 3), "No "); });
  press(K_DOWN);
  pressWithShift(K_SPACE);
  scriptCall([] { EXPECT_EQ(screenText(42, 13, 7), "Disable"); });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(features(), 0x00);
}

TEST(OptionalFeature, NarrowIsWrittenIntoEveryUsedRecordAndBehindTheMenu) {
  start(1);
  encodeFrequency(0, 0, "150.0");
  editRecord(0)[REC_CHANNEL_FLAGS] = 0x00;
  std::memset(editRecord(5), 0xFF, CHANNEL_RECORD_SIZE);  // an unused channel keeps its bytes
  editRecord(5)[REC_CHANNEL_FLAGS] = 0x00;
  ASSERT_EQ(isRecordEmpty(TEST_RECORD_BASE, 0), 0);  // test frequency 1 has a default
  editRecord(TEST_RECORD_BASE)[REC_CHANNEL_FLAGS] = 0x00;
  optionField = 4;
  press(K_ENTER);
  press(K_SPACE);
  scriptCall([] {
    EXPECT_EQ(screenText(42, 14, 6), "Narrow");
    EXPECT_EQ(screenText(38, 2, 6), "Narrow");  // the header behind the menu and the dialog
    EXPECT_EQ(screenText(13, 0, 8), "\xB3 Edit \xB3");
  });
  pressAlt();
  scriptCall([] { EXPECT_EQ(screenText(38, 2, 6), "Narrow"); });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(narrowMode, 1);
  EXPECT_EQ(editRecord(0)[REC_CHANNEL_FLAGS], FLAG_NARROW);
  EXPECT_EQ(editRecord(TEST_RECORD_BASE)[REC_CHANNEL_FLAGS], FLAG_NARROW);
  EXPECT_EQ(editRecord(5)[REC_CHANNEL_FLAGS], 0x00);
  EXPECT_EQ(screenText(38, 2, 6), "Narrow");
  EXPECT_EQ(headlessBeeps(), 0);
}

TEST(OptionalFeature, WideNarrowIsFixedOnVhf3AndUhf6) {
  struct Case {
    const char* code;
    uint8_t band;
    uint8_t narrow;  // narrowMode before
    uint8_t fixed;
    const char* text;
  } cases[] = {{"8052P", 0xFF, 1, 1, "Narrow"}, {"8051P", 0xF2, 1, 0, "Wide  "}};
  for (const Case& c : cases) {
    start(1);
    std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, c.code, 5);
    editImage.bytes[BAND_BYTE_OFFSET] = c.band;
    encodeFrequency(0, 0, "150.0");
    editRecord(0)[REC_CHANNEL_FLAGS] = 0x00;
    narrowMode = c.narrow;
    optionField = 4;
    press(K_ENTER);
    press(K_SPACE);
    press(K_SPACE);
    pressWithShift(K_SPACE);
    scriptCall([&c] { EXPECT_EQ(screenText(42, 14, 6), c.text); });
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(narrowMode, c.fixed) << c.code;
    EXPECT_EQ(headlessBeeps(), 3) << c.code;
    EXPECT_EQ(editRecord(0)[REC_CHANNEL_FLAGS], 0x00) << c.code;  // the channels are not rewritten
  }
}

}  // namespace
