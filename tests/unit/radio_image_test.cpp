/*
 * Checks the radio's memory image at byte level: the defaults of new data, the records of channels
 * and test frequencies, the narrow/wide state and the copies between the two images. Most tests
 * erase or fill the global edit image, call one operation, and compare raw bytes or formatted
 * frequencies with literal values. Records 0 to 15 are channels and 16 to 31 test frequencies, at
 * 16 bytes each from offset 0x010. Image and narrowMode are shared by all tests, so each one sets
 * up the state it depends on before it acts.
 */
#include "core/radio_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/frequency.h"
#include "core/model_table.h"
#include "core/new_data.h"

namespace {

// A formatted frequency such as 162.10000 has nine characters, which with the terminator fills the
// buffer exactly. Side 0 is receive and side 1 transmit.
std::string rxText(int16_t record) {
  char text[10];
  formatFrequency(record, 0, text);
  return text;
}

std::string txText(int16_t record) {
  char text[10];
  formatFrequency(record, 1, text);
  return text;
}

void setBandByte(uint8_t band) {
  editImage.bytes[BAND_BYTE_OFFSET] = band;
}

}  // namespace

// Checks the named defaults first and then sweeps the whole image, so a byte written where no
// default belongs is found as well.
TEST(RadioImage, NewDataHoldsTheDefaultsAndNothingElse) {
  initNewData(0);
  const uint8_t* image = editImage.bytes;
  for (int i = 0; i < 16; i++) EXPECT_EQ(image[0x280 + i], i + 1) << "channel number map " << i;
  EXPECT_EQ(image[0x3C0], 0xFF);
  EXPECT_EQ(image[0x3C1], 0x09);
  EXPECT_EQ(image[0x3C2], 0x03);
  EXPECT_EQ(image[0x3C3], 0x06);
  // The model block is stored backwards: two suffixes, the band 0x20, then the code 4051P, which
  // read from the end is P1504.
  const uint8_t modelBlock[8] = {0x00, 0x00, 0x20, '4', '0', '5', '1', 'P'};
  EXPECT_EQ(std::memcmp(image + 0x3D0, modelBlock, 8), 0);
  for (int i = 0x3B0; i <= 0x3B6; i++) EXPECT_EQ(image[i], 0xFF) << "band parameter " << i;
  EXPECT_EQ(narrowMode, 0);

  // Test frequency 1: Rx 162.1 and Tx 162.0 on the 5 kHz raster; test frequency 9 cleared.
  const uint8_t* test1 = editRecord(16);
  // Two decimal digits per byte with the highest pair last: 00 00 21 16 reads from the end as 16
  // 21 00 00, that is 162.10000.
  const uint8_t rx1[4] = {0x00, 0x00, 0x21, 0x16}, tx1[4] = {0x00, 0x00, 0x20, 0x16};
  EXPECT_EQ(std::memcmp(test1 + REC_RX_FREQUENCY, rx1, 4), 0);
  EXPECT_EQ(std::memcmp(test1 + REC_TX_FREQUENCY, tx1, 4), 0);
  EXPECT_EQ(test1[REC_RX_STEP625], 0);
  EXPECT_EQ(test1[REC_TX_STEP625], 0);
  EXPECT_EQ(isRecordEmpty(24, 0), -1);
  EXPECT_EQ(isRecordEmpty(24, 1), -1);

  // Every byte that no default names stays erased, including all 16 channels.
  std::set<int> written;
  // Collects the offsets a default may write. 0x3C0 is left out because its default equals the
  // erased value.
  for (int i = 0x280; i < 0x290; i++) written.insert(i);
  for (int i = 0x3C1; i <= 0x3C3; i++) written.insert(i);
  for (int i = 0x3D2; i <= 0x3D7; i++) written.insert(i);
  written.insert(0x3D0);
  written.insert(0x3D1);
  for (int record = 16; record <= 23; record++) {
    int base = 0x010 + 16 * record;
    // The first eight bytes of a record are its two four-byte frequencies; only the two raster
    // flags are added to them, so signal codes and channel flags must stay erased.
    for (int i = 0; i < 8; i++) written.insert(base + i);
    written.insert(base + REC_RX_STEP625);
    written.insert(base + REC_TX_STEP625);
  }
  for (int i = 0; i < IMAGE_SIZE; i++) {
    if (!written.count(i)) {
      EXPECT_EQ(image[i], 0xFF) << "offset " << i;
    }
    EXPECT_EQ(transferImage.bytes[i], 0xFF) << "transfer offset " << i;
  }
}

