// The Dec and Enc cells of the channel table: a code typed and stored, and the SG/DSG picker that
// F2 opens on them.
#include "editors/signal_cell.h"

#include <cstdio>
#include <cstring>

#include "core/radio_image.h"
#include "core/signal_code.h"
#include "editors/channel_table.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/field_editor.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

SignalPickerState signalPicker = {0, 0, 0, 0};

static const int16_t SIGNAL_FIELD_LENGTH = 5;
static const int16_t DECODE_CELL_COLUMN = 36;                         // the Dec cell; the Enc cell follows
static const int16_t CODE_CELL_SPACING = 7;                           // from the Dec cell to the Enc cell
static const int16_t PICKER_LAST_TOP = PICKER_ROWS - PICKER_VISIBLE;  // 73
static const int16_t PICKER_LEFT = 59;                                // the window's frame
static const int16_t PICKER_WIDTH = 19;
static const int16_t PICKER_TOP_ROW = 4;
static const int16_t PICKER_BOTTOM_ROW = 17;
static const int16_t LIST_LEFT = 60;  // the three cells of a line: columns 60, 66 and 72
static const int16_t LIST_RIGHT = 76;
static const int16_t LIST_FIRST_ROW = 7;
static const int16_t LIST_LAST_ROW = 16;
static const int16_t LINE_WIDTH = 17;

int16_t encodeSignalCode(int16_t record, int16_t side, char* text) {
  bool clamped = false;
  const int16_t result = storeSignalCode(record, side, text, &clamped);
  if (clamped) beep(1);
  return result;
}

// The stored code of the cell, five spaces when the side has no frequency, in the table's colour.
static void redrawCell(int16_t column, int16_t row, int16_t side) {
  char code[8] = {0};
  if (isRecordEmpty(channelTable.currentRow, side) == 0)
    formatSignalCode(channelTable.currentRow, side, code);
  char cell[8];
  std::snprintf(cell, sizeof cell, "%-5s", code);
  saveScreen(TABLE_BUFFER);
  putTextAttr(TABLE_BUFFER, column, row, roleAttr[DISPLAY_BACK], cell);
  restoreScreen(TABLE_BUFFER);
}

// After a decode code was stored: the encode side follows it as the Dec cell makes it.
static void followDecodeCode(int16_t r) {
  if (followDecodeCode(editImage, r)) beep(1);
}

static bool holdsInnerSpace(const char* text) {
  for (int16_t i = 1; i < SIGNAL_FIELD_LENGTH && text[i] != '\0'; ++i) {
    if (text[i] == ' ') return true;
  }
  return false;
}

// Enter in a code cell: the typed text (length n, -1 when nothing was typed).
static void enterSignalCode(int16_t side, char* text, int16_t n) {
  const int16_t r = channelTable.currentRow;
  if (n == -1) {
    ++channelTable.currentColumn;
    return;
  }
  if (isRecordEmpty(r, 0) != 0 || (side == 1 && isRecordEmpty(r, 1) != 0)) {
    if (n <= 0)
      ++channelTable.currentColumn;
    else
      reportOverTable(side == 0 ? 1 : 0, false);  // which 0 names the missing side: Rx or Tx
    return;
  }
  int16_t result;
  if (n == 0 || std::strcmp(text, "     ") == 0) {
    char off[1] = {'\0'};
    result = encodeSignalCode(r, side, off);
  } else if (holdsInnerSpace(text)) {
    reportOverTable(1, true);
    return;
  } else {
    result = encodeSignalCode(r, side, text);
  }
  // A text that is no code stores nothing, and so changes nothing on the encode side either.
  if (result == 0 && side == 0) followDecodeCode(r);
  ++channelTable.currentColumn;
}

