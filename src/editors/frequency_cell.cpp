// The Rx and Tx cells of the channel table: a frequency typed, judged, clamped and stored, with the
// rules that tie a channel's other fields to its frequencies.
#include "editors/frequency_cell.h"

#include <cstdint>
#include <cstring>

#include "core/frequency.h"
#include "core/radio_image.h"
#include "editors/channel_table.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/field_editor.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

static const int16_t FREQUENCY_FIELD_LENGTH = 9;
static const int16_t FREQUENCY_CELL_SPACING = 10;  // from the Rx cell to the Tx cell
static const char* const EMPTY_FREQUENCY = "         ";

void clampFrequencyText(char* text) {
  if (clampFrequencyTextQuiet(text)) beep(1);
}

FrequencyEntry judgeFrequencyEntry(char* text, int16_t length) {
  if (length == 0 || std::strcmp(text, EMPTY_FREQUENCY) == 0) return FREQUENCY_CLEAR;
  if (frequencyTextHasSpace(text)) return FREQUENCY_INVALID;
  clampFrequencyText(text);
  return FREQUENCY_STORE;
}

// The stored value of the cell (nine spaces when empty) in the table's colour.
static void redrawCell(int16_t column, int16_t row, int16_t side) {
  char text[16];
  formatFrequency(channelTable.currentRow, side, text);
  saveScreen(TABLE_BUFFER);
  putTextAttr(TABLE_BUFFER, column, row, roleAttr[DISPLAY_BACK], text);
  restoreScreen(TABLE_BUFFER);
}

// Rx cell: an emptied text erases the channel; a frequency on an empty channel creates it with
// the same transmit frequency and the program's Wide/Narrow setting.
static void enterReceiveFrequency(char* text, int16_t length) {
  switch (judgeFrequencyEntry(text, length)) {
    case FREQUENCY_CLEAR:
      clearReceiveFrequency(editImage, channelTable.currentRow);
      ++channelTable.currentColumn;
      return;
    case FREQUENCY_INVALID:
      reportOverTable(1, true);
      return;
    case FREQUENCY_STORE:
      storeReceiveFrequency(editImage, channelTable.currentRow, text, narrowMode);
      ++channelTable.currentColumn;
      return;
  }
}

// Tx cell: only on a channel with a receive frequency. An emptied text clears the transmit side
// with its encode code; a first transmit frequency starts with the channel's decode code.
static void enterTransmitFrequency(char* text, int16_t length) {
  const int16_t r = channelTable.currentRow;
  if (isRecordEmpty(r, 0) != 0) {
    if (length == 0) {
      channelTable.currentColumn = COLUMN_DECODE;
      return;
    }
    reportOverTable(1, false);
    return;
  }
  switch (judgeFrequencyEntry(text, length)) {
    case FREQUENCY_CLEAR:
      clearTransmitFrequency(editImage, r);
      ++channelTable.currentColumn;
      return;
    case FREQUENCY_INVALID:
      reportOverTable(1, true);
      return;
    case FREQUENCY_STORE:
      storeTransmitFrequency(editImage, r, text);
      ++channelTable.currentColumn;
      return;
  }
}

void editFrequencyCell() {
  const int16_t side = static_cast<int16_t>(channelTable.currentColumn - COLUMN_RX);
  const int16_t column = static_cast<int16_t>(FREQUENCY_CELL_SPACING * side + TABLE_TEXT_COLUMN);
  const int16_t row = static_cast<int16_t>(TABLE_FIRST_ROW + channelTable.windowRow);
  char text[16] = {0};
  formatFrequency(channelTable.currentRow, side, text);
  const int16_t n =
      editField(column, row, roleAttr[DISPLAY_BACK], FREQUENCY_FIELD_LENGTH, FIELD_DECIMAL, text);
  if (lastKey == KEY_ALT) {
    redrawCell(column, row, side);
    return;
  }
  if (lastKey != KEY_ENTER) return;  // F2 as the first key and every other key change nothing
  if (n == -1) {
    ++channelTable.currentColumn;
    return;
  }
  if (side == 0)
    enterReceiveFrequency(text, n);
  else
    enterTransmitFrequency(text, n);
}
