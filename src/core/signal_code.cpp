// SG/DSG codes between their stored 16-bit value and their texts, and the picker's table of them.
#include "core/signal_code.h"

#include <cstdio>
#include <cstring>

#include "core/text_number.h"

// Converts signalling codes between typed or shown text and the packed 16-bit value, and moves
// them in and out of image records. Going in, encodeSignalValue tells a tone from a DSG code,
// limits a tone with toneEntryTenths and packs it with toneSignalValue; storeSignalCode writes the
// result only when the conversion succeeded. Going out, formatSignalValue unpacks the value. The
// overloads without an image argument work on the shared editImage.
const int16_t toneList[TONE_COUNT] = {670,  719,  744,  770,  797,  825,  854,  885,  915,  948,
                                      974,  1000, 1035, 1072, 1109, 1148, 1188, 1230, 1273, 1318,
                                      1365, 1413, 1462, 1514, 1567, 1622, 1679, 1738, 1799, 1862,
                                      1928, 2035, 2107, 2181, 2257, 2336, 2418, 2503};

// Row 0 is off, and rows 1 to 38 carry the tones in toneList order, so row r shows toneList[r -
// 1]. The SG cells below are blank because the DSG columns run longer.
const char signalCodeList[PICKER_ROWS][PICKER_COLUMNS][6] = {
    {" Off ", "D023N", "D023I"}, {" 67.0", "D025N", "D025I"}, {" 71.9", "D026N", "D026I"},
    {" 74.4", "D031N", "D031I"}, {" 77.0", "D032N", "D032I"}, {" 79.7", "D043N", "D043I"},
    {" 82.5", "D047N", "D047I"}, {" 85.4", "D051N", "D051I"}, {" 88.5", "D054N", "D054I"},
    {" 91.5", "D065N", "D065I"}, {" 94.8", "D071N", "D071I"}, {" 97.4", "D072N", "D072I"},
    {"100.0", "D073N", "D073I"}, {"103.5", "D074N", "D074I"}, {"107.2", "D114N", "D114I"},
    {"110.9", "D115N", "D115I"}, {"114.8", "D116N", "D116I"}, {"118.8", "D125N", "D125I"},
    {"123.0", "D131N", "D131I"}, {"127.3", "D132N", "D132I"}, {"131.8", "D134N", "D134I"},
    {"136.5", "D143N", "D143I"}, {"141.3", "D152N", "D152I"}, {"146.2", "D155N", "D155I"},
    {"151.4", "D156N", "D156I"}, {"156.7", "D162N", "D162I"}, {"162.2", "D165N", "D165I"},
    {"167.9", "D172N", "D172I"}, {"173.8", "D174N", "D174I"}, {"179.9", "D205N", "D205I"},
    {"186.2", "D223N", "D223I"}, {"192.8", "D226N", "D226I"}, {"203.5", "D243N", "D243I"},
    {"210.7", "D244N", "D244I"}, {"218.1", "D245N", "D245I"}, {"225.7", "D251N", "D251I"},
    {"233.6", "D261N", "D261I"}, {"241.8", "D263N", "D263I"}, {"250.3", "D265N", "D265I"},
    {"     ", "D271N", "D271I"}, {"     ", "D306N", "D306I"}, {"     ", "D311N", "D311I"},
    {"     ", "D315N", "D315I"}, {"     ", "D331N", "D331I"}, {"     ", "D343N", "D343I"},
    {"     ", "D346N", "D346I"}, {"     ", "D351N", "D351I"}, {"     ", "D364N", "D364I"},
    {"     ", "D365N", "D365I"}, {"     ", "D371N", "D371I"}, {"     ", "D411N", "D411I"},
    {"     ", "D412N", "D412I"}, {"     ", "D413N", "D413I"}, {"     ", "D423N", "D423I"},
    {"     ", "D431N", "D431I"}, {"     ", "D432N", "D432I"}, {"     ", "D445N", "D445I"},
    {"     ", "D464N", "D464I"}, {"     ", "D465N", "D465I"}, {"     ", "D466N", "D466I"},
    {"     ", "D503N", "D503I"}, {"     ", "D506N", "D506I"}, {"     ", "D516N", "D516I"},
    {"     ", "D532N", "D532I"}, {"     ", "D546N", "D546I"}, {"     ", "D565N", "D565I"},
    {"     ", "D606N", "D606I"}, {"     ", "D612N", "D612I"}, {"     ", "D624N", "D624I"},
    {"     ", "D627N", "D627I"}, {"     ", "D631N", "D631I"}, {"     ", "D632N", "D632I"},
    {"     ", "D654N", "D654I"}, {"     ", "D662N", "D662I"}, {"     ", "D664N", "D664I"},
    {"     ", "D703N", "D703I"}, {"     ", "D712N", "D712I"}, {"     ", "D723N", "D723I"},
    {"     ", "D731N", "D731I"}, {"     ", "D732N", "D732I"}, {"     ", "D734N", "D734I"},
    {"     ", "D743N", "D743I"}, {"     ", "D754N", "D754I"},
};

bool isListedDsgCode(const char* digits) {
  for (const auto& row : signalCodeList) {
    // Skips the 'D' and compares three digits only, so digits needs no terminator. The normal
    // column is enough, since the inverted one repeats its digits.
    if (std::memcmp(row[1] + 1, digits, 3) == 0) return true;
  }
  return false;
}

