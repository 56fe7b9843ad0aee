// The frequency cells of the channel table (Rx and Tx) and the range clamp of frequency entry,
// with the rules that tie a channel's fields together when its frequencies are entered or cleared.
#pragma once
#include <cstdint>

// Clamp a typed frequency to the range of the model and write it back as "%9.5f" (text >= 10
// bytes); one beep when the value was outside the range.
void clampFrequencyText(char* text);
// What a frequency text entered with Enter (an Rx or Tx cell of the channel table or of the test
// frequencies) asks for.
enum FrequencyEntry : int16_t {
  FREQUENCY_CLEAR = 0,    // the field was emptied (length 0) or holds nine spaces: clear the side
  FREQUENCY_INVALID = 1,  // a space among its characters: "Invalid Data.", nothing stored
  FREQUENCY_STORE = 2,    // a frequency, now clamped to the model's range: store the text
};
// The verdict on an entered text of `length` characters; for FREQUENCY_STORE the text has been
// clamped as clampFrequencyText does it (one beep when it was outside the range).
FrequencyEntry judgeFrequencyEntry(char* text, int16_t length);
// Edit the Rx or Tx cell (the table column COLUMN_RX or COLUMN_TX) of the channel under the cursor.
void editFrequencyCell();
