// The channel table, the home screen: its frame, rows and cursor, the edit loop over its cells, and
// the channel operations copy, insert and delete.
#include "editors/channel_table.h"

#include <cstdio>
#include <cstring>

#include "core/channel_text.h"
#include "core/file_names.h"
#include "core/model_table.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "core/text_number.h"
#include "editors/frequency_cell.h"
#include "editors/signal_cell.h"
#include "menu/menus.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/field_editor.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

ChannelTableState channelTable = {0, 0, 0};

// Screen columns that must agree with the row text and the headings: "Bsy" is at index 49 of
// HEADING_2, which is drawn from column 1, so its cell starts at 50.
static const int16_t BUSY_CELL_COLUMN = 50;
static const int16_t SHIFT_CELL_COLUMN = 55;
static const int16_t TOGGLE_CELL_WIDTH = 3;

static const char* const HEADING_1 =
    "         Ch       Frequency           SG/DSG                                  ";
static const char* const HEADING_2 =
    "         No   Receive   Transmit    Dec    Enc   Bsy  Shft                    ";

static const char* const HINTS_PLAIN = "Arrows:Move  Alt:Menu";
static const char* const HINTS_FREQUENCY = "Arrows:Move  Alt:Menu  Enter:Input";
static const char* const HINTS_SIGNAL = "Arrows:Move  Alt:Menu  Enter:Input  F2:SG/DSG List";
static const char* const HINTS_TOGGLE = "Arrows:Move  Alt:Menu  Space,F2:Select";
// Copy is offered only for a used channel, in step with the KEY_SHIFT_F3 case of channelTableLoop.
static const char* const SHIFT_HINTS_USED = "F3:Copy  F9:Ins  F10:Del";
static const char* const SHIFT_HINTS_EMPTY = "F9:Ins  F10:Del";
static const char* const SHIFT_HINTS_TOGGLE = "Space,F2:Select  F3:Copy  F9:Ins  F10:Del";

// The error box of a cell over the table until a key is pressed, then the table as it was.
void reportOverTable(int16_t firstInputWhich, bool invalidData) {
  saveScreen(TABLE_ERROR_BACK_BUFFER);
  if (invalidData)
    errorInvalidData();
  else
    errorFirstInputFrequency(firstInputWhich, channelTable.currentRow);
  waitAnyKey();
  restoreScreen(TABLE_ERROR_BACK_BUFFER);
}

static bool currentChannelUsed() {
  return isRecordEmpty(channelTable.currentRow, 0) == 0;
}

static int16_t cursorScreenRow() {
  return static_cast<int16_t>(TABLE_FIRST_ROW + channelTable.windowRow);
}

// The two cells of the channel number on the cursor row, in an open buffer.
static void paintChannelNumber(int16_t b, uint8_t attribute) {
  setAttrRun(b, CHANNEL_NUMBER_COLUMN, cursorScreenRow(), attribute, 2);
}

// The row text of currentRow at screen row windowRow + 7, in an open buffer. The row is written
// in the table's own colour, so it also takes away the highlight a cell editor left on it.
static void putCurrentRow(int16_t b) {
  char text[80];
  formatChannelRow(channelTable.currentRow, text);
  putTextAttr(b, TABLE_TEXT_COLUMN, cursorScreenRow(), roleAttr[DISPLAY_BACK], text);
}

// The 16 rows from record `first` into an open buffer; currentRow and windowRow run over the
// rows and get their values back.
static void putChannelRows(int16_t b, int16_t first) {
  const int16_t savedRow = channelTable.currentRow;
  const int16_t savedWindowRow = channelTable.windowRow;
  for (int16_t i = 0; i < CHANNEL_COUNT; ++i) {
    channelTable.currentRow = static_cast<int16_t>(first + i);
    channelTable.windowRow = i;
    putCurrentRow(b);
  }
  channelTable.currentRow = savedRow;
  channelTable.windowRow = savedWindowRow;
}

// The key hints of the cell under the cursor, with the Shift texts of the row operations.
static void showTableHints(int16_t b) {
  const bool used = currentChannelUsed();
  const char* hints = HINTS_PLAIN;
  const char* shiftHints = SHIFT_HINTS_EMPTY;
  if (channelTable.currentColumn <= COLUMN_TX) {
    hints = HINTS_FREQUENCY;
    if (used) shiftHints = SHIFT_HINTS_USED;
  } else if (used && channelTable.currentColumn <= COLUMN_ENCODE) {
    hints = HINTS_SIGNAL;
    shiftHints = SHIFT_HINTS_USED;
  } else if (used) {
    hints = HINTS_TOGGLE;
    shiftHints = SHIFT_HINTS_TOGGLE;
  }
  showKeyHints(b, hints, shiftHints);
}

