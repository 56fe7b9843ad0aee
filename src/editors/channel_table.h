// The channel table: the program's home screen, with its frame, header line, channel rows,
// cursor, key hints and the channel operations copy, insert and delete.
#pragma once
#include <cstdint>

constexpr int16_t TABLE_FIRST_ROW = 7;         // screen row of channel 1
constexpr int16_t CHANNEL_NUMBER_COLUMN = 10;  // column of the "%2d" channel number
constexpr int16_t TABLE_TEXT_COLUMN = 15;      // column where the row text starts (the Rx cell)

// The columns of the table, as currentColumn names them.
enum TableColumn : int16_t {
  COLUMN_RX = 0,      // receive frequency
  COLUMN_TX = 1,      // transmit frequency
  COLUMN_DECODE = 2,  // decode SG/DSG code
  COLUMN_ENCODE = 3,  // encode SG/DSG code
  COLUMN_BUSY = 4,    // busy channel lockout
  COLUMN_SHIFT = 5,   // beat shift
  TABLE_COLUMN_COUNT = 6
};

// Where the cursor stands. It keeps its place between runs of the loop, so the cursor comes back
// where it was after a menu command.
struct ChannelTableState {
  int16_t currentRow;     // channel under the cursor (0..15)
  int16_t windowRow;      // screen row of the cursor relative to the first table row
  int16_t currentColumn;  // a TableColumn
};

extern ChannelTableState channelTable;

void drawChannelScreen(int16_t buffer);   // frame, headings, channel numbers, plain hints (open buffer)
void drawChannelNumbers(int16_t buffer);  // "%2d" for channels 1..channelCapacity, blanks below (open buffer)
void drawHeaderLine(int16_t buffer);      // rows 0 and 2 and the key hints of the cell (open buffer)
void drawAllChannelRows(int16_t buffer);  // the 16 rows from channel 1 (open buffer)
void drawChannelRows(int16_t buffer, int16_t first);  // the 16 rows from record `first`: save, draw, show
void drawCurrentRow(int16_t buffer);  // the row of currentRow at screen row windowRow + 7: save, draw, show
void channelTableLoop();              // run the screen until Alt or exit
// A cell's error box ("Invalid Data." or "First input ... frequency data.") over the table, until a key.
void reportOverTable(int16_t firstInputWhich, bool invalidData);

void channelTableMoveCursor();    // move the cursor by lastKey, keeping the number highlight
void toggleBusyCell();            // the Bsy cell: Space/F2 switch busy channel lockout
void toggleShiftCell();           // the Shft cell: Space/F2 switch beat shift
void insertChannel(int16_t row);  // open an empty channel at row; beeps when the table is full
void deleteChannel(int16_t row);  // remove the channel at row; the rest move up
void copyChannelDialog();         // the "Data Copy" box: copy the current channel to others
