// The PC speaker: its tone and gate, a switch-on ringing the console's bell.
#include "platform/speaker.h"

#include "platform/console.h"

bool speakerSilenced = false;
static uint16_t toneHertz = 1000;
static bool gateOn = false;

void speakerSetTone(uint16_t hertz) {
  toneHertz = hertz;
}

void speakerGate(bool on) {
  if (on && !gateOn && !speakerSilenced && toneHertz != 0) consoleOps.bell();
  gateOn = on;
}
