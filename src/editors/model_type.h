// The Model Type Setup dialog of the Model menu: choose the radio model and its band; a confirmed
// change re-initialises all data for the new model.
#pragma once
#include <cstdint>

extern int16_t modelField;           // selected field of the dialog: 0 Model Type, 1 Radio Band
extern uint8_t modelDialogBlock[8];  // the model block the open dialog shows; the data keep theirs until Ok

void drawModelDialog(int16_t buffer, int16_t field);  // the dialog over the screen shown, then shown
void modelTypeDialog();                               // the dialog; ends with Esc or Alt in lastKey
