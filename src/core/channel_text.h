// The texts shared by the screens, the print-out and the verbs' info and diff: the channel row,
// the test frequency row, the model header, the monitor key function and the optional feature
// values with the print-out's labels of them, made from an image. Making a text never
// changes the image: a stored 0xFF of the monitor key or the time-out timer reads as 0, and the
// dialogs that show them store that 0 first (normaliseMoniKey, normaliseTotSetting).
#pragma once
#include <cstdint>

#include "core/radio_image.h"

constexpr int16_t CHANNEL_ROW_USED_LENGTH = 43;   // characters of the row of a used channel
constexpr int16_t CHANNEL_ROW_EMPTY_LENGTH = 46;  // characters of the row of an empty channel
constexpr int16_t OPTION_FIELD_COUNT = 5;         // TOT, squelch, beep tone, battery save, Wide/Narrow
constexpr int16_t MONI_KEY_FUNCTION_COUNT = 4;    // monitor key functions 0..3
constexpr int16_t TOT_SETTING_COUNT = 11;         // the time-out timer's settings: Off, 30 .. 300 s
constexpr int32_t TOT_STEP_SECONDS = 30;          // seconds per step of the time-out timer
constexpr int32_t TOT_LONGEST_SECONDS = 300;      // the longest time-out

// The print-out's label of each optional feature field, padded to its colon.
extern const char* const optionFieldLabels[OPTION_FIELD_COUNT];

// The row text of record `channel` (0-based): Rx, Tx, Dec, Enc, Bsy, Shft, 43 characters, or 46
// spaces when the channel has no Rx frequency; out >= 76 bytes.
void formatChannelRow(const RadioImage& image, int16_t channel, char* out);
// The row text of test frequency `number` (0-based): Rx, a space, Tx and two spaces, or 46 spaces
// when it has no Rx frequency; out >= 47 bytes.
void formatTestFrequencyRow(const RadioImage& image, int16_t number, char* out);
// The model name followed by the two model suffix bytes, a zero byte as a space; out >= 13 bytes.
void modelHeaderText(const RadioImage& image, char* out);
// The monitor key function text (0xFF reads as 0, 4..254 give ""); out >= 18 bytes.
void formatMoniKey(const RadioImage& image, char* out);
// The value text of optional feature field 0..4 (TOT, squelch, beep tone, battery save,
// Wide/Narrow by `narrow`); a TOT of 0xFF reads as 0; out >= 8 bytes.
void formatOptionField(const RadioImage& image, uint8_t narrow, int16_t field, char* out);
// The time-out timer typed in seconds, as the Optional Feature dialog stores it: seconds div 30
// (so 0..29 is Off), and above 300 the 300 s setting; true when it was above.
bool storeTotSeconds(RadioImage& image, int32_t seconds);
void normaliseMoniKey(RadioImage& image);     // a monitor key function of 0xFF is stored as 0
void normaliseTotSetting(RadioImage& image);  // a time-out timer of 0xFF is stored as 0

// The same over editImage and narrowMode, for the screens.
void formatChannelRow(int16_t channel, char* out);
void modelHeaderText(char* out);
void formatMoniKey(int16_t field, char* out);  // field is always 0: the Key Assignment dialog has one
void formatOptionField(int16_t field, char* out);
