// The texts made from an image that the screens, the print-out and the verbs share: the channel
// and test frequency rows, the model header, the monitor key and the optional features.
#include "core/channel_text.h"

#include <cstdio>
#include <cstring>

#include "core/frequency.h"
#include "core/model_table.h"
#include "core/signal_code.h"

// The order is that of the field numbers in formatOptionField. A new field needs its label here,
// its case there and a higher OPTION_FIELD_COUNT.
const char* const optionFieldLabels[OPTION_FIELD_COUNT] = {
    "Time Out Timer               :", "Squelch Level                :", "Beep Tone                    :",
    "Battery Save                 :", "Wide/Narrow                  :",
};

// Indexed by the stored function number. Each text is padded to 17 characters, which with the NUL
// fills the 18 bytes callers provide.
static const char* const MONI_KEY_TEXTS[MONI_KEY_FUNCTION_COUNT] = {"Off              ", "Monitor Momentary",
                                                                    "Monitor Lock     ", "SQ Off Momentary "};

// The index of the last entry of TOT_TEXTS: 10 steps of 30 s are 300 s.
static constexpr uint8_t TOT_LONGEST = TOT_SETTING_COUNT - 1;  // the 300 s setting
static const char* const TOT_TEXTS[TOT_SETTING_COUNT] = {"Off", "30",  "60",  "90",  "120", "150",
                                                         "180", "210", "240", "270", "300"};

// Append text to out at *pos, padded with spaces or cut to exactly width characters.
static void putCell(char* out, int16_t* pos, const char* text, int16_t width) {
  // Writes no NUL; the caller ends the row once its last cell is in.
  int16_t length = static_cast<int16_t>(std::strlen(text));
  for (int16_t i = 0; i < width; i++) out[*pos + i] = i < length ? text[i] : ' ';
  *pos = static_cast<int16_t>(*pos + width);
}

// A stored value of 0xFF reads as 0.
static uint8_t readAsSet(uint8_t value) {
  return value == 0xFF ? 0 : value;
}

// Only the Rx side decides whether the channel is empty. A used row is 9+1+9+2+5+2+5+2+3+2+3 = 43
// characters, so a changed cell width must be carried into CHANNEL_ROW_USED_LENGTH. The empty row
// is longer, and a buffer needs at least 47 bytes for it.
void formatChannelRow(const RadioImage& image, int16_t channel, char* out) {
  if (isRecordEmpty(image, channel, 0)) {
    std::memset(out, ' ', CHANNEL_ROW_EMPTY_LENGTH);
    out[CHANNEL_ROW_EMPTY_LENGTH] = '\0';
    return;
  }
  char rx[10], tx[10], dec[6], enc[6];
  formatFrequency(image, channel, 0, rx);
  formatFrequency(image, channel, 1, tx);
  formatSignalCode(image, channel, 0, dec);
  formatSignalCode(image, channel, 1, enc);
  uint8_t flags = recordPointer(&image, channel)[REC_CHANNEL_FLAGS];
  int16_t pos = 0;
  putCell(out, &pos, rx, 9);
  putCell(out, &pos, "", 1);
  putCell(out, &pos, tx, 9);
  putCell(out, &pos, "", 2);
  putCell(out, &pos, dec, 5);
  putCell(out, &pos, "", 2);
  putCell(out, &pos, enc, 5);
  putCell(out, &pos, "", 2);
  // Both flags mean "off" when set, so a set bit gives "No".
  putCell(out, &pos, (flags & FLAG_BUSY_LOCKOUT_OFF) ? "No " : "Yes", 3);
  putCell(out, &pos, "", 2);
  putCell(out, &pos, (flags & FLAG_BEAT_SHIFT_OFF) ? "No " : "Yes", 3);
  out[pos] = '\0';
}

void formatTestFrequencyRow(const RadioImage& image, int16_t number, char* out) {
  // Test frequencies are records like the channels, starting at TEST_RECORD_BASE, so the same
  // frequency functions serve both.
  const int16_t record = static_cast<int16_t>(TEST_RECORD_BASE + number);
  if (isRecordEmpty(image, record, 0)) {
    std::memset(out, ' ', CHANNEL_ROW_EMPTY_LENGTH);
    out[CHANNEL_ROW_EMPTY_LENGTH] = '\0';
    return;
  }
  char rx[10], tx[10];
  formatFrequency(image, record, 0, rx);
  formatFrequency(image, record, 1, tx);
  std::snprintf(out, CHANNEL_ROW_EMPTY_LENGTH + 1, "%s %s  ", rx, tx);
}

