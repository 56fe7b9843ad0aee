// The terminal console backend: the console operations on a real terminal, joining its session,
// renderer and input decoder with the program's waits.
#include "platform/terminal_backend.h"

#include <poll.h>
#include <signal.h>

#include <string>

#include "platform/console.h"
#include "platform/console_requests.h"
#include "platform/fatal_signal.h"
#include "platform/pc_clock.h"
#include "platform/terminal_display.h"
#include "platform/terminal_input.h"
#include "platform/video.h"

static int inputFd = -1;
static std::string frame;         // the bytes of one present, kept to reuse its memory
static bool shownPhaseOn = true;  // the blink phase the terminal shows
static bool onLinuxConsole = false;
static bool inputHungUp = false;  // the terminal reported a hang-up on the last wait
static bool watchHungUp = false;  // the extra descriptor reported a hang-up on the last wait

static constexpr uint64_t LONGEST_WAIT_MS = 1000;

// What the terminal has not been sent yet: the cells drawn during radio work, and the cursor.
static bool cellsPending = false;
static bool cursorPending = false;

// The page as the terminal is to show it: the cells, and with settle the cursor too.
static void presentPage(bool settle = true) {
  if (!terminalDisplayReady()) return;
  shownPhaseOn = blinkPhaseOnAt(clockMillis());
  frame.clear();
  renderPageCells(videoPage, videoBlinkSelected, shownPhaseOn, terminalOptions, &terminalShown, &frame);
  cellsPending = false;
  if (settle) renderCursor(videoCursor, &terminalShown, &frame);
  cursorPending = !settle;
  if (frame.empty()) return;
  // Whatever did not arrive is unknown: the next present redraws everything.
  if (terminalWriteAll(frame.data(), frame.size()) != 0) invalidateDisplay(&terminalShown);
}

static void serviceSignalsIfPending() {
  if (terminalSignalsPending() && terminalServiceSignals()) presentPage();
}

// A change of the page is shown at once, and the cursor's place and shape when the program next
// waits: a screen that hides the cursor, draws and shows it again sends the terminal only the
// cells and where the cursor ends up. During radio work the cells wait for the next wait as well,
// which comes as soon as the next frame is sent: the progress of one block is so drawn while the
// radio takes in the next request, never between its answer and that request.
static void present() {
  serviceSignalsIfPending();
  if (radioWork() != RADIO_WORK_NONE) {
    cellsPending = true;
    return;
  }
  presentPage(false);
}

// Lone modifiers come as their own reports from a kitty terminal and as the polled shift state
// on the Linux console; anywhere else F12 must stand in for the lone Alt. Until the terminal has
// answered the keyboard query they count as reported, so that nothing that depends on the answer
// (the title's F12 note) shows only to vanish again on a kitty terminal.
static void judgeLoneModifiers() {
  consoleReportsLoneModifiers = kittyKeyboardQueryPending() || kittyKeyboardActive || onLinuxConsole;
}

// Read what the terminal sent; while it is too small for the page, nobody sees what a key would do,
// so the keys are thrown away. The answer to the keyboard query is news for the screen (the
// title's note): the next wait returns at once, so that whoever waits can show it. True when the
// answer was taken in now.
static bool pumpTerminalInput() {
  terminalInputSetDiscarding(!terminalDisplayReady());
  terminalInputPump();
  if (!terminalTakeKeyboardAnswer()) return false;
  judgeLoneModifiers();
  requestWakeAt(clockMillis());
  return true;
}

static void pumpInput() {
  serviceSignalsIfPending();
  if (terminalSessionActive()) pumpTerminalInput();
}

// The input decoder's own deadline (a pending lone Esc, the end of the wait for the keyboard
// query's answer); one already due is settled by pumping, so a wait that nobody pumps around (a
// transfer in progress) cannot return at once for ever. An answer taken in so ends this wait now.
static uint64_t inputDeadline(uint64_t now) {
  if (!terminalSessionActive()) return 0;
  uint64_t deadline = terminalInputDeadline();
  if (deadline != 0 && deadline <= now) {
    if (pumpTerminalInput()) return now;
    deadline = terminalInputDeadline();
    if (deadline != 0 && deadline <= now) deadline = 0;
  }
  return deadline;
}

