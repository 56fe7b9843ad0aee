// The speaker (beeps and the tone) and the text cursor.
#pragma once
#include <cstdint>

void beep(int16_t count);  // count beeps of two ticks with a tick between
void setToneFrequency(int16_t hertz);
void speakerOn();   // speaker gate on
void speakerOff();  // speaker gate off

void saveCursorShape();     // remember the shape found at start-up
void restoreCursorShape();  // give it back
void blockCursor();
void hideCursor();
void setCursorPos(int16_t column, int16_t row);