// F2 in a code cell of a channel that has the side's frequency: the picker, then its choice.
static void pickIntoCell(int16_t side, char* text) {
  const int16_t r = channelTable.currentRow;
  pickSignalCode(text);
  const int16_t endKey = lastKey;
  if (std::strcmp(text, " Off ") == 0) text[0] = '\0';
  // A blank SG cell is not a number: it stores nothing.
  if (encodeSignalCode(r, side, text) == 0 && side == 0) followDecodeCode(r);
  if (endKey == KEY_ENTER) ++channelTable.currentColumn;
  lastKey = endKey == KEY_ALT ? KEY_ESC : endKey;  // Alt leaves the picker, not the table
}

void editSignalCell(int16_t side) {
  const int16_t column = static_cast<int16_t>(CODE_CELL_SPACING * side + DECODE_CELL_COLUMN);
  const int16_t row = static_cast<int16_t>(TABLE_FIRST_ROW + channelTable.windowRow);
  char text[8] = {0};
  formatSignalCode(channelTable.currentRow, side, text);
  const int16_t n =
      editField(column, row, roleAttr[DISPLAY_BACK], SIGNAL_FIELD_LENGTH, FIELD_SIGNAL_CODE, text);
  if (lastKey == KEY_ESC || lastKey == KEY_ALT) {
    redrawCell(column, row, side);
    return;
  }
  if (lastKey == KEY_ENTER) {
    enterSignalCode(side, text, n);
    return;
  }
  if (lastKey == KEY_F2 && lastChar == 0 && isRecordEmpty(channelTable.currentRow, 0) == 0 &&
      (side == 0 || isRecordEmpty(channelTable.currentRow, 1) == 0)) {
    pickIntoCell(side, text);
  }
}

// One line of the picker: list row k as its three cells joined by the column borders.
static void formatPickerLine(int16_t k, char* out) {
  std::snprintf(out, LINE_WIDTH + 1, "%s\xB3%s\xB3%s", signalCodeList[k][0], signalCodeList[k][1],
                signalCodeList[k][2]);
}

static void putPickerLines(int16_t b) {
  char line[LINE_WIDTH + 1];
  for (int16_t i = 0; i < PICKER_VISIBLE; ++i) {
    formatPickerLine(static_cast<int16_t>(signalPicker.pickerTop + i), line);
    putTextWidth(b, LIST_LEFT, static_cast<int16_t>(LIST_FIRST_ROW + i), LINE_WIDTH, line);
  }
}

static void drawPickerWindow() {
  const int16_t b = SIGNAL_PICKER_WINDOW_BUFFER;
  const uint8_t a = roleAttr[WINDOWS];
  saveScreen(b);
  drawBox(b, PICKER_LEFT, PICKER_TOP_ROW, PICKER_WIDTH, PICKER_BOTTOM_ROW, a);
  putText(b, LIST_LEFT, 5, "      SG/DSG     ");
  putText(b, PICKER_LEFT, 6, "\xC7\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xB6");
  for (int16_t r = LIST_FIRST_ROW; r <= LIST_LAST_ROW; ++r)
    putText(b, LIST_LEFT, r, "     \xB3     \xB3     ");
  putText(b, PICKER_LEFT, PICKER_BOTTOM_ROW,
          "\xC8\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBC");
  drawShadow(b, PICKER_LEFT, PICKER_TOP_ROW, PICKER_WIDTH, PICKER_BOTTOM_ROW - PICKER_TOP_ROW + 1);
  showKeyHints(b, "Arrows,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main", "Space,F2:Move");
  putPickerLines(b);
  restoreScreen(b);
}