// The name is written first and the suffixes go over its NUL, so the text is always two characters
// longer than the name.
void modelHeaderText(const RadioImage& image, char* out) {
  modelName(image, out);
  size_t length = std::strlen(out);
  uint8_t suffix1 = image.bytes[MODEL_SUFFIX1_OFFSET];
  uint8_t suffix2 = image.bytes[MODEL_SUFFIX2_OFFSET];
  out[length] = suffix1 ? static_cast<char>(suffix1) : ' ';
  out[length + 1] = suffix2 ? static_cast<char>(suffix2) : ' ';
  out[length + 2] = '\0';
}

void formatMoniKey(const RadioImage& image, char* out) {
  const uint8_t value = readAsSet(image.bytes[MONI_KEY_FUNCTION_OFFSET]);
  // The bound keeps a stored 4..254 from indexing past the table.
  std::strcpy(out, value < MONI_KEY_FUNCTION_COUNT ? MONI_KEY_TEXTS[value] : "");
}

// Wide/Narrow comes from the caller, not from the image, and only a value of 1 means narrow.
void formatOptionField(const RadioImage& image, uint8_t narrow, int16_t field, char* out) {
  const uint8_t* bytes = image.bytes;
  uint8_t features = bytes[FEATURE_FLAGS_OFFSET];
  switch (field) {
    case 0: {
      const uint8_t tot = readAsSet(bytes[TOT_SETTING_OFFSET]);
      // The last index of TOT_TEXTS is 10. Above it the seconds are worked out: 11 gives "330" and
      // 33 gives "990", while 34 would be 1020 and gives "---", so the value never exceeds three
      // characters.
      if (tot <= 10) {
        std::strcpy(out, TOT_TEXTS[tot]);
      } else if (tot * 30 <= 999) {
        // Beyond the table (data from a radio or a file): the seconds the setting stands for.
        std::snprintf(out, 8, "%d", tot * 30);
      } else {
        std::strcpy(out, "---");
      }
      break;
    }
    case 1:
      // The raw byte is shown: unlike the timer, a stored 0xFF appears as 255.
      std::snprintf(out, 8, "%d", bytes[SQUELCH_LEVEL_OFFSET]);
      break;
    case 2:
      std::strcpy(out, (features & FEATURE_BEEP_TONE) ? "Yes" : "No ");
      break;
    case 3:
      std::strcpy(out, (features & FEATURE_BATTERY_SAVE) ? "Enable " : "Disable");
      break;
    case 4:
      std::strcpy(out, narrow == 1 ? "Narrow" : "Wide  ");
      break;
    default:
      out[0] = '\0';
      break;
  }
}

// Rounds down to a whole step: 299 stores 9, which is 270 s, and 300 stores 10. From 301 on it
// stores 10 and returns true. A negative number stores 0, Off, and returns false.
bool storeTotSeconds(RadioImage& image, int32_t seconds) {
  if (seconds > TOT_LONGEST_SECONDS) {
    image.bytes[TOT_SETTING_OFFSET] = TOT_LONGEST;
    return true;
  }
  image.bytes[TOT_SETTING_OFFSET] = static_cast<uint8_t>(seconds < 0 ? 0 : seconds / TOT_STEP_SECONDS);
  return false;
}

void normaliseMoniKey(RadioImage& image) {
  image.bytes[MONI_KEY_FUNCTION_OFFSET] = readAsSet(image.bytes[MONI_KEY_FUNCTION_OFFSET]);
}

// Only 0xFF changes. Values of 11..254 stay in the image, and formatOptionField copes with them.
void normaliseTotSetting(RadioImage& image) {
  image.bytes[TOT_SETTING_OFFSET] = readAsSet(image.bytes[TOT_SETTING_OFFSET]);
}

void formatChannelRow(int16_t channel, char* out) {
  formatChannelRow(editImage, channel, out);
}

void modelHeaderText(char* out) {
  modelHeaderText(editImage, out);
}

// The parameter is ignored; it gives this function the same signature as the formatOptionField
// below.
void formatMoniKey(int16_t field, char* out) {
  (void)field;
  formatMoniKey(editImage, out);
}

// Reads narrowMode at each call, so the text follows the current setting.
void formatOptionField(int16_t field, char* out) {
  formatOptionField(editImage, narrowMode, field, out);
}
