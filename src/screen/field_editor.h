// The one-line field editor: the program's only text input, used for frequencies, codes,
// numbers, file names and paths.
#pragma once
#include <cstdint>

// Field kinds of editField.
enum FieldKind : int16_t {
  FIELD_NUMBER = 0,
  FIELD_DECIMAL = 1,
  FIELD_FILE_NAME = 4,
  FIELD_PATH = 5,
  FIELD_SIGNAL_CODE = 6
};

extern uint8_t spaceEndsField;  // F2, Space and Shift+F2 end the field at once

// Edit text (maxLength + 1 bytes at least) at (column, row): -1 when the first key did not start
// editing, 0 for an immediate end, else the length (or the cursor position for F9 and F2 ends).
int16_t editField(int16_t column, int16_t row, uint8_t attribute, int16_t maxLength, int16_t kind,
                  char* text);
bool fieldAccepts(int16_t kind);  // lastChar may start or enter a field of this kind
