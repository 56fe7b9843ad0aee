// The model and band tables, and the rules that derive, step and store a model and band in an
// image's model block.
#include "core/model_table.h"

#include <cctype>
#include <cstring>
#include <string>

// Models 0..7, then the unknown model.
const ModelRow modelTable[MODEL_COUNT + 1] = {
    {"RV-4410", "4051P", 0x2, 2},    {"RV-4470", "8051P", 0xF, 16},  {"RV-4410(A)", "4051P", 0xF, 4},
    {"RV-4460Z", "5051P", 0xF, 16},  {"RV-8810", "4052P", 0x2, 2},   {"RV-8870", "8052P", 0xF, 16},
    {"RV-8810(A)", "4052P", 0xF, 4}, {"RV-8860Z", "5052P", 0xF, 16}, {"RV-XXXX", "", 0x0, 2},
};

// The band labels by band index.
const char* const bandLabels[BAND_COUNT] = {
    "VHF 1: 150 - 174 MHz", "VHF 2: 136 - 150 MHz", "VHF 3: 216 - 223 MHz", "VHF 1: 150 - 174 MHz",
    "UHF 1: 450 - 470 MHz", "UHF 2: 470 - 490 MHz", "UHF 3: 490 - 512 MHz", "UHF 4: 406 - 430 MHz",
    "UHF 5: 400 - 420 MHz", "UHF 6: 440 - 460 MHz", "UHF 7: 350 - 370 MHz", "--- -: XXX - XXX MHz",
    "--- -: XXX - XXX MHz",
};

// The frequencies of each band in MHz, low and high, as its label names them; 0 and 0 for the
// band indexes whose label names none.
static const int16_t bandRangesMhz[BAND_COUNT][2] = {
    {150, 174}, {136, 150}, {216, 223}, {150, 174}, {450, 470}, {470, 490}, {490, 512},
    {406, 430}, {400, 420}, {440, 460}, {350, 370}, {0, 0},     {0, 0},
};

static const uint8_t* modelCode(const RadioImage& image) {
  return image.bytes + MODEL_CODE_OFFSET;
}
static uint8_t bandByte(const RadioImage& image) {
  return image.bytes[BAND_BYTE_OFFSET];
}
static bool codeIs(const RadioImage& image, const char* code) {
  return std::memcmp(modelCode(image), code, MODEL_CODE_LENGTH) == 0;
}

int16_t modelIndex(const RadioImage& image) {
  for (int16_t i = 0; i < MODEL_COUNT; i++) {
    if (codeIs(image, modelTable[i].code) && modelTable[i].variant == (bandByte(image) >> 4)) return i;
  }
  return MODEL_UNKNOWN;
}

int16_t channelCapacity(const RadioImage& image) {
  return modelTable[modelIndex(image)].capacity;
}

void modelName(const RadioImage& image, char* out) {
  std::strcpy(out, modelTable[modelIndex(image)].name);
}

void bandLabel(const RadioImage& image, char* out) {
  std::strcpy(out, bandLabels[bandIndex(bandByte(image) & 0x0F)]);
}

bool bandRange(const RadioImage& image, int16_t* lowMhz, int16_t* highMhz) {
  const int16_t* range = bandRangesMhz[bandIndex(bandByte(image) & 0x0F)];
  *lowMhz = range[0];
  *highMhz = range[1];
  return range[1] > 0;
}

// Nibble 15 gives 9 (UHF 6), 14 gives 10 (UHF 7) and 13 gives 12, so every nibble lands inside the
// 13 labels.
int16_t bandIndex(int16_t nibble) {
  switch (nibble & 0x0F) {
    case 13:
      return 12;
    case 14:
      return 10;
    case 15:
      return 9;
    default:
      return nibble & 0x0F;
  }
}

int16_t bandNibble(int16_t index) {
  if (index == 9) return 15;
  if (index == 10) return 14;
  return index;
}

void setModel(RadioImage& image, int16_t index) {
  if (index < 0 || index >= MODEL_COUNT) return;
  const ModelRow& row = modelTable[index];
  std::memcpy(image.bytes + MODEL_CODE_OFFSET, row.code, MODEL_CODE_LENGTH);
  // The new variant joins the old band code: RV-4410(A) set over band byte 0x21 gives 0xF1. The
  // code has to be copied first, because the checks below read it from the image.
  uint8_t band = static_cast<uint8_t>((row.variant << 4) | (bandByte(image) & 0x0F));
  if (band == 0x22) band = 0x20;
  // Bands a model does not have fall back to its first band.
  if (codeIs(image, "4051P") && band == 0xF2) band = 0xF0;
  if (codeIs(image, "5051P") && band == 0xF1) band = 0xF0;
  if (codeIs(image, "5052P") && band != 0xF0) band = 0xF0;
  image.bytes[BAND_BYTE_OFFSET] = band;
}

