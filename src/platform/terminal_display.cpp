// The terminal session: the terminal taken over (raw mode, the alternate screen, the kitty
// keyboard flags) and given back on exit, on fatal signals, on SIGTSTP and for the shell, the
// window size watched, and the bytes of the renderer written to it.
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/equipment.h"
#include "platform/fatal_signal.h"
#include "platform/terminal_input.h"

DisplayState terminalShown;
DisplayOptions terminalOptions;
uint64_t terminalOutputBytes = 0;

static int inputFd = -1;
static int outputFd = -1;
static termios savedModes;         // the terminal's modes before the program took it
static termios rawModes;           // the modes while the program holds it
static int savedFileFlags = -1;    // the input descriptor's status flags before the program took it
static int runningFileFlags = -1;  // its flags while the program held it (the input side may set some)
static volatile sig_atomic_t sessionStarted = 0;  // between terminalDisplayStart and terminalDisplayStop
static volatile sig_atomic_t sessionActive = 0;   // the program holds the terminal now
static volatile sig_atomic_t kittyPushed = 0;     // kitty keyboard flags pushed on the alternate screen
static volatile sig_atomic_t shellSuspended = 0;  // given back for the shell
static volatile sig_atomic_t signalStopped = 0;   // given back on SIGTSTP, taken again on SIGCONT
static volatile sig_atomic_t continuePending = 0;
static volatile sig_atomic_t resizePending = 0;
static bool sizeLargeEnough = true;
static bool keyboardAnswerTaken = false;  // terminalTakeKeyboardAnswer acted on the query's answer
static int selfPipe[2] = {-1, -1};

static constexpr int KEYBOARD_QUERY_MILLIS = 300;  // how long a terminal may take to answer the query

static const char enterScreenText[] = "\x1b[?1049h";
static const char pushKittyText[] = "\x1b[>27u";  // disambiguate, event types, all keys as escapes, text
static const char hideCursorText[] = "\x1b[?25l";
static const char leaveKittyText[] = "\x1b[<u\x1b[?25h\x1b[0 q\x1b[0m\x1b[?1049l";
static const char leavePlainText[] = "\x1b[?25h\x1b[0 q\x1b[0m\x1b[?1049l";
static const char tooSmallText[] =
    "\x1b[0m\x1b[H\x1b[2J\x1b[?25l"
    "ZEP-71R needs a terminal of at least 80 columns and 25 rows. Please enlarge this window.";

// Write everything, waiting when the descriptor is non-blocking and full. With onlyWhileActive,
// stop as soon as the session is given back (a signal handler did it between two writes), so the
// rest of a frame never lands on the main screen. Uses only async-signal-safe calls.
static int writeBytes(const char* data, size_t length, bool onlyWhileActive) {
  if (outputFd < 0) return -1;
  while (length > 0) {
    if (onlyWhileActive && !sessionActive) return -1;
    ssize_t n = write(outputFd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
      terminalOutputBytes += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p = {outputFd, POLLOUT, 0};
      int ready = poll(&p, 1, 1000);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
    }
    return -1;
  }
  return 0;
}

int terminalWriteAll(const char* data, size_t length) {
  return writeBytes(data, length, true);
}

int terminalWriteGivenBack(const char* data, size_t length) {
  if (!sessionStarted || !shellSuspended) return -1;
  return writeBytes(data, length, false);
}

static void pokeSelfPipe() {
  if (selfPipe[1] < 0) return;
  char byte = 1;
  ssize_t ignored = write(selfPipe[1], &byte, 1);
  (void)ignored;
}

// Give the terminal back as it was found: kitty flags popped while still on the alternate screen,
// cursor shown in its own shape, colours reset, main screen, the original modes and flags.
// Async-signal-safe; does nothing when the terminal is not held.
static void leaveTerminal() {
  if (!sessionActive) return;
  sessionActive = 0;
  if (kittyPushed) {
    writeBytes(leaveKittyText, sizeof leaveKittyText - 1, false);
  } else {
    writeBytes(leavePlainText, sizeof leavePlainText - 1, false);
  }
  kittyPushed = 0;
  runningFileFlags = fcntl(inputFd, F_GETFL);
  if (savedFileFlags >= 0) fcntl(inputFd, F_SETFL, savedFileFlags);
  tcflush(inputFd, TCIFLUSH);  // type-ahead in the program's key encoding is no use to the shell
  tcsetattr(inputFd, TCSANOW, &savedModes);
}

// Raw mode: bytes as they come, no echo, no signals from keys, no output post-processing.
static int enterRawMode(bool saveModes) {
  if (saveModes) {
    if (tcgetattr(inputFd, &savedModes) != 0) return -1;
    savedFileFlags = fcntl(inputFd, F_GETFL);
  }
  rawModes = savedModes;
  cfmakeraw(&rawModes);
  rawModes.c_cc[VMIN] = 1;
  rawModes.c_cc[VTIME] = 0;
  if (tcsetattr(inputFd, TCSANOW, &rawModes) != 0) return -1;
  return 0;
}

// A terminal smaller than the page gets a plain request to enlarge it instead of the page.
static void checkWindowSize() {
  winsize size{};
  bool large = true;
  if (ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    large = size.ws_col >= VIDEO_COLUMNS && size.ws_row >= VIDEO_ROWS;
  }
  sizeLargeEnough = large;
  invalidateDisplay(&terminalShown);
  if (!large) writeBytes(tooSmallText, sizeof tooSmallText - 1, false);
}