// With the model kept, the first two parameter bytes are replaced on every band: the old 01 02
// becomes 38 8A on 0xFE and FF FF on the other two. Bytes 2 to 6 get fixed values on 0xFE and 0xFF
// and survive on 0xF4.
TEST(RadioImage, NewDataKeepingTheModelSetsTheFixedBandParameters) {
  struct Case {
    uint8_t band;
    uint8_t narrow;
    uint8_t parameters[7];
  } cases[] = {
      {0xFF, 1, {0xFF, 0xFF, 0x00, 0x44, 0x00, 0x46, 0x0C}},  // UHF 6: always narrow
      {0xFE, 0, {0x38, 0x8A, 0x00, 0x35, 0x00, 0x37, 0x0C}},  // UHF 7
      {0xF4, 0, {0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A}},  // others keep bytes 2..6
  };
  for (const Case& c : cases) {
    clearImage();
    std::memcpy(editImage.bytes + 0x3D3, "8052P", 5);
    setBandByte(c.band);
    const uint8_t old[7] = {0x01, 0x02, 0x12, 0x34, 0x56, 0x78, 0x9A};
    std::memcpy(editImage.bytes + BAND_PARAMETERS_OFFSET, old, 7);
    initNewData(1);
    EXPECT_EQ(narrowMode, c.narrow) << std::hex << int(c.band);
    EXPECT_EQ(std::memcmp(editImage.bytes + BAND_PARAMETERS_OFFSET, c.parameters, 7), 0)
        << std::hex << int(c.band);
    EXPECT_EQ(editImage.bytes[BAND_BYTE_OFFSET], c.band);
    EXPECT_EQ(std::memcmp(editImage.bytes + 0x3D3, "8052P", 5), 0);
  }
}

// The low half of the band byte selects the set. Values 12 and 13 have no row because those bands
// have no defaults, which a separate test covers.
TEST(RadioImage, TestFrequencyDefaultsFollowTheBand) {
  struct Case {
    uint8_t nibble;
    const char* rx1;  // test frequency 1, Rx
    const char* tx3;  // test frequency 3, Tx
    uint8_t step625;  // raster flag of every default
  } cases[] = {
      {0, "162.10000", "173.97500", 0},  {1, "143.10000", "149.97500", 0},  {2, "220.10000", "229.97500", 0},
      {3, "162.10000", "173.97500", 0},  {4, "460.10000", "469.97500", 1},  {5, "480.10000", "489.97500", 1},
      {6, "501.10000", "511.97500", 1},  {7, "418.10000", "429.97500", 1},  {8, "410.10000", "419.97500", 1},
      {9, "450.10000", "459.97500", 1},  {10, "360.10000", "369.97500", 1}, {11, "460.10000", "469.97500", 1},
      {14, "360.10000", "369.97500", 1}, {15, "450.10000", "459.97500", 1},
  };
  for (const Case& c : cases) {
    clearImage();
    setBandByte(static_cast<uint8_t>(0xF0 | c.nibble));
    encodeFrequency(24, 0, "150");  // test frequency 9 is cleared by the defaults
    encodeFrequency(25, 0, "150");  // test frequency 10 is not touched
    fillTestFrequencyDefaults(editImage);
    EXPECT_EQ(rxText(16), c.rx1) << "band nibble " << int(c.nibble);
    EXPECT_EQ(txText(18), c.tx3) << "band nibble " << int(c.nibble);
    for (int16_t record = 16; record <= 23; record++) {
      EXPECT_EQ(editRecord(record)[REC_RX_STEP625], c.step625) << int(c.nibble) << " record " << record;
      EXPECT_EQ(editRecord(record)[REC_TX_STEP625], c.step625) << int(c.nibble) << " record " << record;
    }
    EXPECT_EQ(isRecordEmpty(24, 0), -1);
    EXPECT_EQ(rxText(25), "150.00000");
  }
}

// Band 0x20 has the same low half as 0xF0 and so gets the same set; here all eight pairs are
// compared.
TEST(RadioImage, TestFrequencyDefaultsOfTheFirstBandAreAllEight) {
  clearImage();
  setBandByte(0x20);
  fillTestFrequencyDefaults(editImage);
  const char* rx[8] = {"162.10000", "150.10000", "173.90000", "162.50000",
                       "162.55000", "162.60000", "162.55000", "162.65000"};
  const char* tx[8] = {"162.00000", "150.00000", "173.97500", "162.50000",
                       "162.55000", "162.60000", "162.55000", "162.65000"};
  for (int16_t i = 0; i < 8; i++) {
    EXPECT_EQ(rxText(16 + i), rx[i]) << "test frequency " << i + 1;
    EXPECT_EQ(txText(16 + i), tx[i]) << "test frequency " << i + 1;
  }
}

