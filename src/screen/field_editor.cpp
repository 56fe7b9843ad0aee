// The one-line field editor: editField and its key groups over one FieldEdit record.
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

// One edit of a field: where it is, what it takes, its text and where the cursor stands.
struct FieldEdit {
  int16_t column;
  int16_t row;
  int16_t maxLength;
  int16_t kind;
  char* text;
  uint8_t resting;      // the caller's background with the highlight's background as foreground
  uint8_t editing;      // INPUT_DATA
  int16_t length;       // characters of text
  int16_t startLength;  // characters of text before the edit
  char undo[40];        // text before the edit, for Ctrl+F10
  int16_t pos;          // cursor position
  bool insert;          // insert mode
};

// How the first key starts an edit: not at all, with the text cleared, or on the old text.
static const int FIRST_KEY_IGNORED = 0;
static const int FIRST_KEY_CLEARS = 1;
static const int FIRST_KEY_EDITS = 2;

static int firstKeyStart(int16_t kind) {
  int start = fieldAccepts(kind) ? FIRST_KEY_CLEARS : FIRST_KEY_IGNORED;
  if (kind == FIELD_PATH && (start == FIRST_KEY_CLEARS || lastKey == KEY_RIGHT)) start = FIRST_KEY_EDITS;
  if (lastKey == KEY_INS || lastKey == KEY_DEL || lastKey == KEY_CTRL_F1) start = FIRST_KEY_EDITS;
  return start;
}

// Esc, Alt (not in a path), Ctrl+F10 (the old text back) and Enter end the edit with the length;
// F9 in a file name and the F2 key in a signal code end it with the cursor position. True when the
// key ended it, with the result in *result.
static bool endingKey(FieldEdit& f, int16_t* result) {
  if (lastKey == KEY_ALT && f.kind == FIELD_PATH) lastKey = KEY_NONE;
  if (lastKey == KEY_ESC || lastKey == KEY_ALT || lastKey == KEY_CTRL_F10 || lastKey == KEY_ENTER) {
    *result = f.length;
    if (lastKey == KEY_CTRL_F10) {
      std::memset(f.text, 0, static_cast<size_t>(f.maxLength));
      std::memcpy(f.text, f.undo, static_cast<size_t>(f.startLength));
      *result = f.startLength;
      f.length = f.startLength;
    }
    if (f.kind == FIELD_FILE_NAME || f.kind == FIELD_PATH)
      drawField(f.column, f.row, f.resting, f.text, f.length, true, f.maxLength);
    hideCursor();
    return true;
  }
  if ((lastKey == KEY_F9 && f.kind == FIELD_FILE_NAME) ||
      (lastKey == KEY_F2 && lastChar == 0 && f.kind == FIELD_SIGNAL_CODE)) {
    hideCursor();
    *result = f.pos;
    return true;
  }
  return false;
}

// Left, Right, Del, Backspace and Ins, the first that applies.
static void cursorAndDeletionKeys(FieldEdit& f) {
  if (lastKey == KEY_LEFT && f.pos > 0) {
    --f.pos;
    f.insert = false;
  } else if (lastKey == KEY_RIGHT && f.pos < f.length) {
    ++f.pos;
    f.insert = false;
  } else if (lastKey == KEY_DEL && f.pos < f.length) {
    removeAt(f.text, f.pos, f.maxLength);
    --f.length;
    blankCells(static_cast<int16_t>(f.column + f.length), f.row, f.resting, 1);
    f.insert = false;
  } else if (lastChar == CHAR_BACKSPACE && f.pos > 0) {
    removeAt(f.text, static_cast<int16_t>(f.pos - 1), f.maxLength);
    --f.pos;
    --f.length;
    blankCells(static_cast<int16_t>(f.column + f.length), f.row, f.resting, 1);
    f.insert = false;
  } else if (lastKey == KEY_INS) {
    f.insert = !f.insert;
  }
}

// In insert mode, a gap at the cursor for the key's character; false (one beep, insert mode off)
// when the text is full or the cursor is at its end, and the key is not entered.
static bool openGap(FieldEdit& f) {
  if (f.pos >= f.length || f.length >= f.maxLength) {
    beep(1);
    f.insert = false;
    blockCursor();
    return false;
  }
  for (int16_t i = static_cast<int16_t>(f.maxLength - 1); i > f.pos; --i) f.text[i] = f.text[i - 1];
  f.text[f.pos] = '\0';
  ++f.length;
  return true;
}