// The alternate screen, the kitty flags (when the terminal has them), no cursor, and a full
// repaint to come.
static void enterScreen() {
  if (runningFileFlags >= 0) fcntl(inputFd, F_SETFL, runningFileFlags);
  sessionActive = 1;
  std::string text = enterScreenText;
  if (kittyKeyboardActive) text += pushKittyText;
  text += hideCursorText;
  kittyPushed = kittyKeyboardActive ? 1 : 0;
  writeBytes(text.data(), text.size(), false);
  checkWindowSize();
}

static void takeTerminalAgain() {
  if (enterRawMode(true) != 0) return;
  enterScreen();
}

// The terminal's step on a fatal signal (platform/fatal_signal.h): given back for good, and the
// wait that is under way woken, so the program ends without delay.
static void releaseTerminalForSignal() {
  terminalDisplayStop();
  pokeSelfPipe();
}

// The terminal's steps of a stop (platform/fatal_signal.h): given back before the program stops,
// taken again at the next wait after SIGCONT.
static void leaveTerminalForStop() {
  if (sessionActive) {
    leaveTerminal();
    signalStopped = 1;
  }
}

static void noteContinue() {
  continuePending = 1;
  pokeSelfPipe();
}

static void onResizeSignal(int) {
  int savedErrno = errno;
  resizePending = 1;
  pokeSelfPipe();
  errno = savedErrno;
}

static void installSignalHandlers() {
  installFatalSignalHandlers();
  setFatalRelease(FATAL_RELEASE_TERMINAL, releaseTerminalForSignal);
  setConsoleStopSteps(leaveTerminalForStop, noteContinue);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  maskProgramSignals(&action.sa_mask);  // one handler at a time
  action.sa_flags = SA_RESTART;
  action.sa_handler = onResizeSignal;
  sigaction(SIGWINCH, &action, nullptr);
}

int terminalDisplayStart(int inFd, int outFd) {
  if (sessionStarted) return 0;
  if (!isatty(inFd) || !isatty(outFd)) return -1;
  inputFd = inFd;
  outputFd = outFd;
  // On a monochrome adapter (the equipment word's bits 4-5, set by --mono) the page looks as there.
  chooseTerminalColours(std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv("NO_COLOR"),
                        biosMonochromeAdapter(), &terminalOptions);
  terminalOptions.backgroundErase =
      terminalErasesInBackground(std::getenv("TERM"), std::getenv("TMUX") != nullptr);
  if (selfPipe[0] < 0 && pipe2(selfPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    selfPipe[0] = -1;
    selfPipe[1] = -1;
  }
  installSignalHandlers();
  if (enterRawMode(true) != 0) return -1;
  sessionStarted = 1;
  sessionActive = 1;  // from here on a fatal signal restores the modes
  keyboardAnswerTaken = false;
  startKittyKeyboardQuery(outFd, KEYBOARD_QUERY_MILLIS);
  enterScreen();
  return 0;
}

// The flags are pushed on the alternate screen the program is on; they count as pushed before
// they are written, so that a fatal signal in between pops them (a pop of nothing is harmless).
bool terminalTakeKeyboardAnswer() {
  if (keyboardAnswerTaken || kittyKeyboardQueryPending()) return false;
  keyboardAnswerTaken = true;
  if (kittyKeyboardActive && sessionActive && !kittyPushed) {
    kittyPushed = 1;
    writeBytes(pushKittyText, sizeof pushKittyText - 1, false);
  }
  return true;
}

void terminalDisplayStop() {
  leaveTerminal();
  sessionStarted = 0;
  signalStopped = 0;
}

void terminalSuspend() {
  if (!sessionStarted || shellSuspended) return;
  shellSuspended = 1;
  leaveTerminal();
}

void terminalResume() {
  if (!sessionStarted || !shellSuspended) return;
  shellSuspended = 0;
  if (!sessionActive && !signalStopped) takeTerminalAgain();
}

int terminalSignalFd() {
  return selfPipe[0];
}

bool terminalSignalsPending() {
  return continuePending || resizePending;
}

bool terminalServiceSignals() {
  if (selfPipe[0] >= 0) {
    char drain[64];
    while (read(selfPipe[0], drain, sizeof drain) > 0) {
    }
  }
  bool repaint = false;
  if (continuePending) {
    continuePending = 0;
    if (sessionStarted && !shellSuspended) {
      if (signalStopped) {
        // Continued in the background, the kernel stops the program again (SIGTTOU) as soon as
        // it sets the terminal's modes, until the shell brings it to the front.
        signalStopped = 0;
        takeTerminalAgain();
        repaint = true;
      } else if (sessionActive) {
        // Stopped and continued behind our back: the shell may have reset the modes or drawn.
        tcsetattr(inputFd, TCSANOW, &rawModes);
        invalidateDisplay(&terminalShown);
        repaint = true;
      }
    }
  }
  if (resizePending) {
    resizePending = 0;
    if (sessionActive) {
      checkWindowSize();
      repaint = true;
    }
  }
  return repaint && terminalDisplayReady();
}

bool terminalDisplayReady() {
  return sessionActive && sizeLargeEnough;
}

bool terminalSessionActive() {
  return sessionActive;
}