// Test frequencies 1 and 9 are filled beforehand because other bands overwrite the first and clear
// the ninth. Comparing the whole image shows that neither happens here.
TEST(RadioImage, BandsWithoutDefaultsLeaveTheTestFrequencies) {
  for (uint8_t band : {0xFC, 0xFD}) {
    clearImage();
    setBandByte(band);
    encodeFrequency(16, 0, "155.5");
    encodeFrequency(24, 1, "156.5");
    RadioImage before = editImage;
    fillTestFrequencyDefaults(editImage);
    EXPECT_EQ(std::memcmp(before.bytes, editImage.bytes, IMAGE_SIZE), 0) << std::hex << int(band);
  }
}

// The flag of the first used channel decides, except on bands that allow only one width: 0xF2
// gives wide despite a narrow flag, and 0xFF gives narrow despite a wide one. With no used channel
// the previous state remains.
TEST(RadioImage, LoadDerivesNarrowModeFromTheFirstUsedChannel) {
  struct Case {
    const char* name;
    int16_t firstUsed;   // first used channel record, -1 for none
    uint8_t firstFlags;  // its flag byte
    uint8_t band;
    uint8_t before;  // narrowMode before the load
    uint8_t expected;
  } cases[] = {
      {"narrow first channel 3", 2, 0xFF, 0x20, 0, 1}, {"wide first channel 3", 2, 0xFB, 0x20, 1, 0},
      {"VHF 3 is always wide", 2, 0xFF, 0xF2, 1, 0},   {"UHF 6 is always narrow", 2, 0xFB, 0xFF, 0, 1},
      {"no channel keeps narrow", -1, 0, 0x20, 1, 1},  {"no channel keeps wide", -1, 0, 0x20, 0, 0},
  };
  for (const Case& c : cases) {
    std::memset(transferImage.bytes, 0xFF, IMAGE_SIZE);
    transferImage.bytes[BAND_BYTE_OFFSET] = c.band;
    if (c.firstUsed >= 0) {
      uint8_t* first = recordPointer(&transferImage, c.firstUsed);
      // One byte other than 0xFF in the receive frequency is enough to make the record count as
      // used.
      first[0] = 0x00;
      first[REC_CHANNEL_FLAGS] = c.firstFlags;
      // Later channels say the opposite; they do not count.
      uint8_t* later = recordPointer(&transferImage, c.firstUsed + 1);
      later[0] = 0x00;
      later[REC_CHANNEL_FLAGS] = static_cast<uint8_t>(c.firstFlags ^ FLAG_NARROW);
    }
    // A used test frequency is not a channel.
    uint8_t* test = recordPointer(&transferImage, 16);
    test[0] = 0x00;
    // The flag is set against the previous state, so in the rows without a channel a load that
    // wrongly counted this record would flip narrowMode and fail.
    test[REC_CHANNEL_FLAGS] = static_cast<uint8_t>(c.before ? 0x00 : 0xFF);
    narrowMode = c.before;
    loadEditImage();
    EXPECT_EQ(narrowMode, c.expected) << c.name;
    EXPECT_EQ(std::memcmp(editImage.bytes, transferImage.bytes, IMAGE_SIZE), 0) << c.name;
  }
}

TEST(RadioImage, StoreCopiesTheEditImage) {
  // Because 7 is odd, any 256 consecutive bytes are all different, so a copy shifted by a few
  // bytes would not match.
  for (int i = 0; i < IMAGE_SIZE; i++) editImage.bytes[i] = static_cast<uint8_t>(i * 7);
  storeEditImage();
  EXPECT_EQ(std::memcmp(editImage.bytes, transferImage.bytes, IMAGE_SIZE), 0);
}

// Emptiness is reported as -1 and use as 0. 0xFE differs from the erased value in a single bit,
// and each of the four positions is tried alone; the receive side must stay empty meanwhile.
TEST(RadioImage, RecordIsEmptyOnlyWhenAllFourBytesAreErased) {
  clearImage();
  EXPECT_EQ(isRecordEmpty(5, 0), -1);
  EXPECT_EQ(isRecordEmpty(5, 1), -1);
  for (int i = 0; i < 4; i++) {
    clearImage();
    editRecord(5)[REC_TX_FREQUENCY + i] = 0xFE;
    EXPECT_EQ(isRecordEmpty(5, 1), 0) << "byte " << i;
    EXPECT_EQ(isRecordEmpty(5, 0), -1);
  }
  EXPECT_EQ(editRecord(5), editImage.bytes + 0x010 + 5 * 16);
}

