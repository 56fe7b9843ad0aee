// The PC speaker: a tone generator that is switched on and off. On a terminal each switch-on
// rings the bell once; the headless console counts them.
#pragma once
#include <cstdint>

void speakerSetTone(uint16_t hertz);  // channel 2 of the interval timer
void speakerGate(bool on);            // speaker gate on (one terminal bell) or off
extern bool speakerSilenced;          // set by --quiet: no bell at all
