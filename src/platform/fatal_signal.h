// Fatal signals: SIGHUP (the terminal window closed), SIGTERM, SIGINT and SIGQUIT end the program,
// but first it gives back what it holds outside itself and writes what a normal exit writes.
//  - In the handler, at once, the release steps that modules set while they hold something, in
//    the order of FatalRelease: a transmitting radio's key release, the serial trace's last run,
//    the serial device's original settings and exclusive flag, the terminal's modes and screen. Each step
//    must be async-signal-safe; a step set runs once (it is cleared as it runs).
//  - SIGQUIT then ends the program at once, by its default action.
//  - SIGHUP, SIGTERM and SIGINT are noted: the next wait of the program (platformIdle, which the
//    signal interrupts) runs the release steps set since then, then the exit step (the settings file, with
//    nothing shown and nothing waited for), and ends the program by the same signal.
//  - A second fatal signal while the first is dealt with ends the program at once (a second
//    hang-up excepted: a terminal that goes away may report it twice).
//
// The stop signal, SIGTSTP (a job-control shell, kill, a supervisor), stops the program as its
// default action does, after the console's stop step has given the terminal back; SIGCONT runs the
// console's continue step. What a stopped program must not leave behind decides when it stops:
//  - Radio work that a stop would leave half done (a read, a write, the EEPROM erase) holds the
//    stop (holdStopSignal, releaseStopSignal): it comes when the work has ended.
//  - While the radio's release step is set (a radio that may transmit), the stop comes at the next
//    wait for a key, where no frame is half sent: the release step runs first (the radio gets its
//    key release or key reset, and the step is used up), and once the program continues, the
//    radio's stop notice (setRadioStopNotice) lets the screens show a radio that transmits no more.
//  - Otherwise the program stops at once, in the handler.
//  A SIGCONT that comes while a stop waits cancels it, as it cancels a pending stop of the kernel.
#pragma once
#include <signal.h>

// The release steps, in the order they run.
enum FatalRelease : int {
  FATAL_RELEASE_RADIO = 0,     // a radio that is transmitting: its key release frame, sent once
  FATAL_RELEASE_TRACE = 1,     // the serial trace: the run of bytes it holds written, the end noted
  FATAL_RELEASE_DEVICE = 2,    // the serial device: original settings back, our exclusive flag cleared
  FATAL_RELEASE_TERMINAL = 3,  // the terminal: kitty flags popped, main screen, original modes
  FATAL_RELEASE_COUNT = 4,
};

void installFatalSignalHandlers();  // the fatal signals, SIGTSTP and SIGCONT; once, later calls do nothing
// Adds the signals whose handlers run one at a time (the fatal ones, and the terminal's stop,
// continue and resize) to a handler's mask.
void maskProgramSignals(sigset_t* mask);
void setFatalRelease(FatalRelease step, void (*release)());  // set while held; nullptr when given back
void setFatalExitStep(void (*step)());  // run from the normal flow before the end; nullptr none
int fatalSignalPending();               // the fatal signal noted and not yet acted on; 0 none
void serviceFatalSignal();              // when one is noted: release steps, exit step, end by it (no return)

// The console's parts of a stop, both async-signal-safe: stop gives the terminal back before the
// program stops, resume runs when SIGCONT comes. nullptr none.
void setConsoleStopSteps(void (*stop)(), void (*resume)());
// Run in the normal flow after the program continued from a stop that ran the radio's release
// step; nullptr none.
void setRadioStopNotice(void (*notice)());
void holdStopSignal();     // radio work begins that a stop must not interrupt; nests
void releaseStopSignal();  // it has ended: a stop that waited for it comes now (when it may)
// A stop that waited comes now when nothing holds it and, while the radio's release step is set,
// betweenFrames (the program waits for a key). Called by the program's waits.
void serviceStopSignal(bool betweenFrames);
bool stopSignalPending();  // a SIGTSTP came and waits