// The limits are tested before rounding: 250.34 is reported as outside although it would round to
// 2503. Inside them, 88.5 gives 885.5, cut to 885.
bool toneEntryTenths(double hz, int16_t* tenths) {
  bool inside = true;
  if (!(hz >= TONE_MIN)) {  // also a value that is no number
    hz = TONE_MIN;
    inside = false;
  } else if (hz > TONE_MAX) {
    hz = TONE_MAX;
    inside = false;
  }
  *tenths = static_cast<int16_t>(hz * 10.0 + 0.5);
  return inside;
}

// Each decimal digit gets its own four bits: 885 becomes 0x0885 and 2503 becomes 0x2503.
uint16_t toneSignalValue(int16_t tenths) {
  return static_cast<uint16_t>(((tenths / 1000) << 12) | (((tenths / 100) % 10) << 8) |
                               (((tenths / 10) % 10) << 4) | (tenths % 10));
}

void formatSignalValue(uint16_t value, char* out) {
  std::memset(out, 0, 4);
  // Both off values must be caught first: 0xFFFF has the DSG bit set and 0x7FFF would otherwise be
  // unpacked as a tone.
  if (value == 0xFFFF || value == 0x7FFF) return;
  // Bit 15 marks a DSG code and bit 14 its inversion: 0x8023 gives D023N, 0xC023 gives D023I.
  if (value & 0x8000) {
    out[0] = 'D';
    out[1] = static_cast<char>('0' + ((value >> 8) & 0x0F));
    out[2] = static_cast<char>('0' + ((value >> 4) & 0x0F));
    out[3] = static_cast<char>('0' + (value & 0x0F));
    out[4] = (value & 0x4000) ? 'I' : 'N';
    out[5] = '\0';
    return;
  }
  // The thousands digit takes only two bits, which keeps the flag bits out of the tone: 0x0885
  // gives 885, shown as " 88.5".
  int16_t tenths = static_cast<int16_t>(((value >> 12) & 0x03) * 1000 + ((value >> 8) & 0x0F) * 100 +
                                        ((value >> 4) & 0x0F) * 10 + (value & 0x0F));
  std::snprintf(out, 6, "%5.1lf", tenths / 10.0);
}

void formatSignalCode(const RadioImage& image, int16_t record, int16_t side, char* out) {
  formatSignalValue(readSignalCode(image, record, side), out);
}

void formatSignalCode(int16_t record, int16_t side, char* out) {
  formatSignalCode(editImage, record, side, out);
}

static bool isOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

int16_t encodeSignalValue(char* text, uint16_t* value, bool* clamped) {
  if (clamped != nullptr) *clamped = false;
  if (text[0] == '\0') {
    *value = SIGNAL_CODE_OFF;
    return 0;
  }
  // A DSG code starts with a letter, so it reads as 0 and falls into the branch below.
  double x = readTextNumber(text);
  if (x == 0.0) {
    // Not a number: it must be a DSG code, 'D', three octal digits and 'N' or 'I'.
    if (text[0] != 'D') return -1;
    // A terminator is no octal digit, so a short text such as "D02" ends here with -2 and text[4]
    // is not reached.
    for (int16_t i = 1; i <= 3; i++) {
      if (!isOctalDigit(text[i])) return -2;
    }
    // The suffix is written into the caller's buffer: "D023" comes back as "D023N".
    if (text[4] == '\0') {
      text[4] = 'N';
      text[5] = '\0';
    } else if (text[4] != 'N' && text[4] != 'I') {
      return -3;
    }
    *value = static_cast<uint16_t>((text[4] == 'I' ? 0xC000 : 0x8000) | ((text[1] - '0') << 8) |
                                   ((text[2] - '0') << 4) | (text[3] - '0'));
    return 0;
  }
  int16_t u = 0;
  // A tone out of range still converts: "30" is stored as 67.0 Hz, 0x0670, with result 0 and
  // *clamped set.
  const bool inside = toneEntryTenths(x, &u);
  if (clamped != nullptr) *clamped = !inside;
  *value = toneSignalValue(u);
  return 0;
}

int16_t storeSignalCode(RadioImage& image, int16_t record, int16_t side, char* text, bool* clamped) {
  uint16_t value = SIGNAL_CODE_OFF;
  const int16_t result = encodeSignalValue(text, &value, clamped);
  // After a rejected text the record keeps its earlier code.
  if (result == 0) writeSignalCode(image, record, side, value);
  return result;
}

bool followDecodeCode(RadioImage& image, int16_t record) {
  bool clamped = false;
  if (isRecordEmpty(image, record, 1) != 0) {
    writeSignalCode(image, record, 1, SIGNAL_CODE_OFF);
  } else if (readSignalCode(image, record, 1) == SIGNAL_CODE_OFF) {
    // Passing through text applies the entry limits to the copied code: a decode value of 0x2600
    // (260.0 Hz) is stored for encode as 0x2503 and the function returns true. A decode code that
    // is off gives an empty text and stays off.
    char code[8] = {0};
    formatSignalCode(image, record, 0, code);
    storeSignalCode(image, record, 1, code, &clamped);
  }
  return clamped;
}

int16_t storeSignalCode(int16_t record, int16_t side, char* text, bool* clamped) {
  return storeSignalCode(editImage, record, side, text, clamped);
}
