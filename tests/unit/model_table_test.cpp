/*
 * Checks that the model and band functions all read or change one shared image, editImage. A test
 * writes the five code bytes and the band byte into it, calls the functions, and then reads back
 * text, an index or the band byte. Because the image outlives each case, the block has to be set
 * before a case that depends on it. In the band byte the high nibble helps select the model and
 * the low nibble selects the band, so a single byte takes part in both lookups.
 */
#include "core/model_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/radio_image.h"

namespace {

// Copies exactly five characters and no terminator, so code must hold at least five. Everything
// else in editImage stays as it was.
void setModelBlock(const char* code, uint8_t band) {
  std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, code, 5);
  editImage.bytes[BAND_BYTE_OFFSET] = band;
}

uint8_t band() {
  return editImage.bytes[BAND_BYTE_OFFSET];
}

// Returning std::string makes EXPECT_EQ compare characters; two char pointers would be compared as
// addresses.
std::string nameText() {
  char out[MODEL_NAME_SIZE];
  modelName(out);
  return out;
}

std::string labelText() {
  char out[BAND_LABEL_SIZE];
  bandLabel(out);
  return out;
}

// The band bytes after each step of a sequence of directions.
std::vector<int> steps(const char* code, uint8_t start, std::vector<int16_t> directions) {
  // The block is set once, so each direction starts from the band the previous one left: 0xF0 with
  // {0, 0} on 8051P gives 0xF1, then 0xF2.
  setModelBlock(code, start);
  std::vector<int> bands;
  for (int16_t direction : directions) {
    stepBand(direction);
    bands.push_back(band());
  }
  return bands;
}

}  // namespace

// Code and high nibble must match together: 4051P is index 0 with 0x20 and index 2 with 0xF0, but
// unknown with 0x30. An unknown pair gives index 8, capacity 2 and the XXXX name, and so does a
// block of 0xFF bytes.
TEST(ModelTable, ModelIsFoundByCodeAndVariant) {
  struct Case {
    const char* code;
    uint8_t band;
    int16_t index;
    int16_t capacity;
    const char* name;
  } cases[] = {
      {"4051P", 0x20, 0, 2, "RV-4410"},   {"4051P", 0xF0, 2, 4, "RV-4410(A)"},
      {"4051P", 0x30, 8, 2, "RV-XXXX"},   {"8051P", 0xF2, 1, 16, "RV-4470"},
      {"5051P", 0xF0, 3, 16, "RV-4460Z"}, {"4052P", 0x24, 4, 2, "RV-8810"},
      {"8052P", 0xFF, 5, 16, "RV-8870"},  {"4052P", 0xF6, 6, 4, "RV-8810(A)"},
      {"5052P", 0xF8, 7, 16, "RV-8860Z"}, {"8051P", 0x22, 8, 2, "RV-XXXX"},
      {"4051Q", 0x20, 8, 2, "RV-XXXX"},   {"\xFF\xFF\xFF\xFF\xFF", 0xFF, 8, 2, "RV-XXXX"},
  };
  for (const Case& c : cases) {
    setModelBlock(c.code, c.band);
    EXPECT_EQ(modelIndex(), c.index) << c.code << " " << std::hex << int(c.band);
    EXPECT_EQ(channelCapacity(), c.capacity) << c.code << " " << std::hex << int(c.band);
    EXPECT_EQ(nameText(), c.name) << c.code << " " << std::hex << int(c.band);
  }
}

