// Fatal signals: the handler gives back at once what must not outlive the program, and the
// normal flow, at its next wait, writes what a normal exit writes and ends the program.
//
// Writing files is no work for a signal handler (it is not async-signal-safe: buffers, memory,
// locks the interrupted code may hold), so the handler only runs the release steps, whose calls
// are async-signal-safe (tcsetattr, ioctl, write), and notes the signal. Every wait of the
// program goes through platformIdle; the signal ends its poll at once, and platformIdle then
// comes here.
//
// The stop signal is taken here too, so that a radio that may transmit is released before the
// program stops and radio work that must not stop half way holds the stop; the console only adds
// its steps.
#include "platform/fatal_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>

static_assert(std::atomic<void (*)()>::is_always_lock_free, "a release step is read inside the handler");

static std::atomic<void (*)()> releaseSteps[FATAL_RELEASE_COUNT];
static void (*exitStep)() = nullptr;
static volatile sig_atomic_t pendingSignal = 0;
static bool installed = false;

static const int FATAL_SIGNALS[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// The stop signal's state.
static volatile sig_atomic_t stopHolds = 0;    // radio work under way that a stop must not interrupt
static volatile sig_atomic_t stopPending = 0;  // a SIGTSTP came and waits for its moment
static volatile sig_atomic_t stopping = 0;     // the program is on its way to a stop (or stopped)
static std::atomic<void (*)()> consoleStop{nullptr};
static std::atomic<void (*)()> consoleResume{nullptr};
static void (*radioStopNotice)() = nullptr;

// Each step set runs once: it is taken out of its place as it runs. One set again afterwards
// (a device opened between the handler and the next wait) runs when the program ends.
static void runReleaseSteps() {
  for (auto& step : releaseSteps) {
    void (*release)() = step.exchange(nullptr);
    if (release != nullptr) release();
  }
}

// The end by the signal's own default action, so the parent sees how the program ended.
[[noreturn]] static void endBySignal(int sig) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  _exit(128 + sig);
}

static void onFatalSignal(int sig) {
  int savedErrno = errno;
  runReleaseSteps();
  // A hang-up may come twice (the kernel's, and the one raised when the terminal is found gone);
  // any other second signal ends the program at once.
  const bool repeatedHangUp = sig == SIGHUP && pendingSignal == SIGHUP;
  if (sig == SIGQUIT || (pendingSignal != 0 && !repeatedHangUp)) endBySignal(sig);
  pendingSignal = sig;
  errno = savedErrno;
}

static bool radioMayTransmit() {
  return releaseSteps[FATAL_RELEASE_RADIO].load() != nullptr;
}

// The stop itself: the radio's release step (when set), the console's stop step, then SIGSTOP;
// back here once SIGCONT has come. True when the radio's step ran. Async-signal-safe.
static bool stopNow() {
  stopping = 1;
  stopPending = 0;
  void (*release)() = releaseSteps[FATAL_RELEASE_RADIO].exchange(nullptr);
  if (release != nullptr) release();
  void (*stop)() = consoleStop.load();
  if (stop != nullptr) stop();
  raise(SIGSTOP);
  stopping = 0;
  return release != nullptr;
}

// In the normal flow: the stop, and the radio's notice once the program continues.
static void stopAndNotice() {
  if (stopNow() && radioStopNotice != nullptr) radioStopNotice();
}

static void onStopSignal(int) {
  int savedErrno = errno;
  if (!stopping) {
    // A frame may be half sent, or radio work under way: the normal flow stops when it may.
    if (stopHolds > 0 || radioMayTransmit())
      stopPending = 1;
    else
      stopNow();
  }
  errno = savedErrno;
}

static void onContinueSignal(int) {
  int savedErrno = errno;
  stopPending = 0;
  void (*resume)() = consoleResume.load();
  if (resume != nullptr) resume();
  errno = savedErrno;
}

void maskProgramSignals(sigset_t* mask) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(mask, sig);
}

void installFatalSignalHandlers() {
  if (installed) return;
  installed = true;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  maskProgramSignals(&action.sa_mask);  // the terminal's stop, continue and resize handlers wait as well
  action.sa_flags = SA_RESTART;
  action.sa_handler = onFatalSignal;
  for (int sig : FATAL_SIGNALS) sigaction(sig, &action, nullptr);
  action.sa_handler = onStopSignal;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = onContinueSignal;
  sigaction(SIGCONT, &action, nullptr);
}

void setFatalRelease(FatalRelease step, void (*release)()) {
  if (step >= 0 && step < FATAL_RELEASE_COUNT) releaseSteps[step].store(release);
}

void setFatalExitStep(void (*step)()) {
  exitStep = step;
}

int fatalSignalPending() {
  return pendingSignal;
}

void serviceFatalSignal() {
  static bool servicing = false;
  const int sig = pendingSignal;
  if (sig == 0) return;
  if (servicing) endBySignal(sig);  // the exit step waited: nothing is left to wait for
  servicing = true;
  runReleaseSteps();  // those set again since the handler ran
  if (exitStep != nullptr) exitStep();
  endBySignal(sig);
}

void setConsoleStopSteps(void (*stop)(), void (*resume)()) {
  consoleStop.store(stop);
  consoleResume.store(resume);
}

void setRadioStopNotice(void (*notice)()) {
  radioStopNotice = notice;
}

void holdStopSignal() {
  stopHolds = stopHolds + 1;
}

void releaseStopSignal() {
  if (stopHolds > 0) stopHolds = stopHolds - 1;
  serviceStopSignal(false);
}

void serviceStopSignal(bool betweenFrames) {
  if (!stopPending || stopHolds > 0) return;
  if (radioMayTransmit() && !betweenFrames) return;
  stopAndNotice();
}

bool stopSignalPending() {
  return stopPending != 0;
}