// Block until the terminal, the self-pipe or the extra descriptor has something, or the earliest
// of untilMillis, the decoder's deadline and the next blink toggle. An extra descriptor that
// reported a hang-up sits out the next wait, so a closed device cannot turn waiting into spinning.
static void waitInput(uint64_t untilMillis) {
  serviceSignalsIfPending();
  if (cellsPending || cursorPending) presentPage();
  uint64_t now = clockMillis();
  bool blinking = terminalDisplayReady() && pageHasBlinkingCells(videoPage, videoBlinkSelected);
  if (blinking && blinkPhaseOnAt(now) != shownPhaseOn) presentPage();

  uint64_t deadline = untilMillis;
  uint64_t decoderDeadline = inputDeadline(now);
  if (decoderDeadline != 0 && decoderDeadline < deadline) deadline = decoderDeadline;
  if (blinking) {
    uint64_t toggle = nextBlinkToggleMillis(now);
    if (toggle < deadline) deadline = toggle;
  }
  // To the microsecond where the idle wait asked for it (the rest of a radio reply under way).
  const uint64_t deadlineMicros = idleDeadlineMicros(deadline);
  const uint64_t nowMicros = clockMicros();
  uint64_t span = deadlineMicros > nowMicros ? deadlineMicros - nowMicros : 0;
  if (span > LONGEST_WAIT_MS * 1000) span = LONGEST_WAIT_MS * 1000;
  const timespec timeout = microsTimespec(span);

  pollfd fds[3];
  int count = 0;
  int inputSlot = -1, signalSlot = -1, watchSlot = -1;
  if (terminalSessionActive() && !inputHungUp) {
    inputSlot = count;
    fds[count++] = pollfd{inputFd, POLLIN, 0};
  }
  if (terminalSignalFd() >= 0) {
    signalSlot = count;
    fds[count++] = pollfd{terminalSignalFd(), POLLIN, 0};
  }
  int watch = idleWatchFd();
  if (watch >= 0 && !watchHungUp) {
    watchSlot = count;
    fds[count++] = pollfd{watch, POLLIN, 0};
  }
  int ready = ppoll(fds, static_cast<nfds_t>(count), &timeout, nullptr);
  // A descriptor that sits out after a hang-up counts as readable: reading it tells the hang-up.
  reportIdleWatch(watchSlot < 0 || (ready > 0 && fds[watchSlot].revents != 0));

  // A hang-up comes with POLLIN as well (reading gives end of file), so it is told by its own bits.
  auto hungUp = [&](int slot) {
    return ready > 0 && slot >= 0 && (fds[slot].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  };
  // A terminal that hung up can send no key any more: the program ends as a hang-up signal says.
  if (hungUp(inputSlot) && (fds[inputSlot].revents & (POLLHUP | POLLERR)) && fatalSignalPending() == 0)
    raise(SIGHUP);
  inputHungUp = hungUp(inputSlot);
  watchHungUp = hungUp(watchSlot);

  if (signalSlot >= 0 && ready > 0 && (fds[signalSlot].revents & POLLIN)) {
    if (terminalServiceSignals()) presentPage();
  }
  // Keys are taken in as they arrive, as the PC's keyboard interrupt does, whether or not the
  // program is reading the keyboard just now.
  if (inputSlot >= 0 && ready > 0 && (fds[inputSlot].revents & POLLIN) && terminalSessionActive()) {
    pumpTerminalInput();
  }
  if (blinking && blinkPhaseOnAt(clockMillis()) != shownPhaseOn) presentPage();
}

static void bell() {
  if (terminalSessionActive()) terminalWriteAll("\a", 1);
}

// The terminal goes back to the shell with what the page shows above the cursor (the banner of
// the shell's screen) drawn at the top of its own screen, and the cursor where the page has it,
// so the shell's prompt comes under the banner.
static void suspend() {
  terminalSuspend();
  if (videoCursor.row <= 0 || videoCursor.row >= VIDEO_ROWS) return;
  std::string text = "\x1b[H\x1b[2J";
  renderPlainRows(videoPage, videoCursor.row, "\r\n", &text);
  text += "\x1b[" + std::to_string(videoCursor.row + 1) + ";" + std::to_string(videoCursor.column + 1) + "H";
  terminalWriteGivenBack(text.data(), text.size());
}

static void resume() {
  terminalResume();
  presentPage();
}

int installTerminalBackend(int inFd, int outFd) {
  if (terminalDisplayStart(inFd, outFd) != 0) return -1;
  inputFd = inFd;
  onLinuxConsole = isLinuxConsole(inFd);
  terminalInputStart(inFd, onLinuxConsole);
  judgeLoneModifiers();
  consoleOps = ConsoleOps{present, pumpInput, waitInput, bell, suspend, resume};
  return 0;
}

void terminalBackendShutdown() {
  terminalDisplayStop();
}

uint64_t terminalBytesWritten() {
  return terminalOutputBytes;
}