// Draws the fixed parts of the screen into an open buffer; drawHeaderLine and the row functions
// fill in the rest. Each putFrameLine comes before the text on its row, because the pieces at
// column 58, which divide off the file name, replace part of that line.
void drawChannelScreen(int16_t b) {
  putFrameLine(b, 0, 1, 80, FRAME_TOP);
  putText(b, 58, 1, "\xCB");
  putFrameLine(b, 0, 2, 80, FRAME_SIDE);
  putText(b, 58, 2, "\xBA");
  putText(b, 60, 2, "File:");
  putFrameLine(b, 0, 3, 80, "\xCC\xCD\xB9");
  putText(b, 58, 3, "\xCA");
  for (int16_t r = 4; r <= 22; ++r) putFrameLine(b, 0, r, 80, FRAME_SIDE);
  putFrameLine(b, 0, 23, 80, FRAME_BOTTOM);
  putTextWidth(b, 1, 5, 78, HEADING_1);
  putTextWidth(b, 1, 6, 78, HEADING_2);
  drawChannelNumbers(b);
  showKeyHints(b, HINTS_PLAIN, "");
}

// Rows beyond the model's capacity get two blanks instead of being skipped, which wipes numbers
// left from a larger model. With a capacity of 8, rows 0 to 7 show " 1" to " 8" and the rest are
// blank.
void drawChannelNumbers(int16_t b) {
  const int16_t capacity = channelCapacity();
  for (int16_t i = 0; i < CHANNEL_COUNT; ++i) {
    char number[8];
    if (i < capacity)
      std::snprintf(number, sizeof number, "%2d", i + 1);
    else
      std::strcpy(number, "  ");
    putText(b, CHANNEL_NUMBER_COLUMN, static_cast<int16_t>(TABLE_FIRST_ROW + i), number);
  }
}

void drawHeaderLine(int16_t b) {
  drawMenuBar(b);
  char text[80];
  modelHeaderText(text);
  // The field is blanked first, or a shorter model text would leave the end of the old one
  // standing. "Wide  " below is padded to the length of "Narrow" for the same reason.
  putText(b, 5, 2, "           ");
  putText(b, 5, 2, text);
  bandLabel(text);
  putText(b, 16, 2, text);
  putText(b, 38, 2, narrowMode == 1 ? "Narrow" : "Wide  ");
  putText(b, 66, 2, "            ");
  // strnlen stops at 12 even without a terminator, and the copy gets its own. "ZEP71R.DAT" has 10
  // characters, so the last two columns keep the blanks just written.
  const size_t nameLength = strnlen(dataFileName, 12);  // the field shows at most 12 characters
  std::memcpy(text, dataFileName, nameLength);
  text[nameLength] = '\0';
  putText(b, 66, 2, text);
  showTableHints(b);
}

// The caller must have opened the buffer and shows it afterwards, unlike drawChannelRows, which
// does both itself.
void drawAllChannelRows(int16_t b) {
  putChannelRows(b, 0);
}

void drawChannelRows(int16_t b, int16_t first) {
  saveScreen(b);
  putChannelRows(b, first);
  restoreScreen(b);
}

void drawCurrentRow(int16_t b) {
  saveScreen(b);
  putCurrentRow(b);
  restoreScreen(b);
}

