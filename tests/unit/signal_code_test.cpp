/*
 * Checks the conversion between the text of a tone or DSG code and the 16-bit value kept in the
 * radio image, in both directions, and the picker table that offers such texts. A tone is stored
 * as its decimal digits, one per nibble, so 88.5 becomes 0x0885. A DSG code keeps its three octal
 * digits the same way with 0x8000 added, and 0x4000 more when inverted: D754I becomes 0xC754.
 * 0xFFFF means no code. Each storing case starts from a cleared image, and the last test sends
 * picker cells through both directions.
 */
#include "core/signal_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/radio_image.h"

namespace {

std::string valueText(uint16_t value) {
  char text[6];
  formatSignalValue(value, text);
  return text;
}

}  // namespace

// Tones outside 67.0 to 250.3 are moved to the nearer limit and reported as clamped, though the
// text stays as typed. Further decimals are rounded: 99.95 gives 100.0. A DSG code without a
// suffix is taken as normal and gets its N in the text, so the buffer needs room for it.
TEST(SignalCode, TypedTonesAndDsgCodesAreStored) {
  struct Case {
    const char* typed;
    uint16_t value;
    bool clamped;
    const char* textAfter;  // the text as the conversion leaves it
  } cases[] = {
      {"88.5", 0x0885, false, "88.5"},     {"250.4", 0x2503, true, "250.4"},
      {"60", 0x0670, true, "60"},          {"67", 0x0670, false, "67"},
      {"250.3", 0x2503, false, "250.3"},   {"99.95", 0x1000, false, "99.95"},
      {"123.44", 0x1234, false, "123.44"}, {"100.0", 0x1000, false, "100.0"},
      {" 67.0", 0x0670, false, " 67.0"},   {"D023", 0x8023, false, "D023N"},
      {"D754I", 0xC754, false, "D754I"},   {"D754N", 0x8754, false, "D754N"},
      {"D000", 0x8000, false, "D000N"},    {"", 0xFFFF, false, ""},
  };
  for (const Case& c : cases) {
    clearImage();
    writeSignalCode(4, 0, 0x1234);
    char text[8];
    std::strcpy(text, c.typed);
    // Starts as the opposite of the expected result, so the call has to set it in both cases.
    bool clamped = !c.clamped;
    ASSERT_EQ(storeSignalCode(4, 1, text, &clamped), 0) << c.typed;
    EXPECT_EQ(readSignalCode(4, 1), c.value) << c.typed;
    EXPECT_EQ(clamped, c.clamped) << c.typed;
    EXPECT_STREQ(text, c.textAfter);
    EXPECT_EQ(readSignalCode(4, 0), 0x1234) << c.typed;  // the other side is not touched
  }
}

// The results tell the refusals apart: -1 for a text that is neither a valid tone nor begins with
// a capital D, -2 for missing or wrong octal digits, -3 for a suffix other than N or I.
TEST(SignalCode, InvalidTextsAreRefusedAndStoreNothing) {
  struct Case {
    const char* typed;
    int16_t result;
  } cases[] = {
      {"X12", -1}, {"0", -1},    {"d023", -1},  {"D08", -2},   {"D02", -2},
      {"D", -2},   {"D 23", -2}, {"D023X", -3}, {"D023 ", -3}, {"D023i", -3},
  };
  for (const Case& c : cases) {
    clearImage();
    writeSignalCode(0, 0, 0x0885);
    char text[8];
    std::strcpy(text, c.typed);
    EXPECT_EQ(storeSignalCode(0, 0, text, nullptr), c.result) << c.typed;
    EXPECT_EQ(readSignalCode(0, 0), 0x0885) << c.typed;
    EXPECT_STREQ(text, c.typed);
  }
}

TEST(SignalCode, StoredValuesAreShownAsText) {
  struct Case {
    uint16_t value;
    const char* text;
  } cases[] = {
      {0xFFFF, ""},      {0x7FFF, ""},      {0x0670, " 67.0"}, {0x0885, " 88.5"}, {0x1000, "100.0"},
      {0x2503, "250.3"}, {0x8023, "D023N"}, {0xC754, "D754I"}, {0x4670, " 67.0"}, {0x0000, "  0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(valueText(c.value), c.text) << std::hex << c.value;

  // The record's own bytes, and the first four bytes of the output zeroed for an off code.
  clearImage();
  writeSignalCode(9, 1, 0xC754);
  char out[6];
  formatSignalCode(9, 1, out);
  EXPECT_STREQ(out, "D754I");
  // The buffer still holds D754I, so the zeros found below were written by this call.
  formatSignalCode(9, 0, out);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[3], '\0');
}

TEST(SignalCode, PickerTableHoldsTheToneAndDsgColumns) {
  EXPECT_STREQ(signalCodeList[0][0], " Off ");
  EXPECT_STREQ(signalCodeList[1][0], " 67.0");
  EXPECT_STREQ(signalCodeList[38][0], "250.3");
  for (int row = 39; row < PICKER_ROWS; row++) EXPECT_STREQ(signalCodeList[row][0], "     ") << row;
  EXPECT_STREQ(signalCodeList[0][1], "D023N");
  EXPECT_STREQ(signalCodeList[82][1], "D754N");
  EXPECT_STREQ(signalCodeList[82][2], "D754I");

  int previous = -1;
  for (int row = 0; row < PICKER_ROWS; row++) {
    std::string normal = signalCodeList[row][1], inverted = signalCodeList[row][2];
    ASSERT_EQ(normal.size(), 5u) << row;
    EXPECT_EQ(normal.substr(0, 4), inverted.substr(0, 4)) << row;
    EXPECT_EQ(normal[4], 'N') << row;
    EXPECT_EQ(inverted[4], 'I') << row;
    // Read as octal, 023 is 19. Strictly rising values also rule out duplicates.
    int code = std::stoi(normal.substr(1, 3), nullptr, 8);
    EXPECT_GT(code, previous) << "codes in ascending order at row " << row;
    previous = code;
  }
  for (int i = 0; i < TONE_COUNT; i++) {
    char cell[8];
    // Tones are listed in tenths, so 670 prints as " 67.0", padded to five characters; row 0 holds
    // the Off label, hence i + 1.
    std::snprintf(cell, sizeof cell, "%5.1f", toneList[i] / 10.0);
    EXPECT_STREQ(signalCodeList[i + 1][0], cell) << i;
  }
}

TEST(SignalCode, EveryPickerCellStoresAndShowsAsItself) {
  for (int row = 1; row < PICKER_ROWS; row++) {
    for (int column = 0; column < PICKER_COLUMNS; column++) {
      // Blank cells fill the tone column below its last tone and hold no code to store.
      if (std::strcmp(signalCodeList[row][column], "     ") == 0) continue;
      clearImage();
      char text[6];
      std::strcpy(text, signalCodeList[row][column]);
      bool clamped = true;
      ASSERT_EQ(storeSignalCode(1, 0, text, &clamped), 0) << row << "," << column;
      EXPECT_FALSE(clamped);
      char shown[6];
      formatSignalCode(1, 0, shown);
      EXPECT_STREQ(shown, signalCodeList[row][column]) << row << "," << column;
    }
  }
}
