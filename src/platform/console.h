// The console backend: where the video page is shown and where input comes from. Start-up
// installs the terminal backend (a real terminal) or the headless console (tests); the rest of
// the platform layer reaches the backend only through this table.
#pragma once
#include <cstdint>

struct ConsoleOps {
  void (*present)();    // show videoPage and videoCursor
  void (*pumpInput)();  // move input that has arrived into the key timeline
  void (*waitInput)(
      uint64_t untilMillis);  // block until input may have arrived or the clock reaches untilMillis
  void (*bell)();             // one audible beep
  void (*suspend)();          // give the terminal back (shell, SIGTSTP)
  void (*resume)();           // take it again and repaint
};

extern ConsoleOps consoleOps;  // the installed backend; a do-nothing backend until start-up chooses
// The backend sees a modifier key pressed and released on its own (a lone Alt, Shift held), as a PC
// keyboard does; false where the keyboard reaches the program only as a terminal's key sequences.
extern bool consoleReportsLoneModifiers;
// The data file the program works on, for a console that names it (the window's title); start-up
// points it at the program's own name, nullptr names none.
extern const char* consoleDocumentName;

// Wait once: until input may have arrived, the next timer tick, or the earliest deadline that a
// platform module asked for (a pending lone Esc, the blink phase), whichever comes first; a
// deadline to the microsecond alone may lie past the tick (requestWakeAtMicros). The timer hook is
// run afterwards for the ticks that passed. Never spins.
void platformIdle();
void requestWakeAt(uint64_t millis);  // ask the next platformIdle to return no later than millis
// The same to the microsecond on the clock of clockMicros: a backend that waits to the microsecond
// ends the wait then (idleDeadlineMicros), the others at the millisecond after. Unless another
// deadline comes sooner, the wait runs to it even past the next tick.
void requestWakeAtMicros(uint64_t micros);
// For a backend's wait to the microsecond: when it must end, its own deadline untilMillis or the
// microsecond asked for, whichever is sooner.
uint64_t idleDeadlineMicros(uint64_t untilMillis);
void setIdleWatchFd(int fd);  // an extra descriptor (the serial device) that ends the wait; -1 none
int idleWatchFd();            // the descriptor set with setIdleWatchFd, or -1

// What a wait saw of the watched descriptor, for the drain: a reader of the device need not read
// it when it is known to have nothing.
enum IdleWatchReport : int16_t {
  IDLE_WATCH_NONE = 0,    // no descriptor was watched
  IDLE_WATCH_UNTOLD = 1,  // watched, but the backend does not say what it saw: it may have input
  IDLE_WATCH_QUIET = 2,   // watched, and it had nothing
  IDLE_WATCH_READY = 3,   // watched, and it is readable (or hung up)
};
// A backend's wait tells what its poll saw of idleWatchFd(); one that does not leaves it untold.
void reportIdleWatch(bool readable);
// Run after every wait, with its context and what the wait saw of the watched descriptor: takes
// in what the line brought.
void setIdleDrain(void (*drain)(void* context, int16_t report), void* context);

// As platformIdle, for a wait on the keyboard: the headless console types the next scripted key
// only during such a wait, so keys never land in a buffer that a transfer flushes.
void platformIdleForKeys();
extern bool idleIsForKeys;  // true while platformIdleForKeys waits