// The key's character, stored at the cursor where the field's kind takes it there.
static void enterCharacter(FieldEdit& f) {
  if (f.pos >= f.maxLength) return;
  const uint8_t c = lastChar;
  const bool codeIsDsg = f.text[0] == 'D';
  const int16_t kind = f.kind;
  if (isDigit(c)) {
    if (!(kind == FIELD_SIGNAL_CODE && codeIsDsg && (f.pos == 4 || c == '8' || c == '9')))
      f.text[f.pos++] = static_cast<char>(c);
  } else if (c == ' ') {
    if (kind == FIELD_NUMBER || kind == FIELD_DECIMAL || kind == FIELD_SIGNAL_CODE) f.text[f.pos++] = ' ';
  } else if (c == '.' && f.pos > 0) {
    if (kind == FIELD_DECIMAL || (kind == FIELD_SIGNAL_CODE && !codeIsDsg)) {
      f.text[f.pos++] = '.';
      for (int16_t i = f.pos; i < f.maxLength; ++i) f.text[i] = '\0';
      // The digits after the point are gone from the screen as well.
      blankCells(static_cast<int16_t>(f.column + f.pos), f.row, f.resting,
                 static_cast<int16_t>(f.length - f.pos));
      f.length = f.pos;
    }
  } else if (kind == FIELD_SIGNAL_CODE) {
    if (c == 'D' && f.pos == 0)
      f.text[f.pos++] = 'D';
    else if ((c == 'N' || c == 'I') && f.pos == 4 && codeIsDsg)
      f.text[f.pos++] = static_cast<char>(c);
  } else if ((kind == FIELD_FILE_NAME || kind == FIELD_PATH) && c != 0 && fieldAccepts(kind)) {
    f.text[f.pos++] = static_cast<char>(c);
  }
}

// After a key: an unfilled gap closed again, the text shown with the cursor, and the cursor's
// shape (insert mode ends when the text becomes full, with one beep).
static void showAfterKey(FieldEdit& f) {
  if (f.insert && f.text[f.pos] == '\0') {  // the gap was not filled: close it again
    for (int16_t i = f.pos; i < f.maxLength - 1; ++i) f.text[i] = f.text[i + 1];
    f.text[f.maxLength - 1] = '\0';
    --f.length;
  }
  if (f.pos > f.length) f.length = f.pos;

  drawField(f.column, f.row, f.editing, f.text, f.length, false, f.maxLength);
  setCursorPos(static_cast<int16_t>(f.column + f.pos), f.row);
  if (!f.insert) {
    blockCursor();
  } else if (f.length == f.maxLength) {
    f.insert = false;
    blockCursor();
    beep(1);
  } else {
    restoreCursorShape();
  }
}

int16_t editField(int16_t column, int16_t row, uint8_t attribute, int16_t maxLength, int16_t kind,
                  char* text) {
  if (maxLength >= 40) {
    maxLength = 39;
    text[39] = '\0';  // the field holds 39 characters: nothing of an older 40th may stay behind
  }
  if (maxLength < 1) return -1;
  FieldEdit f = {};
  f.column = column;
  f.row = row;
  f.maxLength = maxLength;
  f.kind = kind;
  f.text = text;
  f.resting = static_cast<uint8_t>((attribute & 0xF0) + ((roleAttr[FEATURE_HIGHLIGHT] >> 4) & 0x0F));
  f.editing = roleAttr[INPUT_DATA];
  f.length = f.startLength = textLength(text, maxLength);

  setCursorPos(column, row);
  drawField(column, row, f.resting, text, f.length, true, maxLength);
  setCursorPos(column, row);
  blockCursor();
  getKey();
  hideCursor();

  if (lastKey == KEY_F2 && (screenMode == MODE_TEST_MODE || screenMode == MODE_PROGRAM_MENU)) return 0;
  if (spaceEndsField && (lastKey == KEY_F2 || lastKey == KEY_SHIFT_F2)) return 0;
  const int start = firstKeyStart(kind);
  if (start == FIRST_KEY_IGNORED) return -1;

  std::memcpy(f.undo, text, static_cast<size_t>(f.length));
  if (start == FIRST_KEY_CLEARS) {
    std::memset(text, 0, static_cast<size_t>(maxLength));
    f.length = 0;
    drawField(column, row, f.resting, text, 0, true, maxLength);
  }
  drawField(column, row, f.editing, text, f.length, false, maxLength);
  setCursorPos(column, row);
  blockCursor();

  for (;;) {
    int16_t result = 0;
    if (endingKey(f, &result)) return result;
    cursorAndDeletionKeys(f);
    if (f.insert && !openGap(f)) {
      getKey();
      continue;  // this key is not entered
    }
    enterCharacter(f);
    showAfterKey(f);
    getKey();
  }
}
