// The Key Assignment and Optional Feature dialogs of the Edit menu: the monitor key function, the
// time-out timer, the squelch level, beep tone, battery save and the Wide/Narrow setting. Both
// change editImage directly; there is no undo.
#pragma once
#include <cstdint>

extern int16_t
    optionField;  // selected Optional Feature field: 0 TOT, 1 squelch, 2 beep, 3 battery, 4 Wide/Narrow

void drawKeyAssignmentDialog(int16_t buffer);                   // the Key Assignment box, then shown
void drawOptionalFeatureDialog(int16_t buffer, int16_t field);  // the Optional Feature box, then shown
void keyAssignmentDialog();    // the Key Assignment dialog; ends with Esc or Alt in lastKey
void optionalFeatureDialog();  // the Optional Feature dialog; ends with Esc or Alt in lastKey
// The value typed into the TOT (0) or squelch (1) field: TOT in seconds (above 300 beeps and
// stores 300 s), squelch stepped on Space/F2 or Shift+Space/Shift+F2 in lastKey, else as typed.
void storeOptionField(int16_t field, const char* text);