void channelTableMoveCursor() {
  const int16_t last = static_cast<int16_t>(channelCapacity() - 1);
  saveScreen(TABLE_BUFFER);
  paintChannelNumber(TABLE_BUFFER, roleAttr[DISPLAY_BACK]);
  switch (lastKey) {
    case KEY_LEFT:
      channelTable.currentColumn =
          static_cast<int16_t>((channelTable.currentColumn + TABLE_COLUMN_COUNT - 1) % TABLE_COLUMN_COUNT);
      break;
    case KEY_RIGHT:
      channelTable.currentColumn =
          static_cast<int16_t>((channelTable.currentColumn + 1) % TABLE_COLUMN_COUNT);
      break;
    case KEY_UP:
      if (channelTable.windowRow > 0) {
        --channelTable.windowRow;
        --channelTable.currentRow;
      }
      break;
    case KEY_DOWN:
      if (channelTable.windowRow < last) {
        ++channelTable.windowRow;
        ++channelTable.currentRow;
      }
      break;
    case KEY_HOME:
    case KEY_PGUP:
    case KEY_F8:
      channelTable.windowRow = channelTable.currentRow = 0;
      putChannelRows(TABLE_BUFFER, 0);
      break;
    case KEY_END:
    case KEY_PGDN:
    case KEY_F7:
      channelTable.windowRow = channelTable.currentRow = last;
      putChannelRows(TABLE_BUFFER, 0);
      break;
    default:
      break;
  }
  paintChannelNumber(TABLE_BUFFER, roleAttr[FEATURE_HIGHLIGHT]);
  restoreScreen(TABLE_BUFFER);
}

// Keys that leave a Bsy or Shft cell; every other key is read and ignored there.
static bool endsToggleCell(int16_t key) {
  if (isLeaveOrMoveKey(key)) return true;
  switch (key) {
    case KEY_SHIFT:
    case KEY_F7:
    case KEY_F8:
    case KEY_F10:
    case KEY_ENTER:
      return true;
    default:
      // Shift+F3..Shift+F6 and Shift+F8..Shift+F10.
      return (key <= KEY_SHIFT_F3 && key >= KEY_SHIFT_F6) || (key <= KEY_SHIFT_F8 && key >= KEY_SHIFT_F10);
  }
}

static void paintToggleCell(int16_t column, uint8_t attribute) {
  saveScreen(TABLE_BUFFER);
  setAttrRun(TABLE_BUFFER, column, cursorScreenRow(), attribute, TOGGLE_CELL_WIDTH);
  restoreScreen(TABLE_BUFFER);
}

// A Yes/No cell: Space or F2 (with or without Shift) inverts `bit` of the channel flags of a used
// channel; Enter goes on to the next cell.
static void toggleCell(uint8_t bit, int16_t column) {
  paintToggleCell(column, roleAttr[FEATURE_HIGHLIGHT]);
  for (;;) {
    getKey();
    if ((lastKey == KEY_F2 || lastKey == KEY_SHIFT_F2) && currentChannelUsed()) {
      editRecord(channelTable.currentRow)[REC_CHANNEL_FLAGS] ^= bit;
      saveScreen(TABLE_BUFFER);
      putCurrentRow(TABLE_BUFFER);
      setAttrRun(TABLE_BUFFER, column, cursorScreenRow(), roleAttr[FEATURE_HIGHLIGHT], TOGGLE_CELL_WIDTH);
      restoreScreen(TABLE_BUFFER);
      continue;
    }
    if (endsToggleCell(lastKey)) break;
  }
  if (lastKey == KEY_ENTER) {
    if (column == BUSY_CELL_COLUMN) {
      channelTable.currentColumn = COLUMN_SHIFT;
    } else {
      channelTable.currentColumn = COLUMN_RX;
      lastKey = KEY_DOWN;
    }
  }
  paintToggleCell(column, roleAttr[DISPLAY_BACK]);
}

void toggleBusyCell() {
  toggleCell(FLAG_BUSY_LOCKOUT_OFF, BUSY_CELL_COLUMN);
}

void toggleShiftCell() {
  toggleCell(FLAG_BEAT_SHIFT_OFF, SHIFT_CELL_COLUMN);
}

// Bytes 0..14 of a record of transferImage and its two signal-code table references; byte 15
// stays with its place.
static void copyRecordBytes(int16_t from, int16_t to) {
  std::memcpy(recordPointer(&transferImage, to), recordPointer(&transferImage, from), RECORD_MOVED_BYTES);
  // The references lie outside the record, one byte per record in each table. Without these two
  // lines a moved channel would pick up the references of its new place.
  transferImage.bytes[DECODE_TABLE_REF_OFFSET + to] = transferImage.bytes[DECODE_TABLE_REF_OFFSET + from];
  transferImage.bytes[ENCODE_TABLE_REF_OFFSET + to] = transferImage.bytes[ENCODE_TABLE_REF_OFFSET + from];
}

// Covers the same bytes as copyRecordBytes, so the place that a shift leaves free is cleared
// completely while byte 15 stays.
static void clearRecordBytes(int16_t record) {
  std::memset(recordPointer(&transferImage, record), 0xFF, RECORD_MOVED_BYTES);
  transferImage.bytes[DECODE_TABLE_REF_OFFSET + record] = 0xFF;
  transferImage.bytes[ENCODE_TABLE_REF_OFFSET + record] = 0xFF;
}

