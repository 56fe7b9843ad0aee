// Frequencies between the typed text in MHz and the stored BCD of 10 Hz units with its raster
// flag, and the model's range clamp.
#include "core/frequency.h"

#include <cstdio>
#include <cstring>

#include "core/text_number.h"

static constexpr int32_t STEP_5K = 500;          // 5 kHz in 10 Hz units
static constexpr int32_t STEP_625 = 625;         // 6.25 kHz in 10 Hz units
static constexpr double MAX_UNITS = 99999999.0;  // eight BCD digits

// One row of the clamp table: the accepted range and the values that replace those outside it.
struct ClampRange {
  const char* codePrefix;  // first four characters of the model code, nullptr for every other code
  double low, high;
  double belowValue, aboveValue;
};

static const ClampRange CLAMP_RANGES[] = {
    {"6081", 327.0, 550.0, 400.0, 512.0},
    {"6071", 100.0, 270.0, 136.0, 174.0},
    {nullptr, 100.0, 550.0, 100.0, 550.0},
};

bool frequencyTextHasSpace(const char* text) {
  for (int16_t i = 0; i < 9 && text[i] != '\0'; i++) {
    if (text[i] == ' ') return true;
  }
  return false;
}

int16_t encodeFrequency(RadioImage& image, int16_t record, int16_t side, const char* text) {
  uint8_t* rec = recordPointer(&image, record);
  uint8_t* field = rec + (side == 0 ? REC_RX_FREQUENCY : REC_TX_FREQUENCY);
  double x = readTextNumber(text);
  if (text[0] == '\0' || x == 0.0) {
    std::memset(field, 0xFF, 4);
    return 0;
  }
  if (frequencyTextHasSpace(text)) return -1;
  bool uhf = x >= UHF_THRESHOLD;
  double units = x * 100000.0 + 0.5;
  // Only 0 .. 999.99999 MHz fits the eight digits; anything else would be stored corrupted.
  if (!(units >= 0.0 && units < MAX_UNITS + 1.0)) return -1;
  int32_t n = static_cast<int32_t>(units);
  int32_t r5 = n % STEP_5K;
  int32_t r625 = n % STEP_625;
  uint8_t step625;
  if (r5 == 0 && r625 != 0) {
    step625 = 0;
  } else if (r5 != 0 && r625 == 0) {
    step625 = 1;
  } else if (uhf) {
    // On both rasters or on neither: the range's own raster, truncated down to it.
    n -= r625;
    step625 = 1;
  } else {
    n -= r5;
    step625 = 0;
  }
  for (int16_t i = 0; i < 4; i++) {
    uint8_t low = static_cast<uint8_t>(n % 10);
    n /= 10;
    uint8_t high = static_cast<uint8_t>(n % 10);
    n /= 10;
    field[i] = static_cast<uint8_t>((high << 4) | low);
  }
  rec[side == 0 ? REC_RX_STEP625 : REC_TX_STEP625] = step625;
  return 0;
}

int64_t frequencyUnits(const RadioImage& image, int16_t record, int16_t side) {
  if (isRecordEmpty(image, record, side)) return -1;
  const uint8_t* field = recordPointer(&image, record) + (side == 0 ? REC_RX_FREQUENCY : REC_TX_FREQUENCY);
  // Every nibble counts with its digit weight, also one above 9 in data from a radio or a file.
  int64_t units = 0;
  for (int16_t i = 3; i >= 0; i--) {
    units = units * 10 + (field[i] >> 4);
    units = units * 10 + (field[i] & 0x0F);
  }
  return units;
}

void formatFrequency(const RadioImage& image, int16_t record, int16_t side, char* out) {
  const int64_t units = frequencyUnits(image, record, side);
  if (units < 0) {
    std::memcpy(out, "         ", 10);
    return;
  }
  // Nibbles above 9 can make the text longer than nine characters; it is cut to the field.
  std::snprintf(out, 10, "%8.5lf", static_cast<double>(units) / 100000.0);
}