// Bring the window up to date after a move from the top `drawnTop`: one line scrolled in when
// the list moved by one, every line otherwise; then the cursor cell highlighted. The whole list
// area gets the window colour first, so no highlight is carried along by a scroll.
static void drawPickerList(int16_t drawnTop) {
  const SignalPickerState& p = signalPicker;
  const int16_t b = SIGNAL_PICKER_WINDOW_BUFFER;
  char line[LINE_WIDTH + 1];
  saveScreen(b);
  if (p.pickerTop == drawnTop + 1 && p.pickerRow != 0) {
    formatPickerLine(static_cast<int16_t>(p.pickerTop + PICKER_VISIBLE - 1), line);
    scrollUpPut(b, LIST_LEFT, LIST_FIRST_ROW, LIST_RIGHT, LIST_LAST_ROW, line);
  } else if (p.pickerTop == drawnTop - 1 && p.pickerRow == 0) {
    formatPickerLine(p.pickerTop, line);
    scrollDownPut(b, LIST_LEFT, LIST_FIRST_ROW, LIST_RIGHT, LIST_LAST_ROW, line);
  } else if (p.pickerTop != drawnTop) {
    putPickerLines(b);
  }
  for (int16_t r = LIST_FIRST_ROW; r <= LIST_LAST_ROW; ++r)
    setAttrRun(b, LIST_LEFT, r, roleAttr[WINDOWS], LINE_WIDTH);
  setAttrRun(b, static_cast<int16_t>((10 + p.pickerColumn) * 6),
             static_cast<int16_t>(LIST_FIRST_ROW + p.pickerRow), roleAttr[FEATURE_HIGHLIGHT],
             SIGNAL_FIELD_LENGTH);
  redrawKeyHints(b);
  restoreScreen(b);
}

static int16_t clampTop(int16_t top) {
  if (top < 0) return 0;
  if (top > PICKER_LAST_TOP) return PICKER_LAST_TOP;
  return top;
}

void pickSignalCode(char* text) {
  SignalPickerState& p = signalPicker;
  p.pickerColumn = p.pickerRow = p.pickerTop = p.pickerSelected = 0;
  int16_t drawnTop = 0;
  saveScreen(SIGNAL_PICKER_BACK_BUFFER);
  drawPickerWindow();
  for (;;) {
    drawPickerList(drawnTop);
    drawnTop = p.pickerTop;
    getKey();
    switch (lastKey) {
      case KEY_UP:
      case KEY_SHIFT_F2:
        if (p.pickerRow > 0)
          --p.pickerRow;
        else
          p.pickerTop = clampTop(static_cast<int16_t>(p.pickerTop - 1));
        break;
      case KEY_DOWN:
      case KEY_F2:
        if (p.pickerRow < PICKER_VISIBLE - 1)
          ++p.pickerRow;
        else
          p.pickerTop = clampTop(static_cast<int16_t>(p.pickerTop + 1));
        break;
      case KEY_LEFT:
        p.pickerColumn = static_cast<int16_t>((p.pickerColumn + PICKER_COLUMNS - 1) % PICKER_COLUMNS);
        break;
      case KEY_RIGHT:
        p.pickerColumn = static_cast<int16_t>((p.pickerColumn + 1) % PICKER_COLUMNS);
        break;
      case KEY_PGUP:
      case KEY_F8:
        p.pickerTop = clampTop(static_cast<int16_t>(p.pickerTop - PICKER_VISIBLE));
        p.pickerRow = 0;
        break;
      case KEY_PGDN:
      case KEY_F7:
        p.pickerTop = clampTop(static_cast<int16_t>(p.pickerTop + PICKER_VISIBLE));
        p.pickerRow = 0;
        break;
      case KEY_HOME:
        p.pickerTop = p.pickerRow = 0;
        break;
      case KEY_END:
        p.pickerTop = PICKER_LAST_TOP;
        p.pickerRow = PICKER_VISIBLE - 1;
        break;
      case KEY_ENTER:
        std::memcpy(text, signalCodeList[p.pickerSelected][p.pickerColumn], SIGNAL_FIELD_LENGTH);
        text[SIGNAL_FIELD_LENGTH] = '\0';
        restoreScreen(SIGNAL_PICKER_BACK_BUFFER);
        return;
      case KEY_ESC:
      case KEY_ALT:
        restoreScreen(SIGNAL_PICKER_BACK_BUFFER);
        return;
      default:
        break;
    }
    p.pickerSelected = static_cast<int16_t>(p.pickerTop + p.pickerRow);
  }
}