TEST(ModelTable, BandNibblesMapToIndexesAndLabels) {
  struct Case {
    int16_t nibble;
    int16_t index;
    const char* label;
  } cases[] = {
      {0, 0, "VHF 1: 150 - 174 MHz"},   {1, 1, "VHF 2: 136 - 150 MHz"},   {2, 2, "VHF 3: 216 - 223 MHz"},
      {3, 3, "VHF 1: 150 - 174 MHz"},   {4, 4, "UHF 1: 450 - 470 MHz"},   {5, 5, "UHF 2: 470 - 490 MHz"},
      {6, 6, "UHF 3: 490 - 512 MHz"},   {7, 7, "UHF 4: 406 - 430 MHz"},   {8, 8, "UHF 5: 400 - 420 MHz"},
      {9, 9, "UHF 6: 440 - 460 MHz"},   {10, 10, "UHF 7: 350 - 370 MHz"}, {11, 11, "--- -: XXX - XXX MHz"},
      {12, 12, "--- -: XXX - XXX MHz"}, {13, 12, "--- -: XXX - XXX MHz"}, {14, 10, "UHF 7: 350 - 370 MHz"},
      {15, 9, "UHF 6: 440 - 460 MHz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bandIndex(c.nibble), c.index) << c.nibble;
    // Only the low nibble varies here; the model stays RV-8870 throughout.
    setModelBlock("8052P", static_cast<uint8_t>(0xF0 | c.nibble));
    EXPECT_EQ(labelText(), c.label) << c.nibble;
    // The band's range in MHz is the one its label names (none for the XXX labels).
    int low = 0, high = 0;
    // The scan skips to the colon and reads two numbers. On an XXX label the first %d fails, so
    // low and high stay 0.
    std::sscanf(c.label, "%*[^:]: %d - %d MHz", &low, &high);
    // Starting from -1 shows that bandRange writes both outputs even when it returns false: the
    // XXX labels expect 0, not -1.
    int16_t lowMhz = -1, highMhz = -1;
    EXPECT_EQ(bandRange(editImage, &lowMhz, &highMhz), high > 0) << c.nibble;
    EXPECT_EQ(lowMhz, low) << c.nibble;
    EXPECT_EQ(highMhz, high) << c.nibble;
  }
  for (int16_t index = 0; index < BAND_COUNT; index++) {
    // Not a plain inverse of bandIndex: nibbles 9 and 15 both read as index 9, but index 9 is
    // written as 15. Likewise index 10 is written as 14.
    int16_t expected = index == 9 ? 15 : index == 10 ? 14 : index;
    EXPECT_EQ(bandNibble(index), expected) << index;
  }
}

TEST(ModelTable, SetModelStoresCodeAndVariantAndKeepsAValidBand) {
  struct Case {
    uint8_t before;
    int16_t model;
    const char* code;
    uint8_t after;
  } cases[] = {
      {0xFF, 0, "4051P", 0x2F},                            // only the variant nibble changes
      {0xF2, 0, "4051P", 0x20},                            // 0x22 becomes 0x20
      {0xF2, 2, "4051P", 0xF0},                            // RV-4410(A) has no VHF 3
      {0x22, 1, "8051P", 0xF2},                            // RV-4470 keeps VHF 3
      {0x21, 3, "5051P", 0xF0},                            // RV-4460Z has no VHF 2
      {0x22, 3, "5051P", 0xF2}, {0xF4, 7, "5052P", 0xF0},  // RV-8860Z always starts from 0xF0
      {0xF0, 7, "5052P", 0xF0}, {0xFE, 4, "4052P", 0x2E}, {0x28, 5, "8052P", 0xF8},
  };
  for (const Case& c : cases) {
    // A code that belongs to no model shows that setModel writes all five characters itself and
    // needs no known model beforehand.
    setModelBlock("ZZZZZ", c.before);
    setModel(c.model);
    EXPECT_EQ(std::memcmp(editImage.bytes + MODEL_CODE_OFFSET, c.code, 5), 0) << c.model;
    // The stored band need not be one the model offers: 0xFE with model 4 becomes 0x2E, while
    // RV-8810 steps through 0x24 to 0x28. Bringing it into range is left to stepBand.
    EXPECT_EQ(band(), c.after) << c.model << " from " << std::hex << int(c.before);
  }
  setModelBlock("ZZZZZ", 0x12);
  setModel(8);  // no such model: nothing changes
  EXPECT_EQ(std::memcmp(editImage.bytes + MODEL_CODE_OFFSET, "ZZZZZ", 5), 0);
  EXPECT_EQ(band(), 0x12);
}

// Direction 0 goes forward and 1 backward, both wrapping round. Direction 3 keeps a valid band on
// RV-8870 (0xF6 stays), yet on the two-band RV-4410 and RV-8860Z it still moves to the other band,
// as 0xF8 to 0xF4 shows. Bands outside the model's set mostly land on its first one, but 0xFB on
// RV-8870 goes to 0xF5.
TEST(ModelTable, StepBandVisitsTheBandsOfEachModel) {
  struct Case {
    const char* name;
    const char* code;
    uint8_t start;
    std::vector<int16_t> directions;
    std::vector<int> bands;
  } cases[] = {
      {"RV-4410 toggles VHF 1/2", "4051P", 0x21, {0, 1, 3}, {0x20, 0x21, 0x20}},
      {"RV-4410 off its bands", "4051P", 0x25, {1}, {0x20}},
      {"RV-4410(A) from VHF 2", "4051P", 0xF1, {0, 0, 1, 1}, {0xF0, 0xF1, 0xF0, 0xF1}},
      {"RV-4470 forward", "8051P", 0xF0, {0, 0, 0}, {0xF1, 0xF2, 0xF0}},
      {"RV-4470 backward from VHF 3", "8051P", 0xF2, {1, 1, 1}, {0xF1, 0xF0, 0xF2}},
      {"RV-4470 band 3 and above", "8051P", 0xF3, {1}, {0xF0}},
      {"RV-4460Z stays on VHF 1", "5051P", 0xF1, {0, 1}, {0xF0, 0xF0}},
      {"RV-8810 forward", "4052P", 0x24, {0, 0, 0, 0, 0}, {0x25, 0x26, 0x27, 0x28, 0x24}},
      {"RV-8810 backward", "4052P", 0x24, {1, 1}, {0x28, 0x27}},
      {"RV-8810 above its bands", "4052P", 0x2F, {0}, {0x24}},
      {"RV-8870 UHF 5 to 7", "8052P", 0xF8, {0, 0, 0}, {0xFF, 0xFE, 0xF4}},
      {"RV-8870 backward", "8052P", 0xF4, {1, 1, 1}, {0xFE, 0xFF, 0xF8}},
      {"RV-8870 band 11 steps on", "8052P", 0xFB, {0}, {0xF5}},
      {"RV-8870 band 12", "8052P", 0xFC, {0}, {0xF4}},
      {"RV-8810(A) forward", "4052P", 0xF4, {0, 0, 0}, {0xF5, 0xF6, 0xF4}},
      {"RV-8810(A) above its bands", "4052P", 0xF7, {1}, {0xF4}},
      {"RV-8860Z UHF 1 and 5", "5052P", 0xF4, {0, 0, 1, 3}, {0xF8, 0xF4, 0xF8, 0xF4}},
      {"RV-8860Z from VHF", "5052P", 0xF0, {3}, {0xF4}},
      {"correct keeps a valid band", "8052P", 0xF6, {3}, {0xF6}},
      {"correct moves a VHF band", "8052P", 0xF2, {3}, {0xF4}},
  };
  for (const Case& c : cases) EXPECT_EQ(steps(c.code, c.start, c.directions), c.bands) << c.name;
}

TEST(ModelTable, ChangingSeriesInTheModelDialogOrder) {
  // RV-8860Z on UHF 1, next model: RV-4410; the series changed, so the band is stepped.
  setModelBlock("5052P", 0xF4);
  // Index 7 plus 1 wraps to 0. setModel comes before stepBand because the step follows the bands
  // of the model now stored in the image.
  setModel((modelIndex() + 1) % MODEL_COUNT);
  stepBand(0);
  EXPECT_EQ(nameText(), "RV-4410");
  EXPECT_EQ(band(), 0x20);
  EXPECT_EQ(labelText(), "VHF 1: 150 - 174 MHz");

  // RV-4410, previous model: RV-8860Z, whose band is only corrected.
  setModel((modelIndex() + 7) % MODEL_COUNT);
  // Adding 7 modulo 8 steps back by one without a negative operand, so 0 becomes 7. setModel then
  // leaves 0xF0, a VHF band this model lacks, and direction 3 turns it into 0xF4.
  stepBand(3);
  EXPECT_EQ(nameText(), "RV-8860Z");
  EXPECT_EQ(band(), 0xF4);
}

namespace {

// Case, the RV- prefix and the brackets may differ, but the rest must match in full: 4410A finds
// index 2 and 4410B nothing. A failed search gives -1, unlike modelIndex, which gives 8, and the
// placeholder name counts as a failure.
TEST(ModelTable, ANameFindsItsModelWithOrWithoutItsPunctuation) {
  const struct {
    const char* name;
    int16_t index;
  } cases[] = {
      {"RV-4410", 0},  {"rv-4410(a)", 2}, {"4410A", 2}, {"RV-8860Z", 7}, {"8870", 5},
      {"RV-XXXX", -1}, {"4410B", -1},     {"", -1},     {"RV-", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(modelIndexByName(c.name), c.index) << c.name;
}

}  // namespace

TEST(ModelTable, EachModelOffersTheBandsItsDialogStepsThrough) {
  // Rows are in model index order and hold whole band bytes, high nibble included, in the order
  // direction 0 visits them. A new model needs its row at the same index.
  const std::vector<std::vector<uint8_t>> expected = {
      {0x20, 0x21},                                // RV-4410
      {0xF0, 0xF1, 0xF2},                          // RV-4470
      {0xF0, 0xF1},                                // RV-4410(A)
      {0xF0},                                      // RV-4460Z
      {0x24, 0x25, 0x26, 0x27, 0x28},              // RV-8810
      {0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xFF, 0xFE},  // RV-8870: UHF 6 and UHF 7 as nibbles 15 and 14
      {0xF4, 0xF5, 0xF6},                          // RV-8810(A)
      {0xF4, 0xF8},                                // RV-8860Z
  };
  for (int16_t model = 0; model < MODEL_COUNT; ++model) {
    SCOPED_TRACE(modelTable[model].name);
    uint8_t bands[MODEL_BANDS_MOST];
    const int16_t count = modelBandBytes(model, bands);
    // Only the first count entries are compared, since the rest of the array is never initialised.
    EXPECT_EQ(std::vector<uint8_t>(bands, bands + count), expected[static_cast<size_t>(model)]);
  }
  uint8_t none[MODEL_BANDS_MOST];
  // An unknown model yields a count of 0, so a caller's loop over the bands simply does not run.
  EXPECT_EQ(modelBandBytes(MODEL_UNKNOWN, none), 0);
}
