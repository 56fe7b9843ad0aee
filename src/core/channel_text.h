// The texts shared by the screens and the print-out: the channel row, the model header, the
// monitor key function and the optional feature values, all made from editImage.
#pragma once
#include <cstdint>

constexpr int16_t CHANNEL_ROW_USED_LENGTH = 43;   // characters of the row of a used channel
constexpr int16_t CHANNEL_ROW_EMPTY_LENGTH = 46;  // characters of the row of an empty channel
constexpr int16_t OPTION_FIELD_COUNT = 5;         // TOT, squelch, beep tone, battery save, Wide/Narrow

// The row text of record `channel` (0-based): Rx, Tx, Dec, Enc, Bsy, Shft, 43 characters, or 46
// spaces when the channel has no Rx frequency; out >= 76 bytes.
void formatChannelRow(int16_t channel, char* out);
// The model name followed by the two model suffix bytes, a zero byte as a space; out >= 13 bytes.
void modelHeaderText(char* out);
// The monitor key function text (field is always 0); 0xFF is set to 0 first; out >= 18 bytes.
void formatMoniKey(int16_t field, char* out);
// The value text of optional feature field 0..4 (TOT, squelch, beep tone, battery save,
// Wide/Narrow); a TOT of 0xFF is set to 0 first; out >= 8 bytes.
void formatOptionField(int16_t field, char* out);
