// The channel table: the program's home screen, with its frame, header line, channel rows,
// cursor, key hints and the channel operations copy, insert and delete.
#pragma once
#include <cstdint>

extern int16_t currentRow;           // channel under the cursor (0..15)
extern int16_t windowRow;            // screen row of the cursor relative to the first table row
extern int16_t currentColumn;        // 0 Rx, 1 Tx, 2 Dec, 3 Enc, 4 Bsy, 5 Shft
extern uint8_t tableResetRequested;  // the data were replaced: home the cursor

void drawChannelScreen(int16_t buffer);   // frame, headings, channel numbers, plain hints (open buffer)
void drawHeaderLine(int16_t buffer);      // rows 0 and 2 and the key hints (open buffer)
void drawAllChannelRows(int16_t buffer);  // the 16 rows from channel 1 (open buffer)
void channelTableLoop();                  // run the screen until Alt or exit