// Opens an empty row at row and moves the channels from there on down by one, which needs the last
// place to be free. A row outside the table is ignored.
void insertChannel(int16_t row) {
  const int16_t last = static_cast<int16_t>(channelCapacity() - 1);
  if (row < 0 || row > last) return;
  if (isRecordEmpty(last, 0) == 0) {
    beep(1);  // the table is full: the last channel would be pushed out
    return;
  }
  // The shift works on transferImage, so the edits are stored there first, and loadEditImage
  // brings the result back for the screens.
  storeEditImage();
  // Runs from the bottom up so that each record is copied before it is overwritten. With 16
  // channels and row 3, record 14 goes to 15, and so on until 3 goes to 4; then record 3 is
  // cleared.
  for (int16_t i = static_cast<int16_t>(last - 1); i >= row; --i)
    copyRecordBytes(i, static_cast<int16_t>(i + 1));
  clearRecordBytes(row);
  loadEditImage();
}

// Closes the gap by moving the later channels up one place and clearing the last. An empty row is
// removed in the same way.
void deleteChannel(int16_t row) {
  const int16_t count = channelCapacity();
  if (row < 0 || row >= count) return;
  storeEditImage();
  // Runs from the top down, the reverse of insertChannel, again so that a record is read before it
  // is overwritten. With 16 channels and row 3, record 4 goes to 3 and finally 15 to 14.
  for (int16_t i = static_cast<int16_t>(row + 1); i < count; ++i)
    copyRecordBytes(i, static_cast<int16_t>(i - 1));
  clearRecordBytes(static_cast<int16_t>(count - 1));
  loadEditImage();
}

// The Data Copy box over the table picture of buffer 12, shown through buffer 11.
static void drawCopyDialog(int16_t source, int16_t destination) {
  const int16_t b = COPY_DIALOG_BUFFER;
  const uint8_t a = roleAttr[WINDOWS];
  saveScreen(b);
  // Starting from the table picture each time removes the previous box with its old numbers, and
  // shows the rows that a copy has changed.
  copyScreen(b, COPY_BACK_BUFFER);
  drawBox(b, 40, 8, 25, 12, a);
  putTextAttr(b, 41, 9, a, "       Data Copy       ");
  putFrameLineAttr(b, 40, 10, a, 25, FRAME_DIVIDER);
  putTextAttr(b, 41, 11, a, "  No    ----> No [  ]  ");
  char number[8];
  std::snprintf(number, sizeof number, "%2d", source);
  putText(b, 45, 11, number);
  std::snprintf(number, sizeof number, "%2d", destination);
  // The blanks between the brackets are at index 18 of the text drawn from column 41, hence column
  // 59, where copyChannelDialog also places its input field.
  putText(b, 59, 11, number);
  drawShadow(b, 40, 8, 25, 5);
  showKeyHints(b, "Space,F2:Up  Enter:Input  Alt:Abort  Esc:Main", "Space,F2:Down");
  restoreScreen(b);
}

void copyChannelDialog() {
  saveScreen(COPY_BACK_BUFFER);
  const int16_t source = static_cast<int16_t>(channelTable.currentRow + 1);
  const int16_t count = channelCapacity();
  int16_t destination = source;
  int16_t accepted = source;
  for (;;) {
    drawCopyDialog(source, destination);
    char text[8] = {0};
    std::snprintf(text, sizeof text, "%2d", destination);
    spaceEndsField = 1;
    const int16_t n = editField(59, 11, roleAttr[WINDOWS], 2, FIELD_NUMBER, text);
    spaceEndsField = 0;
    // A confirmed exit unwinds every open box, whatever the field was doing.
    if (exitRequested || (n == -1 && (lastKey == KEY_ESC || lastKey == KEY_ALT))) {
      restoreScreen(COPY_BACK_BUFFER);
      return;
    }
    if (n == 0 && lastKey == KEY_F2) {
      destination = static_cast<int16_t>(destination >= count ? 1 : destination + 1);
      continue;
    }
    if (n == 0 && lastKey == KEY_SHIFT_F2) {
      destination = static_cast<int16_t>(destination <= 1 ? count : destination - 1);
      continue;
    }
    if (n >= 0) {
      // A typed number: 0 or one beyond the table brings the last accepted destination back.
      const int32_t typed = readTextInteger(text);
      if (typed <= 0 || typed > count) {
        beep(1);
        destination = accepted;
        continue;
      }
      destination = static_cast<int16_t>(typed);
    } else if (lastKey == KEY_ENTER && destination == accepted) {
      continue;  // Enter alone on the number already copied to: nothing to do
    }
    if (lastKey != KEY_ENTER) continue;
    accepted = destination;
    storeEditImage();
    copyRecordBytes(static_cast<int16_t>(source - 1), static_cast<int16_t>(destination - 1));
    loadEditImage();
    putChannelRows(COPY_BACK_BUFFER, 0);
  }
}

