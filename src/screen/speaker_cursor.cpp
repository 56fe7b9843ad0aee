// Beeps and the tone on the speaker, and the text cursor's shape and position.
#include "screen/speaker_cursor.h"

#include "platform/pc_clock.h"
#include "platform/speaker.h"
#include "platform/video.h"

static uint8_t startupCursorStart = 6;
static uint8_t startupCursorEnd = 7;

void setToneFrequency(int16_t hertz) {
  if (hertz > 0) speakerSetTone(static_cast<uint16_t>(hertz));
}

void speakerOn() {
  speakerGate(true);
}
void speakerOff() {
  speakerGate(false);
}

void beep(int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    speakerOn();
    waitTick();
    waitTick();
    speakerOff();
    waitTick();
  }
}

void saveCursorShape() {
  biosGetCursorShape(&startupCursorStart, &startupCursorEnd);
}
void restoreCursorShape() {
  biosSetCursorShape(startupCursorStart, startupCursorEnd);
}
void blockCursor() {
  biosSetCursorShape(0, 7);
}
void hideCursor() {
  // With the start line after the end line no scan line is drawn, so the cursor vanishes.
  biosSetCursorShape(15, 0);
}
void setCursorPos(int16_t column, int16_t row) {
  biosSetCursorPos(column, row);
}
