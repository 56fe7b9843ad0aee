// The frequency cells of the channel table (Rx and Tx) and the range clamp of frequency entry,
// with the rules that tie a channel's fields together when its frequencies are entered or cleared.
#pragma once

// Clamp a typed frequency to the range of the model and write it back as "%9.5f" (text >= 10
// bytes); one beep when the value was outside the range.
void clampFrequencyText(char* text);
// Edit the Rx or Tx cell (the table column COLUMN_RX or COLUMN_TX) of the channel under the cursor.
void editFrequencyCell();
