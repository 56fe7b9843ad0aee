/*
 * Turns typed MHz text into the four frequency bytes and raster flag of a record, formats them
 * back to text, and clamps values to a model's range. Records live in the shared editImage, so the
 * tests that encode or format clear it before storing anything, which keeps them independent of
 * order. Side 0 is receive and side 1 transmit. Clamping comes before encoding: it rewrites the
 * text, and the encoder then stores the result.
 */
#include "core/frequency.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/radio_image.h"

namespace {

std::string shown(int16_t record, int16_t side) {
  // Nine characters and the terminator; an empty side formats as nine spaces.
  char text[10];
  formatFrequency(record, side, text);
  return text;
}

// Copies five bytes without a terminator, so the code must have at least five characters. The
// quiet clamp gets no model argument, so this must run after clearImage and before the clamp.
void setModelCode(const char* code) {
  std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, code, 5);
}

}  // namespace

TEST(Frequency, EncodingChoosesTheRasterAndTruncatesOffRasterValues) {
  struct Case {
    const char* text;
    // Packed decimal in units of 10 Hz, lowest pair first: 162.125 MHz is 16212500 units, stored
    // as 00 25 21 16.
    uint8_t bytes[4];
    uint8_t step625;
    const char* shown;
  } cases[] = {
      {"150", {0x00, 0x00, 0x00, 0x15}, 0, "150.00000"},  // on both rasters, VHF: 5 kHz
      {"450", {0x00, 0x00, 0x00, 0x45}, 1, "450.00000"},  // on both rasters, UHF: 6.25 kHz
      {"162.125", {0x00, 0x25, 0x21, 0x16}, 0, "162.12500"},
      {"460.00625", {0x25, 0x06, 0x00, 0x46}, 1, "460.00625"},
      {"150.0125", {0x50, 0x12, 0x00, 0x15}, 1, "150.01250"},  // 6.25 kHz raster in the VHF range
      {"460.005", {0x00, 0x05, 0x00, 0x46}, 0, "460.00500"},   // 5 kHz raster in the UHF range
      {"150.003", {0x00, 0x00, 0x00, 0x15}, 0, "150.00000"},
      {"450.003", {0x00, 0x00, 0x00, 0x45}, 1, "450.00000"},
      {"151.0124", {0x00, 0x10, 0x10, 0x15}, 0, "151.01000"},   // truncated down, not 151.0125
      {"299.99999", {0x00, 0x95, 0x99, 0x29}, 0, "299.99500"},  // below the threshold: 5 kHz
      {"300.00001", {0x00, 0x00, 0x00, 0x30}, 1, "300.00000"},  // at or above it: 6.25 kHz
      {"173.975", {0x00, 0x75, 0x39, 0x17}, 0, "173.97500"},
      {"469.975", {0x00, 0x75, 0x99, 0x46}, 1, "469.97500"},
      {"136.00625abc", {0x25, 0x06, 0x60, 0x13}, 1, "136.00625"},  // the leading number counts
  };
  for (const Case& c : cases) {
    clearImage();
    // A marker that is neither a flag value (0 or 1) nor the cleared 0xFF, so a receive encode
    // that wrote the transmit flag would show.
    editRecord(3)[REC_TX_STEP625] = 0x55;
    ASSERT_EQ(encodeFrequency(3, 0, c.text), 0) << c.text;
    EXPECT_EQ(std::memcmp(editRecord(3) + REC_RX_FREQUENCY, c.bytes, 4), 0) << c.text;
    EXPECT_EQ(editRecord(3)[REC_RX_STEP625], c.step625) << c.text;
    EXPECT_EQ(shown(3, 0), c.shown) << c.text;
    EXPECT_EQ(isRecordEmpty(3, 1), -1) << c.text;  // the other side is not touched
    EXPECT_EQ(editRecord(3)[REC_TX_STEP625], 0x55) << c.text;
  }
}

TEST(Frequency, TransmitSideUsesItsOwnBytesAndFlag) {
  clearImage();
  ASSERT_EQ(encodeFrequency(7, 1, "460.00625"), 0);
  const uint8_t bytes[4] = {0x25, 0x06, 0x00, 0x46};
  EXPECT_EQ(std::memcmp(editRecord(7) + REC_TX_FREQUENCY, bytes, 4), 0);
  EXPECT_EQ(editRecord(7)[REC_TX_STEP625], 1);
  EXPECT_EQ(editRecord(7)[REC_RX_STEP625], 0xFF);
  EXPECT_EQ(isRecordEmpty(7, 0), -1);
  EXPECT_EQ(shown(7, 1), "460.00625");
}

TEST(Frequency, EmptyZeroOrNonNumericTextClearsTheFieldAndKeepsTheFlag) {
  for (const char* text : {"", "0", "0.000", "abc", "         "}) {
    clearImage();
    // A valid 6.25 kHz frequency goes in first; otherwise the field would be empty already and the
    // kept flag of 1 could not be told from a cleared one.
    encodeFrequency(2, 0, "460.00625");
    EXPECT_EQ(encodeFrequency(2, 0, text), 0) << '"' << text << '"';
    EXPECT_EQ(isRecordEmpty(2, 0), -1) << '"' << text << '"';
    EXPECT_EQ(editRecord(2)[REC_RX_STEP625], 1) << '"' << text << '"';
    EXPECT_EQ(shown(2, 0), "         ");
  }
}

