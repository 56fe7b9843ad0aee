// A new data set's defaults: the image, the test frequencies of a band, the band parameters.
#include "core/new_data.h"

#include <cstring>

#include "core/frequency.h"
#include "core/model_table.h"

// Default test frequencies 1..8 of one band as typed texts (MHz), Rx then Tx.
struct TestFrequencySet {
  const char* rx[8];
  const char* tx[8];
};

// TEST_SET_OF_BAND refers to these sets by position, so inserting one in the middle shifts the
// numbers of those after it.
static const TestFrequencySet TEST_FREQUENCY_SETS[] = {
    // VHF 1
    {{"162.1", "150.1", "173.9", "162.5", "162.55", "162.6", "162.55", "162.65"},
     {"162.0", "150.0", "173.975", "162.5", "162.55", "162.6", "162.55", "162.65"}},
    // VHF 2
    {{"143.1", "136.1", "149.9", "143.5", "143.55", "143.6", "143.55", "143.65"},
     {"143.0", "136.0", "149.975", "143.5", "143.55", "143.6", "143.55", "143.65"}},
    // VHF 3
    {{"220.1", "216.1", "229.9", "220.5", "220.55", "220.6", "220.55", "220.65"},
     {"220.0", "216.0", "229.975", "220.5", "220.55", "220.6", "220.55", "220.65"}},
    // UHF 1
    {{"460.1", "450.1", "469.9", "460.3", "460.35", "460.4", "460.35", "460.45"},
     {"460.0", "450.0", "469.975", "460.3", "460.35", "460.4", "460.35", "460.45"}},
    // UHF 2
    {{"480.1", "470.1", "489.9", "480.5", "480.55", "480.6", "480.55", "480.65"},
     {"480.0", "470.0", "489.975", "480.5", "480.55", "480.6", "480.55", "480.65"}},
    // UHF 3
    {{"501.1", "490.1", "511.9", "501.5", "501.55", "501.6", "501.55", "501.65"},
     {"501.0", "490.0", "511.975", "501.5", "501.55", "501.6", "501.55", "501.65"}},
    // UHF 4
    {{"418.1", "406.1", "429.9", "418.5", "418.55", "418.6", "418.55", "418.65"},
     {"418.0", "406.0", "429.975", "418.5", "418.55", "418.6", "418.55", "418.65"}},
    // UHF 5
    {{"410.1", "400.1", "419.9", "410.5", "410.55", "410.6", "410.55", "410.65"},
     {"410.0", "400.0", "419.975", "410.5", "410.55", "410.6", "410.55", "410.65"}},
    // UHF 6
    {{"450.1", "440.1", "459.9", "450.3", "450.35", "450.4", "450.35", "450.45"},
     {"450.0", "440.0", "459.975", "450.3", "450.35", "450.4", "450.35", "450.45"}},
    // UHF 7
    {{"360.1", "350.1", "369.9", "360.3", "360.35", "360.4", "360.35", "360.45"},
     {"360.0", "350.0", "369.975", "360.3", "360.35", "360.4", "360.35", "360.45"}},
};

// The default set of each band index; -1 for the bands that have none.
static const int16_t TEST_SET_OF_BAND[13] = {0, 1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 3, -1};

