// What the user asks of the console beside its keys, and what the radio work under way is, which
// those requests must respect. The window's close button asks the program to end and its Print
// Screen key asks for the screen on the printer; the key reader of the program acts on both while
// it waits for a key (the exit question, the screen's print-out), as a PC runs Print Screen from
// its keyboard. A radio operation marks itself here, so that a close waits until the radio is
// whole again (a write finished, the test mode left with its leaving frames) instead of ending
// the program in the middle of it.
#pragma once
#include <cstdint>

// The radio work under way; RADIO_WORK_NONE also at every point where the radio is whole.
enum RadioWork : uint8_t {
  RADIO_WORK_NONE = 0,
  RADIO_WORK_READ = 1,
  RADIO_WORK_WRITE = 2,
  RADIO_WORK_CLEAR_EEPROM = 3,
  RADIO_WORK_TEST_MODE = 4,  // the test mode and the tuning under it
};

// Where a close of the console stands.
enum CloseRequest : uint8_t {
  CLOSE_NONE = 0,
  CLOSE_ASK = 1,         // the exit question is asked at the next wait for a key
  CLOSE_ASKING = 2,      // the exit question is shown
  CLOSE_AFTER_WORK = 3,  // the program ends once the radio work is done
  CLOSE_NOW = 4,         // the program ends as a confirmed exit ends it, at its next wait for a key
};

// What the console does with a close.
enum CloseOutcome : uint8_t {
  CLOSE_WAITS = 0,    // the program ends in its own time (above)
  CLOSE_AT_ONCE = 1,  // a close while one already waits: the console ends the program at once
};

extern CloseRequest closeRequest;

void setRadioWork(RadioWork work);  // a radio operation begins, or reaches a point where the radio is whole
RadioWork radioWork();
// The radio work ends on its own (a read, a write, Clear EEPROM); false for the test mode, which
// waits for the user and is left through its Esc path when a close waits for it.
bool radioWorkEndsByItself(RadioWork work);

CloseOutcome requestClose();  // the user closed the console (the window's close button)
// The words a close that waits for the radio work shows ("closing after the write"); "" otherwise.
const char* closeWaitText();

// Print Screen: true when it was taken (printed at the next wait for a key); false during radio
// work, which the print-out would stop for an unbounded time.
bool requestPrintScreen();
bool takePrintScreenRequest();  // true once for each request taken

void clearConsoleRequests();  // nothing asked, no radio work: a console newly installed