// A model name reduced to its letters and digits in upper case, without a leading "RV".
static std::string modelNameKey(const char* name) {
  // For example "rv-4410(a)" becomes "RV4410A" and then "4410A", the same key as the table name
  // gives.
  std::string key;
  for (const char* p = name; *p != '\0'; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p)))
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  if (key.compare(0, 2, "RV") == 0) key.erase(0, 2);
  return key;
}

int16_t modelIndexByName(const char* name) {
  const std::string key = modelNameKey(name);
  for (int16_t i = 0; i < MODEL_COUNT; i++) {
    if (!key.empty() && key == modelNameKey(modelTable[i].name)) return i;
  }
  return -1;
}

// The next band code of the VHF models.
static int16_t stepVhfBand(const RadioImage& image, int16_t b, int16_t direction) {
  char variant = static_cast<char>(modelCode(image)[0]);
  if (variant == '4') return b < 2 ? (b ^ 1) : 0;  // RV-4410, RV-4410(A): VHF 1 and VHF 2
  if (variant == '5') return 0;                    // RV-4460Z: VHF 1 only
  if (b >= 3) return 0;                            // RV-4470: VHF 1 to VHF 3
  // Adding 2 modulo 3 steps back without going negative: 0 gives 2, and 2 gives 1.
  return direction == 0 ? (b + 1) % 3 : (b + 2) % 3;
}

// The next band code of the UHF models.
static int16_t stepUhfBand(const RadioImage& image, int16_t b, int16_t direction) {
  int16_t model = modelIndex(image);
  int16_t top = 9, count = 5;  // UHF 1 to UHF 5
  if (model == 5) {
    top = 12, count = 7;  // RV-8870: UHF 1 to UHF 7
  } else if (model == 6) {
    top = 7, count = 3;  // RV-8810(A): UHF 1 to UHF 3
  }
  // The stepping runs on band indexes, where the UHF bands follow each other from 4. On the
  // RV-8870, UHF 5 is index 8 and the next is (4 + 1) % 7 + 4 = 9, stored as nibble 15.
  int16_t x = bandIndex(b);
  if (std::memcmp(modelCode(image), "5052", 4) == 0) {
    x = (x == 4) ? 8 : 4;  // RV-8860Z: UHF 1 and UHF 5
  } else if (x <= 3 || x >= top) {
    // A band outside the model's range becomes UHF 1 whatever the direction; direction 3 leaves
    // the others as they are.
    x = 4;
  } else if (direction != 3) {
    x = static_cast<int16_t>(((x - 4) + (direction == 0 ? 1 : count - 1)) % count + 4);
  }
  return bandNibble(x);
}

void stepBand(RadioImage& image, int16_t direction) {
  int16_t b = bandByte(image) & 0x0F;
  b = (modelCode(image)[3] == '1') ? stepVhfBand(image, b, direction) : stepUhfBand(image, b, direction);
  image.bytes[BAND_BYTE_OFFSET] = static_cast<uint8_t>((bandByte(image) & 0xF0) | b);
}

int16_t modelBandBytes(int16_t index, uint8_t out[MODEL_BANDS_MOST]) {
  if (index < 0 || index >= MODEL_COUNT) return 0;
  RadioImage image;
  std::memset(image.bytes, 0xFF, sizeof image.bytes);
  image.bytes[BAND_BYTE_OFFSET] = 0x00;
  setModel(image, index);
  if (modelCode(image)[3] != '1') stepBand(image, 3);  // a UHF model's first band, as the dialog does
  int16_t count = 0;
  for (;;) {
    const uint8_t band = bandByte(image);
    for (int16_t k = 0; k < count; ++k)
      if (out[k] == band) return count;
    if (count == MODEL_BANDS_MOST) return count;
    out[count++] = band;
    stepBand(image, 0);
  }
}

int16_t modelIndex() {
  return modelIndex(editImage);
}
int16_t channelCapacity() {
  return channelCapacity(editImage);
}
void modelName(char* out) {
  modelName(editImage, out);
}
void bandLabel(char* out) {
  bandLabel(editImage, out);
}
void setModel(int16_t index) {
  setModel(editImage, index);
}
void stepBand(int16_t direction) {
  stepBand(editImage, direction);
}