static HelpTopic helpTopicOfColumn() {
  switch (channelTable.currentColumn) {
    case COLUMN_RX:
    case COLUMN_TX:
      return HELP_FREQUENCY;
    case COLUMN_DECODE:
    case COLUMN_ENCODE:
      return HELP_SIGNAL_CODE;
    case COLUMN_BUSY:
      return HELP_BUSY_LOCKOUT;
    default:
      return HELP_BEAT_SHIFT;
  }
}

static bool isPageKey(int16_t key) {
  return key == KEY_UP || key == KEY_DOWN || key == KEY_PGUP || key == KEY_PGDN || key == KEY_HOME ||
         key == KEY_END;
}

void channelTableLoop() {
  stripExtension(dataFileName);
  appendExtension(dataFileName);
  // New data home the cursor; a model of fewer channels (a byte changed in the memory map) brings
  // it back to the last channel there is.
  const int16_t lastChannel = static_cast<int16_t>(channelCapacity() - 1);
  if (tableResetRequested || channelTable.currentRow > lastChannel) {
    saveScreen(TABLE_BUFFER);
    paintChannelNumber(TABLE_BUFFER, roleAttr[DISPLAY_BACK]);
    restoreScreen(TABLE_BUFFER);
    channelTable.windowRow = channelTable.currentRow = tableResetRequested ? 0 : lastChannel;
    tableResetRequested = 0;
  }
  drawChannelRows(TABLE_BUFFER, static_cast<int16_t>(channelTable.currentRow - channelTable.windowRow));
  saveScreen(TABLE_BUFFER);
  paintChannelNumber(TABLE_BUFFER, roleAttr[FEATURE_HIGHLIGHT]);
  drawHeaderLine(TABLE_BUFFER);
  restoreScreen(TABLE_BUFFER);
  drawCurrentRow(TABLE_BUFFER);

  for (;;) {
    saveScreen(TABLE_BUFFER);
    drawHeaderLine(TABLE_BUFFER);
    if (isPageKey(lastKey)) paintChannelNumber(TABLE_BUFFER, roleAttr[FEATURE_HIGHLIGHT]);
    restoreScreen(TABLE_BUFFER);

    screenMode = MODE_CHANNEL_TABLE;
    helpTopic = helpTopicOfColumn();
    switch (channelTable.currentColumn) {
      case COLUMN_RX:
      case COLUMN_TX:
        editFrequencyCell();
        drawCurrentRow(TABLE_BUFFER);
        break;
      case COLUMN_DECODE:
      case COLUMN_ENCODE:
        editSignalCell(static_cast<int16_t>(channelTable.currentColumn - COLUMN_DECODE));
        drawCurrentRow(TABLE_BUFFER);
        break;
      case COLUMN_BUSY:
        toggleBusyCell();
        break;
      default:
        toggleShiftCell();
        break;
    }

    channelTableMoveCursor();

    switch (lastKey) {
      case KEY_SHIFT_F10:
        deleteChannel(channelTable.currentRow);
        drawChannelRows(TABLE_BUFFER, static_cast<int16_t>(channelTable.currentRow - channelTable.windowRow));
        break;
      case KEY_SHIFT_F9:
        insertChannel(channelTable.currentRow);
        drawChannelRows(TABLE_BUFFER, static_cast<int16_t>(channelTable.currentRow - channelTable.windowRow));
        break;
      case KEY_SHIFT_F3:
        if (currentChannelUsed()) {
          helpTopic = HELP_DATA_COPY;
          copyChannelDialog();
        }
        break;
      case KEY_ALT:
        return;
      default:
        break;
    }
    if (exitRequested) return;
  }
}