TEST(Frequency, RefusedTextsStoreNothing) {
  // A space among the first nine characters, and values the eight digits cannot hold.
  for (const char* text : {"150 .1", " 150", "150.0    ", "1000", "1234.5"}) {
    clearImage();
    encodeFrequency(2, 0, "162.125");
    // The whole image is copied, so a refusal that changed even a flag or another record fails the
    // comparison.
    RadioImage before = editImage;
    EXPECT_EQ(encodeFrequency(2, 0, text), -1) << '"' << text << '"';
    EXPECT_EQ(std::memcmp(before.bytes, editImage.bytes, IMAGE_SIZE), 0) << '"' << text << '"';
  }
}

TEST(Frequency, FormatShowsEveryStoredValueWithinTheField) {
  clearImage();
  const uint8_t below100[4] = {0x00, 0x50, 0x99, 0x09};  // 99.95 MHz from a file
  std::memcpy(editRecord(1) + REC_RX_FREQUENCY, below100, 4);
  EXPECT_EQ(shown(1, 0), "99.95000");

  // Nibbles above 9 weigh as digits; the text is cut to the nine characters of the field.
  const uint8_t garbage[4] = {0x99, 0x99, 0x99, 0xF9};
  // The top nibble F weighs 15, giving 159999999 units or 1599.99999; the tenth character is
  // dropped.
  std::memcpy(editRecord(1) + REC_RX_FREQUENCY, garbage, 4);
  char out[16];
  std::memset(out, '#', sizeof out);
  formatFrequency(1, 0, out);
  EXPECT_STREQ(out, "1599.9999");
  // The terminator sits at index 9, so the filler at index 10 must survive.
  EXPECT_EQ(out[10], '#');
}

// The limits that trigger a clamp can differ from the value put in: 6081P accepts 550 but turns
// 560 into 512, and 6071P accepts 270 but turns 271 into 174.
TEST(Frequency, ClampReplacesValuesOutsideTheModelRange) {
  struct Case {
    const char* code;
    double x;
    double expected;
    bool clamped;
  } cases[] = {
      {"4051P", 99.0, 100.0, true},   {"4051P", 600.0, 550.0, true},  {"4051P", 100.0, 100.0, false},
      {"4051P", 550.0, 550.0, false}, {"8052P", 0.0, 100.0, true},    {"6081P", 300.0, 400.0, true},
      {"6081P", 560.0, 512.0, true},  {"6081P", 327.0, 327.0, false}, {"6081P", 550.0, 550.0, false},
      {"6071P", 99.0, 136.0, true},   {"6071P", 271.0, 174.0, true},  {"6071P", 270.0, 270.0, false},
      {"6082P", 300.0, 300.0, false},
  };
  for (const Case& c : cases) {
    // Starts outside any expected result, so the test also proves that an accepted value is
    // written to out.
    double out = -1.0;
    EXPECT_EQ(clampFrequencyValue(c.x, reinterpret_cast<const uint8_t*>(c.code), &out), c.clamped)
        << c.code << " " << c.x;
    EXPECT_EQ(out, c.expected) << c.code << " " << c.x;
  }
}

TEST(Frequency, ClampedTextIsWrittenBackForEncoding) {
  struct Case {
    const char* code;
    const char* typed;
    const char* text;
    bool clamped;
  } cases[] = {
      {"4051P", "99", "100.00000", true},        {"4051P", "600", "550.00000", true},
      {"4051P", "150.0125", "150.01250", false}, {"6081P", "300", "400.00000", true},
      {"6081P", "560", "512.00000", true},       {"4051P", "", "100.00000", true},
  };
  for (const Case& c : cases) {
    clearImage();
    setModelCode(c.code);
    char text[10];
    std::strcpy(text, c.typed);
    // Accepted text is rewritten too, to five decimals. Empty text counts as below the range and
    // becomes 100.00000, whereas the encoder alone would clear the field.
    EXPECT_EQ(clampFrequencyTextQuiet(text), c.clamped) << c.code << " " << c.typed;
    EXPECT_STREQ(text, c.text) << c.code << " " << c.typed;
    ASSERT_EQ(encodeFrequency(0, 0, text), 0);
    EXPECT_EQ(shown(0, 0), c.text);
  }
}

TEST(Frequency, EveryRasterFrequencyOfTheRangeComesBackUnchanged) {
  // Shown text in, same text out: the rounding of the typed value never loses a unit.
  clearImage();
  int mismatches = 0;
  // 125 units is the greatest common divisor of 500 (5 kHz) and 625 (6.25 kHz), so the loop meets
  // each point of both rasters from 100 to 550 MHz.
  for (int32_t units = 10000000; units <= 55000000; units += 125) {
    if (units % 500 != 0 && units % 625 != 0) continue;
    char typed[16];
    std::snprintf(typed, sizeof typed, "%.5f", units / 100000.0);
    ASSERT_EQ(encodeFrequency(0, 0, typed), 0) << typed;
    // Off the 5 kHz raster the flag must be 1; on both rasters the 300 MHz threshold decides, so
    // 15000000 gives 0 and 45000000 gives 1.
    uint8_t step625 = (units % 500 != 0 || (units % 625 == 0 && units >= 30000000)) ? 1 : 0;
    if (shown(0, 0) != typed || editRecord(0)[REC_RX_STEP625] != step625) {
      // Reports just the first five mismatches in detail but keeps counting, so a broad failure
      // stays readable.
      if (++mismatches <= 5) ADD_FAILURE() << typed << " came back as " << shown(0, 0);
    }
  }
  EXPECT_EQ(mismatches, 0);
}
