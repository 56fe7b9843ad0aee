/*
 * Checks the texts made from the radio image: a channel's row, the model header, the monitor key
 * and the numbered option fields. Each test puts known values into the image through the encoders
 * or by writing its bytes, formats them into a fixed buffer and compares the whole string, padding
 * included, since the texts are laid out by column. The image and narrowMode are shared by the
 * tests, so a test sets what it reads first.
 */
#include "core/channel_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/frequency.h"
#include "core/new_data.h"
#include "core/radio_image.h"

namespace {

std::string row(int16_t channel) {
  char out[76];
  // The '#' fill makes a column the formatter leaves unwritten show up in the comparison.
  std::memset(out, '#', sizeof out);
  formatChannelRow(channel, out);
  return out;
}

std::string option(int16_t field) {
  // Seven characters and the terminator: "Disable" and the padded "Enable " are the longest texts
  // expected here.
  char out[8];
  formatOptionField(field, out);
  return out;
}

std::string moniKey() {
  char out[18];
  formatMoniKey(0, out);
  return out;
}

}  // namespace

TEST(ChannelText, UsedChannelRowHasEveryColumnInPlace) {
  clearImage();
  encodeFrequency(2, 0, "150");
  encodeFrequency(2, 1, "162.125");
  // The hex digits of a code are the digits shown: 0x0885 gives 88.5 and 0x8023 gives D023N, while
  // 0xC754 further down gives D754I.
  writeSignalCode(2, 0, 0x0885);
  writeSignalCode(2, 1, 0x8023);
  editRecord(2)[REC_CHANNEL_FLAGS] = 0xF8;  // lockout on, beat shift on, wide
  std::string text = row(2);
  // 9+1+9 for the frequencies, 2+5+2+5 for the codes and 2+3+2+3 for the flags make 43. It is an
  // ASSERT because substr throws when its start lies past the end.
  ASSERT_EQ(text.size(), 43u);
  // Columns of the screen less 15, where the row starts.
  EXPECT_EQ(text.substr(0, 9), "150.00000");
  EXPECT_EQ(text.substr(10, 9), "162.12500");
  EXPECT_EQ(text.substr(21, 5), " 88.5");
  EXPECT_EQ(text.substr(28, 5), "D023N");
  EXPECT_EQ(text.substr(35, 3), "Yes");
  EXPECT_EQ(text.substr(40, 3), "Yes");
  EXPECT_EQ(text, "150.00000 162.12500   88.5  D023N  Yes  Yes");
}

TEST(ChannelText, NewChannelOnAClearedImageShowsNoCodesAndNoForBothFlags) {
  clearImage();
  encodeFrequency(0, 0, "150");
  encodeFrequency(0, 1, "150");
  EXPECT_EQ(row(0), "150.00000 150.00000                No   No ");
}

TEST(ChannelText, MissingPartsOfAChannelAreBlank) {
  clearImage();
  encodeFrequency(5, 0, "99.5");  // below 100 MHz, only from a file: the columns stay in place
  writeSignalCode(5, 0, 0x7FFF);
  writeSignalCode(5, 1, 0xC754);
  // A set bit means off: 0x01 turns the first flag to No and leaves the second at Yes.
  editRecord(5)[REC_CHANNEL_FLAGS] = 0x01;
  EXPECT_EQ(row(5), "99.50000 " + std::string(1 + 9 + 2 + 5 + 2, ' ') + "D754I  No   Yes");
}

TEST(ChannelText, EmptyChannelIsFortySixSpaces) {
  clearImage();
  encodeFrequency(1, 1, "150");  // a Tx frequency alone does not make a channel
  EXPECT_EQ(row(1), std::string(46, ' '));
}

