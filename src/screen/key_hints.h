// The key-hint line on row 24: a normal text and a text shown while Shift is held, remembered so
// that a field editor can write them again.
#pragma once
#include <cstdint>

void showKeyHints(int16_t buffer, const char* hints, const char* shiftHints);  // row 24, texts remembered
void redrawKeyHints(int16_t buffer);  // row 24 again from the remembered texts
