/*
 * Edits one line of text in place, storing accepted keys straight into the caller's buffer.
 * editField shows the field, waits for a first key and asks fieldAccepts, which looks at the
 * shared lastChar, whether editing starts. That same key is then handled by the first pass of the
 * loop. Each pass deals with one key: end, move or delete, open a gap when inserting, enter the
 * character, redraw, read the next.
 */
#include "screen/field_editor.h"

#include <cstring>

#include "screen/buffer_numbers.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

// Tested only after the first key; once editing has begun it has no effect. Space counts because
// getKey reports it as KEY_F2 or KEY_SHIFT_F2.
uint8_t spaceEndsField = 0;

static bool isDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}
static bool isLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// During editing the loop asks this only for file names and paths and has its own rules for the
// rest, so '0' cannot start a signal code but can follow inside one.
bool fieldAccepts(int16_t kind) {
  uint8_t c = lastChar;
  switch (kind) {
    case FIELD_NUMBER:
      return isDigit(c) || c == '.' || c == ' ';
    case FIELD_DECIMAL:
      return isDigit(c) || c == ' ';
    case FIELD_FILE_NAME:
      return isLetter(c) || isDigit(c) || (c != 0 && std::strchr("!#$%&'()-^_{}~@", c) != nullptr);
    case FIELD_PATH:
      return c >= 0x20 && c <= 0x7E;
    case FIELD_SIGNAL_CODE:
      return (c >= '1' && c <= '9') || c == 'D' || c == ' ';
    default:
      return false;
  }
}

// Draws the first `count` characters of the field's text, after maxLength blanks when asked.
static void drawField(int16_t column, int16_t row, uint8_t attribute, const char* text, int16_t count,
                      bool blanksFirst, int16_t maxLength) {
  // The field is built in a copy of the screen and put back whole. The hints are redrawn too:
  // getKey returns when Shift goes down or up, and this makes row 24 follow it during editing.
  saveScreen(FIELD_BUFFER);
  if (blanksFirst) {
    char blanks[41];
    std::memset(blanks, ' ', static_cast<size_t>(maxLength));
    blanks[maxLength] = '\0';
    putTextAttr(FIELD_BUFFER, column, row, attribute, blanks);
  }
  char shown[41];
  std::memcpy(shown, text, static_cast<size_t>(count));
  shown[count] = '\0';
  putTextAttr(FIELD_BUFFER, column, row, attribute, shown);
  redrawKeyHints(FIELD_BUFFER);
  restoreScreen(FIELD_BUFFER);
}

static void blankCells(int16_t column, int16_t row, uint8_t attribute, int16_t count) {
  if (count <= 0) return;
  char blanks[41];
  std::memset(blanks, ' ', static_cast<size_t>(count));
  blanks[count] = '\0';
  saveScreen(FIELD_BUFFER);
  putTextAttr(FIELD_BUFFER, column, row, attribute, blanks);
  restoreScreen(FIELD_BUFFER);
}

// Removes the character at `at`; the rest of the field moves left and the last place is NUL.
static void removeAt(char* text, int16_t at, int16_t maxLength) {
  for (int16_t i = at; i < maxLength - 1; ++i) text[i] = text[i + 1];
  text[maxLength - 1] = '\0';
}

static int16_t textLength(const char* text, int16_t maxLength) {
  int16_t n = 0;
  while (n < maxLength && text[n] != '\0') ++n;
  return n;
}

