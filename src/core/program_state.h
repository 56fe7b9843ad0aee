// The program-wide state shared with every layer: the exit flag, the hidden service items, the
// timer tick count, the disk critical-error code, the channel table's reset request and the
// number texts of the transfer progress.
#pragma once
#include <cstdint>

extern uint8_t exitRequested;        // the user confirmed "Return to Dos !"
extern uint8_t memoryMapEnabled;     // the first argument was exactly "tolvik"
extern volatile uint16_t tickCount;  // +1 per timer tick, wraps; the radio link resets it to time out
extern uint8_t criticalError;        // 0 none; 1 write-protected; 2 drive not ready; 3 any other disk error
extern uint8_t tableResetRequested;  // the data were replaced: the channel table homes its cursor
extern char numberText[129][4];      // entry i is i formatted "%3d" (the transfer progress figures)

void fillNumberTexts();  // numberText 0..128 (start-up)