TEST(ChannelText, HeaderShowsTheModelNameAndSuffixes) {
  initNewData(0);
  // Seven characters of name, three of "(A)", two suffixes and the terminator fill the 13 bytes;
  // an unset suffix still takes a blank.
  char out[13];
  modelHeaderText(out);
  EXPECT_STREQ(out, "RV-4410  ");
  editImage.bytes[MODEL_SUFFIX1_OFFSET] = 0x41;
  editImage.bytes[MODEL_SUFFIX2_OFFSET] = 0x31;
  editImage.bytes[BAND_BYTE_OFFSET] = 0xF0;
  modelHeaderText(out);
  EXPECT_STREQ(out, "RV-4410(A)A1");
  editImage.bytes[MODEL_SUFFIX1_OFFSET] = 0;
  modelHeaderText(out);
  EXPECT_STREQ(out, "RV-4410(A) 1");
}

TEST(ChannelText, MoniKeyTexts) {
  struct Case {
    uint8_t value;
    const char* text;
    uint8_t after;
  } cases[] = {
      {0, "Off              ", 0},
      {1, "Monitor Momentary", 1},
      {2, "Monitor Lock     ", 2},
      {3, "SQ Off Momentary ", 3},
      {0xFF, "Off              ", 0},
      {4, "", 4},
      {0xFE, "", 0xFE},
  };
  for (const Case& c : cases) {
    editImage.bytes[MONI_KEY_FUNCTION_OFFSET] = c.value;
    EXPECT_EQ(moniKey(), c.text) << int(c.value);
    EXPECT_EQ(editImage.bytes[MONI_KEY_FUNCTION_OFFSET], c.value) << "making the text changes nothing";
    normaliseMoniKey(editImage);
    EXPECT_EQ(editImage.bytes[MONI_KEY_FUNCTION_OFFSET], c.after) << int(c.value);
    EXPECT_EQ(moniKey(), c.text) << int(c.value);
  }
}

TEST(ChannelText, TimeOutTimerTexts) {
  // The value counts steps of 30, so 4 gives 120. 33 gives 990, the last that fits three digits;
  // above it dashes show, and normalising changes 0xFF alone.
  struct Case {
    uint8_t value;
    const char* text;
    uint8_t after;
  } cases[] = {
      {0, "Off", 0},    {1, "30", 1},    {4, "120", 4},   {6, "180", 6},   {10, "300", 10},
      {0xFF, "Off", 0}, {11, "330", 11}, {33, "990", 33}, {34, "---", 34}, {0xFE, "---", 0xFE},
  };
  for (const Case& c : cases) {
    editImage.bytes[TOT_SETTING_OFFSET] = c.value;
    EXPECT_EQ(option(0), c.text) << int(c.value);
    EXPECT_EQ(editImage.bytes[TOT_SETTING_OFFSET], c.value) << "making the text changes nothing";
    normaliseTotSetting(editImage);
    EXPECT_EQ(editImage.bytes[TOT_SETTING_OFFSET], c.after) << int(c.value);
    EXPECT_EQ(option(0), c.text) << int(c.value);
  }
}

TEST(ChannelText, OtherOptionTexts) {
  initNewData(0);
  EXPECT_EQ(option(1), "9");
  EXPECT_EQ(option(2), "Yes");
  EXPECT_EQ(option(3), "Enable ");
  EXPECT_EQ(option(4), "Wide  ");
  editImage.bytes[SQUELCH_LEVEL_OFFSET] = 0;
  editImage.bytes[FEATURE_FLAGS_OFFSET] = 0xFC;
  narrowMode = 1;
  EXPECT_EQ(option(1), "0");
  EXPECT_EQ(option(2), "No ");
  EXPECT_EQ(option(3), "Disable");
  EXPECT_EQ(option(4), "Narrow");
  // Bit 1 without bit 0 brings back "Enable " but not "Yes", which tells the two flags apart.
  editImage.bytes[FEATURE_FLAGS_OFFSET] = 0x02;
  EXPECT_EQ(option(2), "No ");
  EXPECT_EQ(option(3), "Enable ");
}