// A record counts as used by its receive frequency alone. Only bit 0x04 changes: record 0 goes
// from 03 to 07 and back to 03, keeping its other bits, while record 3 with just a transmit
// frequency keeps 00 and the empty record 4 keeps FF.
TEST(RadioImage, SetNarrowModeRewritesOnlyUsedRecords) {
  clearImage();
  encodeFrequency(0, 0, "150");
  encodeFrequency(15, 0, "151");
  encodeFrequency(31, 0, "152");  // test frequency 16
  editRecord(0)[REC_CHANNEL_FLAGS] = 0x03;
  editRecord(3)[REC_TX_FREQUENCY] = 0x00;  // Tx only: not a used record
  editRecord(3)[REC_CHANNEL_FLAGS] = 0x00;

  setNarrowMode(1);
  EXPECT_EQ(narrowMode, 1);
  EXPECT_EQ(editRecord(0)[REC_CHANNEL_FLAGS], 0x07);
  EXPECT_EQ(editRecord(15)[REC_CHANNEL_FLAGS], 0xFF);
  EXPECT_EQ(editRecord(31)[REC_CHANNEL_FLAGS], 0xFF);
  EXPECT_EQ(editRecord(3)[REC_CHANNEL_FLAGS], 0x00);

  setNarrowMode(0);
  EXPECT_EQ(narrowMode, 0);
  EXPECT_EQ(editRecord(0)[REC_CHANNEL_FLAGS], 0x03);
  EXPECT_EQ(editRecord(15)[REC_CHANNEL_FLAGS], 0xFB);
  EXPECT_EQ(editRecord(31)[REC_CHANNEL_FLAGS], 0xFB);
  EXPECT_EQ(editRecord(4)[REC_CHANNEL_FLAGS], 0xFF);
}

// The low byte comes first, so 0x8023 is stored as 23 80. The two codes of a record occupy bytes 8
// to 9 and 10 to 11.
TEST(RadioImage, SignalCodesAreLittleEndian) {
  clearImage();
  writeSignalCode(2, 0, 0x8023);
  writeSignalCode(2, 1, 0x0670);
  const uint8_t* record = editRecord(2);
  EXPECT_EQ(record[8], 0x23);
  EXPECT_EQ(record[9], 0x80);
  EXPECT_EQ(record[10], 0x70);
  EXPECT_EQ(record[11], 0x06);
  EXPECT_EQ(readSignalCode(2, 0), 0x8023);
  EXPECT_EQ(readSignalCode(2, 1), 0x0670);
}

namespace {

// A new data set of a model, as Model Type Setup leaves it: the model on its first band, the
// defaults of a new data set and nothing else.
TEST(RadioImage, NewDataForAModelStartsOnItsFirstBand) {
  const struct {
    int16_t model;
    uint8_t band;
    uint8_t narrow;
  } cases[] = {{0, 0x20, 0}, {1, 0xF0, 0}, {2, 0xF0, 0}, {3, 0xF0, 0},
               {4, 0x24, 0}, {5, 0xF4, 0}, {6, 0xF4, 0}, {7, 0xF4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    RadioImage image;
    // Filled with a value that is neither erased nor a default, so any byte the function fails to
    // set shows up in the final comparison.
    std::memset(image.bytes, 0x5A, IMAGE_SIZE);
    EXPECT_EQ(initNewDataForModel(image, c.model), c.narrow);
    EXPECT_EQ(modelIndex(image), c.model);
    EXPECT_EQ(image.bytes[BAND_BYTE_OFFSET], c.band);
    EXPECT_EQ(image.bytes[MODEL_SUFFIX1_OFFSET], 0);
    // The defaults of File -> New on that model: the same bytes initNewData keeping the model gives.
    RadioImage expected;
    std::memset(expected.bytes, 0xFF, IMAGE_SIZE);
    // Only the model block is carried over into an otherwise erased image; everything else in the
    // expected data has to come from the defaults for that model and band.
    std::memcpy(expected.bytes + MODEL_BLOCK_OFFSET, image.bytes + MODEL_BLOCK_OFFSET, MODEL_BLOCK_SIZE);
    initNewData(expected, 1);
    EXPECT_EQ(std::memcmp(image.bytes, expected.bytes, IMAGE_SIZE), 0);
  }
}

}  // namespace
