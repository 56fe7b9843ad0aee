// The SG/DSG code cells of the channel table (Dec and Enc), the code entry with its tone clamp,
// and the SG/DSG picker window that F2 opens on those cells.
#pragma once
#include <cstdint>

// Where the picker's cursor stands; reset each time the picker opens.
struct SignalPickerState {
  int16_t pickerColumn;    // 0 SG, 1 DSG normal, 2 DSG inverted
  int16_t pickerRow;       // cursor row inside the window, 0..9
  int16_t pickerTop;       // list row shown in the window's first line, 0..73
  int16_t pickerSelected;  // pickerTop + pickerRow
};

extern SignalPickerState signalPicker;

// Store a code text into the decode (side 0) or encode (1) code of a record of editImage; one beep
// when a tone outside 67.0..250.3 Hz was replaced by the limit. 0 stored (or off); -1 neither a
// number nor a 'D' code; -2 a DSG digit outside 0..7; -3 a DSG suffix other than 'N' or 'I'.
int16_t encodeSignalCode(int16_t record, int16_t side, char* text);
// Edit the Dec (side 0) or Enc (side 1) cell of the channel under the cursor.
void editSignalCell(int16_t side);
// Run the picker; Enter copies the chosen 5-character cell into text (>= 6 bytes), Esc and Alt
// leave it unchanged. The key that ended it stays in lastKey.
void pickSignalCode(char* text);