// The row of the clamp table that a model code falls in.
static const ClampRange* clampRangeOf(const uint8_t* modelCode) {
  const ClampRange* range = CLAMP_RANGES;
  while (range->codePrefix != nullptr && std::memcmp(modelCode, range->codePrefix, 4) != 0) range++;
  return range;
}

bool clampFrequencyValue(double x, const uint8_t* modelCode, double* out) {
  const ClampRange* range = clampRangeOf(modelCode);
  if (x < range->low) {
    *out = range->belowValue;
    return true;
  }
  if (x > range->high) {
    *out = range->aboveValue;
    return true;
  }
  *out = x;
  return false;
}

void frequencyEntryRange(const uint8_t* modelCode, double* low, double* high) {
  const ClampRange* range = clampRangeOf(modelCode);
  *low = range->low;
  *high = range->high;
}

void formatFrequencyValue(double x, char* out) {
  std::snprintf(out, 10, "%9.5f", x);
}

bool clampFrequencyTextQuiet(const RadioImage& image, char* text) {
  double x;
  bool clamped = clampFrequencyValue(readTextNumber(text), image.bytes + MODEL_CODE_OFFSET, &x);
  formatFrequencyValue(x, text);
  return clamped;
}

void storeReceiveFrequency(RadioImage& image, int16_t record, const char* text, uint8_t narrow) {
  const bool created = isRecordEmpty(image, record, 0) != 0;
  encodeFrequency(image, record, 0, text);
  if (!created) return;
  encodeFrequency(image, record, 1, text);
  uint8_t& flags = recordPointer(&image, record)[REC_CHANNEL_FLAGS];
  flags = static_cast<uint8_t>(narrow == 1 ? (flags | FLAG_NARROW) : (flags & ~FLAG_NARROW));
}

void clearReceiveFrequency(RadioImage& image, int16_t record) {
  std::memset(recordPointer(&image, record), 0xFF, CHANNEL_RECORD_SIZE);
  image.bytes[DECODE_TABLE_REF_OFFSET + record] = 0xFF;
  image.bytes[ENCODE_TABLE_REF_OFFSET + record] = 0xFF;
}

void storeTransmitFrequency(RadioImage& image, int16_t record, const char* text) {
  if (isRecordEmpty(image, record, 1) != 0) {
    writeSignalCode(image, record, 1, readSignalCode(image, record, 0));
    image.bytes[ENCODE_TABLE_REF_OFFSET + record] = image.bytes[DECODE_TABLE_REF_OFFSET + record];
  }
  encodeFrequency(image, record, 1, text);
}

void clearTransmitFrequency(RadioImage& image, int16_t record) {
  std::memset(recordPointer(&image, record) + REC_TX_FREQUENCY, 0xFF, 4);
  writeSignalCode(image, record, 1, SIGNAL_CODE_OFF);
  image.bytes[ENCODE_TABLE_REF_OFFSET + record] = 0xFF;
}

void storeTestReceiveFrequency(RadioImage& image, int16_t record, const char* text, uint8_t narrow) {
  const bool created = isRecordEmpty(image, record, 0) != 0;
  // Stored as a channel's Rx: a new test frequency transmits on its receive frequency.
  storeReceiveFrequency(image, record, text, narrow);
  if (!created) return;
  uint8_t& flags = recordPointer(&image, record)[REC_CHANNEL_FLAGS];
  flags = static_cast<uint8_t>(flags & ~FLAG_BUSY_LOCKOUT_OFF);
}

void clearTestFrequency(RadioImage& image, int16_t record) {
  std::memset(recordPointer(&image, record), 0xFF, CHANNEL_RECORD_SIZE);
}

void clearTestTransmitFrequency(RadioImage& image, int16_t record) {
  std::memset(recordPointer(&image, record) + REC_TX_FREQUENCY, 0xFF, 4);
}

int16_t encodeFrequency(int16_t record, int16_t side, const char* text) {
  return encodeFrequency(editImage, record, side, text);
}

void formatFrequency(int16_t record, int16_t side, char* out) {
  formatFrequency(editImage, record, side, out);
}

bool clampFrequencyTextQuiet(char* text) {
  return clampFrequencyTextQuiet(editImage, text);
}
