// The terminal's input side. Bytes are read without blocking whenever the program polls the
// keyboard and are decoded at once, in the order they came, into the key timeline. On the Linux
// console the modifier keys send nothing, so their state is read with TIOCLINUX at every pump and
// at least every ~30 ms, bytes or none (the pump's deadline wakes the wait), and each change
// becomes a modifier event: presses before the bytes read with them, releases after.
#include "platform/terminal_input.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/input_decoder.h"
#include "platform/pc_clock.h"

bool kittyKeyboardActive = false;

static constexpr uint64_t CONSOLE_SHIFT_POLL_MILLIS = 30;
static constexpr int READ_CHUNK = 512;
static constexpr int READS_PER_PUMP = 64;  // a flood of bytes cannot hold the program in one pump

static InputDecoder decoder;
static bool decoderReady = false;
static int inputFd = -1;
static bool onLinuxConsole = false;
static uint64_t lastShiftPoll = 0;

static bool discarding = false;  // input is read and thrown away (the page cannot be shown)
static uint8_t hiddenDown = 0;   // modifiers pressed while discarding, their presses dropped

// Events go to the key timeline, except while discarding: then key presses are dropped, and so
// are the presses of modifiers with their releases; a release of a modifier held from before
// goes through, so the shift flags never keep a key that is up.
static void takeEvent(const InputEvent& event) {
  if (discarding) {
    if (event.type == EVENT_KEY) return;
    if (event.type == EVENT_MOD_DOWN) {
      hiddenDown |= event.modifier;
      return;
    }
    if (hiddenDown & event.modifier) {
      hiddenDown &= static_cast<uint8_t>(~event.modifier);
      return;
    }
  } else if (event.type == EVENT_MOD_UP && (hiddenDown & event.modifier)) {
    hiddenDown &= static_cast<uint8_t>(~event.modifier);
    return;  // its press was never seen
  }
  pushInputEvent(event);
}

static void prepareDecoder() {
  if (decoderReady) return;
  initInputDecoder(&decoder, takeEvent);
  decoderReady = true;
}

void terminalInputSetDiscarding(bool discard) {
  discarding = discard;
}

static bool writeAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, text, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

static uint64_t queryDeadline = 0;  // clockMillis() at which the wait for the query's answer ends; 0 none

bool startKittyKeyboardQuery(int outFd, int timeoutMillis) {
  prepareDecoder();
  decoder.sawKittyFlagsReply = false;
  decoder.sawDeviceAttributes = false;
  kittyKeyboardActive = false;
  queryDeadline = 0;
  static const char query[] = "\x1b[?u\x1b[c";
  if (!writeAll(outFd, query, sizeof query - 1)) return false;
  queryDeadline = clockMillis() + static_cast<uint64_t>(timeoutMillis > 0 ? timeoutMillis : 0);
  return true;
}

bool kittyKeyboardQueryPending() {
  return queryDeadline != 0;
}

// The wait ends with the device attributes, which come after a kitty terminal's flags reply.
static void settleKeyboardQuery() {
  if (queryDeadline == 0 || (!decoder.sawDeviceAttributes && clockMillis() < queryDeadline)) return;
  queryDeadline = 0;
  kittyKeyboardActive = decoder.sawKittyFlagsReply;
}

bool isLinuxConsole(int fd) {
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0 && (type == KB_101 || type == KB_84);
}

void terminalInputStart(int inFd, bool linuxConsole) {
  prepareDecoder();
  inputFd = inFd;
  onLinuxConsole = linuxConsole;
  decoder.linuxConsole = linuxConsole;
  lastShiftPoll = 0;
}

// The console's shift state as SHIFT_* bits; both Shift keys count as the left one unless the
// keymap tells them apart.
static int readConsoleShift(int fd) {
  char state = 6;  // TIOCLINUX subcode 6: get the shift state
  if (ioctl(fd, TIOCLINUX, &state) != 0) return -1;
  unsigned bits = static_cast<unsigned char>(state);
  uint8_t flags = 0;
  if (bits & (1u << KG_SHIFT | 1u << KG_SHIFTL)) flags |= SHIFT_LEFT;
  if (bits & (1u << KG_SHIFTR)) flags |= SHIFT_RIGHT;
  if (bits & (1u << KG_CTRL | 1u << KG_CTRLL | 1u << KG_CTRLR)) flags |= SHIFT_CTRL;
  if (bits & (1u << KG_ALT | 1u << KG_ALTGR)) flags |= SHIFT_ALT;
  return flags;
}

int (*consoleShiftReader)(int fd) = readConsoleShift;

// Read what has arrived, at most READS_PER_PUMP chunks. A hang-up ends the reading; the display
// deals with it.
static void readWaitingBytes() {
  for (int i = 0; i < READS_PER_PUMP; ++i) {
    pollfd p{inputFd, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(p.revents & POLLIN)) return;
    uint8_t bytes[READ_CHUNK];
    ssize_t n = read(inputFd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    decodeInputBytes(&decoder, bytes, static_cast<size_t>(n), clockMillis());
    if (n < READ_CHUNK) return;
  }
}

void terminalInputPump() {
  if (inputFd < 0) return;
  uint8_t consoleShift = 0;
  if (onLinuxConsole) {
    int state = consoleShiftReader(inputFd);
    consoleShift = state >= 0 ? static_cast<uint8_t>(state) : decoder.heldModifiers;
    lastShiftPoll = clockMillis();
    decoderSetModifiers(&decoder, decoder.heldModifiers | consoleShift);  // presses first
  }
  readWaitingBytes();
  if (onLinuxConsole) decoderSetModifiers(&decoder, consoleShift);  // releases after the keys
  decodeInputTimeout(&decoder, clockMillis());
  settleKeyboardQuery();
  uint64_t deadline = terminalInputDeadline();
  if (deadline != 0) requestWakeAt(deadline);
}

uint64_t terminalInputDeadline() {
  if (!decoderReady) return 0;
  uint64_t deadline = inputDecoderDeadline(&decoder);
  if (queryDeadline != 0 && (deadline == 0 || queryDeadline < deadline)) deadline = queryDeadline;
  if (onLinuxConsole) {
    uint64_t poll = lastShiftPoll + CONSOLE_SHIFT_POLL_MILLIS;
    if (deadline == 0 || poll < deadline) deadline = poll;
  }
  return deadline;
}