int16_t editField(int16_t column, int16_t row, uint8_t attribute, int16_t maxLength, int16_t kind,
                  char* text) {
  if (maxLength >= 40) {
    maxLength = 39;
    text[39] = '\0';  // the field holds 39 characters: nothing of an older 40th may stay behind
  }
  if (maxLength < 1) return -1;
  // Keeps the background of attribute and takes the highlight's background colour as text colour:
  // attribute 0x17 with highlight 0x4E gives 0x10 + 0x04 = 0x14.
  const uint8_t resting =
      static_cast<uint8_t>((attribute & 0xF0) + ((roleAttr[FEATURE_HIGHLIGHT] >> 4) & 0x0F));
  const uint8_t editing = roleAttr[INPUT_DATA];
  int16_t length = textLength(text, maxLength);
  const int16_t startLength = length;

  setCursorPos(column, row);
  drawField(column, row, resting, text, length, true, maxLength);
  setCursorPos(column, row);
  blockCursor();
  getKey();
  hideCursor();

  if (lastKey == KEY_F2 && (screenMode == MODE_TEST_MODE || screenMode == MODE_PROGRAM_MENU)) return 0;
  if (spaceEndsField && (lastKey == KEY_F2 || lastKey == KEY_SHIFT_F2)) return 0;

  // start is 0 for no editing, 1 to replace the old text and 2 to keep it. A path keeps its text
  // even when a character comes first, and that character then overwrites the first place.
  int start = fieldAccepts(kind) ? 1 : 0;
  if (kind == FIELD_PATH && (start == 1 || lastKey == KEY_RIGHT)) start = 2;
  if (lastKey == KEY_INS || lastKey == KEY_DEL || lastKey == KEY_CTRL_F1) start = 2;
  if (start == 0) return -1;

  char undo[40];
  std::memset(undo, 0, sizeof undo);
  std::memcpy(undo, text, static_cast<size_t>(length));
  if (start == 1) {
    std::memset(text, 0, static_cast<size_t>(maxLength));
    length = 0;
    drawField(column, row, resting, text, 0, true, maxLength);
  }
  drawField(column, row, editing, text, length, false, maxLength);
  setCursorPos(column, row);
  blockCursor();

  int16_t pos = 0;
  bool insert = false;
  for (;;) {
    // Keys that end editing.
    if (lastKey == KEY_ALT && kind == FIELD_PATH) lastKey = KEY_NONE;
    if (lastKey == KEY_ESC || lastKey == KEY_ALT || lastKey == KEY_CTRL_F10 || lastKey == KEY_ENTER) {
      // Esc and Alt keep what was typed so far, just as Enter does; only Ctrl+F10 brings back the
      // text found at the start. lastKey still tells which key ended the field.
      int16_t result = length;
      if (lastKey == KEY_CTRL_F10) {
        std::memset(text, 0, static_cast<size_t>(maxLength));
        std::memcpy(text, undo, static_cast<size_t>(startLength));
        result = startLength;
        length = startLength;
      }
      if (kind == FIELD_FILE_NAME || kind == FIELD_PATH)
        drawField(column, row, resting, text, length, true, maxLength);
      hideCursor();
      return result;
    }
    // Space also has the code KEY_F2, so lastChar must be 0 for F2 itself to end a signal code.
    if ((lastKey == KEY_F9 && kind == FIELD_FILE_NAME) ||
        (lastKey == KEY_F2 && lastChar == 0 && kind == FIELD_SIGNAL_CODE)) {
      hideCursor();
      return pos;
    }

    // Cursor and deletion keys.
    if (lastKey == KEY_LEFT && pos > 0) {
      --pos;
      insert = false;
    } else if (lastKey == KEY_RIGHT && pos < length) {
      ++pos;
      insert = false;
    } else if (lastKey == KEY_DEL && pos < length) {
      removeAt(text, pos, maxLength);
      --length;
      // length is already reduced, so this is the cell of the former last character, which the
      // shorter redraw below would leave standing.
      blankCells(static_cast<int16_t>(column + length), row, resting, 1);
      insert = false;
    } else if (lastChar == CHAR_BACKSPACE && pos > 0) {
      removeAt(text, static_cast<int16_t>(pos - 1), maxLength);
      --pos;
      --length;
      blankCells(static_cast<int16_t>(column + length), row, resting, 1);
      insert = false;
    } else if (lastKey == KEY_INS) {
      insert = !insert;
    }

    if (insert) {
      if (pos >= length || length >= maxLength) {
        beep(1);
        insert = false;
        blockCursor();
        getKey();
        continue;  // this key is not entered
      }
      // Opens a gap for the character entry below to fill: with "1234", pos 1 and the key '9', the
      // text becomes "1", NUL, "234" and then "19234".
      for (int16_t i = static_cast<int16_t>(maxLength - 1); i > pos; --i) text[i] = text[i - 1];
      text[pos] = '\0';
      ++length;
    }

    // Character entry.
    if (pos < maxLength) {
      uint8_t c = lastChar;
      bool codeIsDsg = text[0] == 'D';
      if (isDigit(c)) {
        // A code that starts with D takes only the digits 0 to 7, and place 4 is kept for N or I,
        // as in D023N.
        if (!(kind == FIELD_SIGNAL_CODE && codeIsDsg && (pos == 4 || c == '8' || c == '9')))
          text[pos++] = static_cast<char>(c);
      } else if (c == ' ') {
        if (kind == FIELD_NUMBER || kind == FIELD_DECIMAL || kind == FIELD_SIGNAL_CODE) text[pos++] = ' ';
      } else if (c == '.' && pos > 0) {
        if (kind == FIELD_DECIMAL || (kind == FIELD_SIGNAL_CODE && !codeIsDsg)) {
          // A point cuts off whatever followed: overwriting at pos 2 of "146.520" leaves "14." and
          // blanks four cells.
          text[pos++] = '.';
          for (int16_t i = pos; i < maxLength; ++i) text[i] = '\0';
          // The digits after the point are gone from the screen as well.
          blankCells(static_cast<int16_t>(column + pos), row, resting, static_cast<int16_t>(length - pos));
          length = pos;
        }
      } else if (kind == FIELD_SIGNAL_CODE) {
        if (c == 'D' && pos == 0)
          text[pos++] = 'D';
        else if ((c == 'N' || c == 'I') && pos == 4 && codeIsDsg)
          text[pos++] = static_cast<char>(c);
      } else if ((kind == FIELD_FILE_NAME || kind == FIELD_PATH) && c != 0 && fieldAccepts(kind)) {
        text[pos++] = static_cast<char>(c);
      }
    }

    if (insert && text[pos] == '\0') {  // the gap was not filled: close it again
      for (int16_t i = pos; i < maxLength - 1; ++i) text[i] = text[i + 1];
      text[maxLength - 1] = '\0';
      --length;
    }
    // Typing at the end moves pos past length, which is how the text grows. After a '.' in insert
    // mode the step above also takes one from length, and this puts it back.
    if (pos > length) length = pos;

    drawField(column, row, editing, text, length, false, maxLength);
    setCursorPos(static_cast<int16_t>(column + pos), row);
    if (!insert) {
      blockCursor();
    } else if (length == maxLength) {
      insert = false;
      blockCursor();
      beep(1);
    } else {
      restoreCursorShape();
    }
    getKey();
  }
}
