// The program-wide state of start-up, the main loop and shutdown, shared with every layer: the
// exit flag, the hidden service items, the timer tick count and the disk critical-error code.
#pragma once
#include <cstdint>

extern uint8_t exitRequested;        // the user confirmed "Return to Dos !"
extern uint8_t memoryMapEnabled;     // the first argument was exactly "tolvik"
extern volatile uint16_t tickCount;  // +1 per timer tick, wraps; the radio link resets it to time out
extern uint8_t criticalError;        // 0 none; 1 write-protected; 2 drive not ready; 3 any other disk error
extern char numberText[129][4];      // entry i is i formatted "%3d" (the transfer progress figures)
extern uint8_t
    tableResetRequested;  // the data were replaced: the channel table homes its cursor (defined there)

int16_t recordCriticalError(uint16_t info,
                            uint16_t code);  // the critical-error routine: keeps the first code
int16_t setCriticalErrorHook(int16_t mode, int16_t (*routine)(uint16_t, uint16_t));  // 1 install, 0 remove
void installCriticalErrorHandler();
void removeCriticalErrorHandler();
void installTimerTick();
void removeTimerTick();