uint8_t initNewData(RadioImage& image, int16_t keepModel) {
  uint8_t* bytes = image.bytes;
  if (keepModel == 0) {
    std::memset(bytes, 0xFF, IMAGE_SIZE);
    setModel(image, 0);
    // On the erased image setModel keeps band code 15 and leaves 0x2F, so the band byte is set
    // after it, to variant 2 and VHF 1.
    bytes[BAND_BYTE_OFFSET] = 0x20;
    bytes[MODEL_SUFFIX1_OFFSET] = 0;
    bytes[MODEL_SUFFIX2_OFFSET] = 0;
  }
  for (int16_t i = 0; i < CHANNEL_COUNT; i++)
    bytes[CHANNEL_NUMBER_MAP_OFFSET + i] = static_cast<uint8_t>(i + 1);
  bytes[MONI_KEY_FUNCTION_OFFSET] = 3;
  // 6 x 30 s makes a limit of 180 s.
  bytes[TOT_SETTING_OFFSET] = 6;
  // The bits are added, so the other flag bits keep their values; after an erase they are all 1
  // already.
  bytes[FEATURE_FLAGS_OFFSET] |= FEATURE_BEEP_TONE | FEATURE_BATTERY_SAVE;
  bytes[SQUELCH_LEVEL_OFFSET] = 9;
  fillTestFrequencyDefaults(image);
  // UHF 6 fixes only the last five parameter bytes, so the first two are reset here; UHF 7 then
  // overwrites them.
  bytes[BAND_PARAMETERS_OFFSET] = 0xFF;
  bytes[BAND_PARAMETERS_OFFSET + 1] = 0xFF;
  const int16_t fixed = setBandParameters(image);
  return fixed < 0 ? 0 : static_cast<uint8_t>(fixed);
}

uint8_t initNewDataForModel(RadioImage& image, int16_t model) {
  initNewData(image, 0);
  setModel(image, model);
  // From VHF 1 (band code 0) a UHF model's band is corrected to its first band, UHF 1.
  if (image.bytes[MODEL_CODE_OFFSET + 3] != '1') stepBand(image, 3);
  uint8_t block[MODEL_BLOCK_SIZE];
  std::memcpy(block, image.bytes + MODEL_BLOCK_OFFSET, MODEL_BLOCK_SIZE);
  // The first pass filled the test frequencies for VHF 1. Everything but the saved model block is
  // erased again, so that the second pass starts clean and fills them for the final band.
  std::memset(image.bytes, 0xFF, IMAGE_SIZE);
  std::memcpy(image.bytes + MODEL_BLOCK_OFFSET, block, MODEL_BLOCK_SIZE);
  return initNewData(image, 1);
}

void initNewData(int16_t keepModel) {
  // This must come first, as it overwrites editImage. It also leaves narrowMode at 1, because the
  // erased band byte 0xFF reads as UHF 6; the assignment below replaces that.
  if (keepModel == 0) clearImage();
  narrowMode = initNewData(editImage, keepModel);
}

void fillTestFrequencyDefaults(RadioImage& image) {
  // Band byte 0xFF has nibble 15, which is band index 9 and so set 8, UHF 6.
  int16_t set = TEST_SET_OF_BAND[bandIndex(image.bytes[BAND_BYTE_OFFSET] & 0x0F)];
  // Band codes 12 and 13 have no default set: their test frequencies stay as they are.
  if (set < 0) return;
  const TestFrequencySet& defaults = TEST_FREQUENCY_SETS[set];
  for (int16_t i = 1; i <= 9; i++) {
    // Test frequency 1 goes to record 16 and test frequency 9 to record 24.
    int16_t record = TEST_RECORD_BASE - 1 + i;
    // Test frequency 9 has no default: the empty text clears it.
    encodeFrequency(image, record, 0, i <= 8 ? defaults.rx[i - 1] : "");
    encodeFrequency(image, record, 1, i <= 8 ? defaults.tx[i - 1] : "");
  }
}

int16_t setBandParameters(RadioImage& image) {
  static const uint8_t UHF6_PARAMETERS[5] = {0x00, 0x44, 0x00, 0x46, 0x0C};
  static const uint8_t UHF7_PARAMETERS[7] = {0x38, 0x8A, 0x00, 0x35, 0x00, 0x37, 0x0C};
  // The whole byte is compared, so the variant nibble must be 0xF as well as the band code
  // matching.
  const uint8_t band = image.bytes[BAND_BYTE_OFFSET];
  if (band == 0xFF) {
    std::memcpy(image.bytes + BAND_PARAMETERS_OFFSET + 2, UHF6_PARAMETERS, sizeof UHF6_PARAMETERS);
    return 1;
  }
  if (band == 0xFE) {
    std::memcpy(image.bytes + BAND_PARAMETERS_OFFSET, UHF7_PARAMETERS, sizeof UHF7_PARAMETERS);
    return 0;
  }
  return -1;
}
