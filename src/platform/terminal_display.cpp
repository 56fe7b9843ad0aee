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
#include <initializer_list>

#include "platform/cp437.h"
#include "platform/equipment.h"
#include "platform/fatal_signal.h"
#include "platform/terminal_input.h"

// ---------------------------------------------------------------------------------------------
// The renderer

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI colour numbers the other way round.
static const uint8_t pcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text-mode palette, as 0xRRGGBB, for terminals that take 24-bit colours (and the window).
const uint32_t vgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

static void appendNumber(std::string* out, int n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out->push_back(digits[--count]);
}

// A monochrome adapter knows four looks, whatever the colour bits say: black (foreground and
// background 0, as the shadows of its scheme need, with or without the intensity bit), reverse
// (background 7 on foreground 0), underlined (foreground 1) and normal grey on black; the intensity
// bit makes the character bright.
static void monochromeColours(uint8_t attr, uint8_t* fg, uint8_t* bg, uint8_t* underline) {
  const bool bright = (attr & 0x08) != 0;
  *underline = 0;
  if ((attr & 0x77) == 0x00) {
    *fg = 0;
    *bg = 0;
  } else if ((attr & 0x77) == 0x70) {
    *fg = 0;
    *bg = 7;
  } else {
    *fg = bright ? 15 : 7;
    *bg = 0;
    *underline = (attr & 0x07) == 1 ? 1 : 0;
  }
}

// Bit 7 either blinks, done here by drawing the character in its background colour during the
// off phase, or selects a bright background.
DisplayCell displayCellLook(uint8_t ch, uint8_t attr, bool blinkSelected, bool blinkPhaseOn,
                            bool monochrome) {
  uint8_t fg = attr & 0x0F;
  uint8_t bg = (attr >> 4) & 0x07;
  uint8_t underline = 0;
  if (monochrome) monochromeColours(attr, &fg, &bg, &underline);
  if (attr & 0x80) {
    if (!blinkSelected) {
      bg |= 0x08;
    } else if (!blinkPhaseOn) {
      fg = bg;
    }
  }
  return DisplayCell{ch == 0 ? static_cast<uint8_t>(' ') : ch, fg, bg, underline};
}

bool sameDisplayLook(const DisplayCell& a, const DisplayCell& b) {
  return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.underline == b.underline;
}

// The colour numbers of the xterm 256-colour palette that depend on nobody's theme: the 6x6x6
// cube from 16 on (levels 0, 95, 135, 175, 215, 255) and the 24 greys from 232 on (8 to 238 in
// steps of 10). The first 16 are the terminal's own sixteen, which is what the 16-colour mode
// sends; xterm's brown there is a dark yellow, so white on it (the input fields) is hard to read.
static constexpr int PALETTE_CUBE_FIRST = 16;
static constexpr int PALETTE_GREY_FIRST = 232;
static constexpr int PALETTE_SIZE = 256;

static uint32_t paletteColour(int index) {
  if (index >= PALETTE_GREY_FIRST) {
    const uint32_t level = static_cast<uint32_t>(8 + 10 * (index - PALETTE_GREY_FIRST));
    return level << 16 | level << 8 | level;
  }
  static const uint32_t LEVELS[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - PALETTE_CUBE_FIRST;
  return LEVELS[cube / 36] << 16 | LEVELS[cube / 6 % 6] << 8 | LEVELS[cube % 6];
}

int nearestPaletteColour(uint32_t rgb) {
  int best = PALETTE_CUBE_FIRST;
  int32_t bestDistance = INT32_MAX;
  for (int index = PALETTE_CUBE_FIRST; index < PALETTE_SIZE; ++index) {
    const uint32_t candidate = paletteColour(index);
    int32_t distance = 0;
    for (int shift : {16, 8, 0}) {
      const int32_t d =
          static_cast<int32_t>((rgb >> shift) & 0xFF) - static_cast<int32_t>((candidate >> shift) & 0xFF);
      distance += d * d;
    }
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

static void appendColour(std::string* out, int colour, bool background, const DisplayOptions& opt) {
  if (opt.truecolor) {
    uint32_t rgb = vgaPalette[colour];
    out->append(background ? "48;2;" : "38;2;");
    appendNumber(out, static_cast<int>(rgb >> 16));
    out->push_back(';');
    appendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
    out->push_back(';');
    appendNumber(out, static_cast<int>(rgb & 0xFF));
  } else if (opt.palette256) {
    static int nearest[16] = {-1};  // the palette's colour of each VGA colour, found once
    if (nearest[0] < 0)
      for (int c = 0; c < 16; ++c) nearest[c] = nearestPaletteColour(vgaPalette[c]);
    out->append(background ? "48;5;" : "38;5;");
    appendNumber(out, nearest[colour]);
  } else {
    int base = background ? ((colour & 8) ? 100 : 40) : ((colour & 8) ? 90 : 30);
    appendNumber(out, base + pcToAnsi[colour & 7]);
  }
}

// One SGR with only the colours that differ from the ones last selected. Without foreground (for
// an erase, which draws no character) the foreground stays as it is.
static void selectColours(DisplayState* shown, const DisplayCell& look, const DisplayOptions& opt,
                          std::string* out, bool foreground = true) {
  bool fgChanged = foreground && shown->sgrFg != look.fg;
  bool bgChanged = shown->sgrBg != look.bg;
  bool underlineChanged = shown->sgrUnderline != look.underline;
  if (!fgChanged && !bgChanged && !underlineChanged) return;
  out->append("\x1b[");
  if (fgChanged) appendColour(out, look.fg, false, opt);
  if (fgChanged && bgChanged) out->push_back(';');
  if (bgChanged) appendColour(out, look.bg, true, opt);
  if ((fgChanged || bgChanged) && underlineChanged) out->push_back(';');
  if (underlineChanged) out->append(look.underline ? "4" : "24");
  out->push_back('m');
  if (foreground) shown->sgrFg = static_cast<int8_t>(look.fg);
  shown->sgrBg = static_cast<int8_t>(look.bg);
  shown->sgrUnderline = static_cast<int8_t>(look.underline);
}

// Move the terminal's cursor with the shortest sequence that is safe from where it is: nothing,
// CR LF to the start of the next row, a forward move within the row, or an absolute position.
static void moveCursor(DisplayState* shown, int column, int row, std::string* out) {
  int fromColumn = shown->cursorColumn;
  int fromRow = shown->cursorRow;
  if (fromColumn == column && fromRow == row) return;
  if (fromRow >= 0 && fromColumn >= 0 && column == 0 && row == fromRow + 1) {
    out->append("\r\n");
  } else if (fromRow == row && fromColumn >= 0 && fromColumn < column && fromColumn < VIDEO_COLUMNS) {
    out->append("\x1b[");
    if (column - fromColumn > 1) appendNumber(out, column - fromColumn);
    out->push_back('C');
  } else if (column == 0 && row == 0) {
    out->append("\x1b[H");
  } else {
    out->append("\x1b[");
    appendNumber(out, row + 1);
    out->push_back(';');
    appendNumber(out, column + 1);
    out->push_back('H');
  }
  shown->cursorColumn = static_cast<int16_t>(column);
  shown->cursorRow = static_cast<int16_t>(row);
}

static int utf8Length(uint32_t codePoint) {
  return codePoint < 0x80 ? 1 : (codePoint < 0x800 ? 2 : 3);
}

// A few unchanged cells between the cursor and the next changed cell of the same row are cheaper
// to write again than to step over, when they are in the colours selected now. Writing them also
// keeps a changed text in one piece on the wire.
static void fillShortGap(DisplayState* shown, int index, std::string* out) {
  int row = index / VIDEO_COLUMNS;
  int column = index % VIDEO_COLUMNS;
  int from = shown->cursorColumn;
  if (shown->cursorRow != row || from < 0 || from >= column) return;
  int span = column - from;
  int moveCost = span == 1 ? 3 : (span < 10 ? 4 : 5);  // ESC [ n C
  int cost = 0;
  for (int c = from; c < column; ++c) {
    const DisplayCell& cell = shown->cells[row * VIDEO_COLUMNS + c];
    if (cell.fg != shown->sgrFg || cell.bg != shown->sgrBg || cell.underline != shown->sgrUnderline) return;
    cost += utf8Length(cp437ToUnicode[cell.ch]);
    if (cost > moveCost) return;
  }
  for (int c = from; c < column; ++c)
    appendUtf8(*out, cp437ToUnicode[shown->cells[row * VIDEO_COLUMNS + c].ch]);
  shown->cursorColumn = static_cast<int16_t>(column);
}

static void drawCell(DisplayState* shown, int index, const DisplayCell& look, const DisplayOptions& opt,
                     std::string* out) {
  fillShortGap(shown, index, out);
  moveCursor(shown, index % VIDEO_COLUMNS, index / VIDEO_COLUMNS, out);
  selectColours(shown, look, opt, out);
  appendUtf8(*out, cp437ToUnicode[look.ch]);
  shown->cells[index] = look;
  // After the last column the cursor waits at the edge (or at column 80 of a wider terminal):
  // column 80 stands for either, and only CR LF or an absolute position leaves it.
  ++shown->cursorColumn;
}

// --- erasing blanks on a terminal that erases in the background colour ---

static constexpr int ERASE_TO_ROW_END_WORTH = 4;  // changed blanks that make "ESC [ K" (3 bytes) shorter

static int digitCount(int n) {
  return n < 10 ? 1 : (n < 100 ? 2 : 3);
}

// A blank an erase leaves: a space, not underlined (an erase draws no underline).
static bool erasable(const DisplayCell& look) {
  return look.ch == ' ' && look.underline == 0;
}

// The blanks of one background from a cell on, within its row, as the page wants them.
struct BlankRun {
  int length;       // cells
  int changed;      // of those, the ones that differ from what the terminal shows
  int lastChanged;  // index of the last of those
  bool toRowEnd;    // the run reaches the row's last cell
};

static BlankRun blankRunAt(const DisplayCell* looks, const DisplayState* shown, int index) {
  const int rowEnd = (index / VIDEO_COLUMNS + 1) * VIDEO_COLUMNS;
  BlankRun run{0, 0, index, false};
  int i = index;
  for (; i < rowEnd && erasable(looks[i]) && looks[i].bg == looks[index].bg; ++i) {
    if (sameDisplayLook(looks[i], shown->cells[i])) continue;
    ++run.changed;
    run.lastChanged = i;
  }
  run.length = i - index;
  run.toRowEnd = i == rowEnd;
  return run;
}

// The changed blank at index and the blanks of its background after it, erased where that is
// shorter than writing them: to the row's end (EL) when the run reaches it, else up to the run's
// last changed cell (ECH); an erase leaves the cursor where it was, so the ECH pays for a move
// over the run as well. The erased cells are taken to look as the page wants them (a blank shows
// no foreground). The cells handled, 0 when writing them is shorter.
static int eraseBlanks(const DisplayCell* looks, DisplayState* shown, int index, const DisplayOptions& opt,
                       std::string* out) {
  const BlankRun run = blankRunAt(looks, shown, index);
  const bool toRowEnd = run.toRowEnd && run.changed >= ERASE_TO_ROW_END_WORTH;
  const int length = toRowEnd ? run.length : run.lastChanged - index + 1;
  if (!toRowEnd && run.changed <= 2 * digitCount(length) + 6) return 0;  // ESC [ n X, then ESC [ n C
  fillShortGap(shown, index, out);
  moveCursor(shown, index % VIDEO_COLUMNS, index / VIDEO_COLUMNS, out);
  selectColours(shown, looks[index], opt, out, false);
  if (toRowEnd) {
    out->append("\x1b[K");
  } else {
    out->append("\x1b[");
    appendNumber(out, length);
    out->push_back('X');
  }
  for (int i = index; i < index + length; ++i) shown->cells[i] = looks[i];
  return length;
}

// The background most of the page's erasable blanks have: a full repaint clears the screen in it.
static uint8_t commonestBlankBackground(const DisplayCell* looks) {
  int counts[16] = {};
  for (int i = 0; i < DISPLAY_CELLS; ++i)
    if (erasable(looks[i])) ++counts[looks[i].bg & 0x0F];
  uint8_t commonest = 0;
  for (uint8_t bg = 1; bg < 16; ++bg)
    if (counts[bg] > counts[commonest]) commonest = bg;
  return commonest;
}

bool blinkPhaseOnAt(uint64_t millis) {
  return (millis / BLINK_HALF_PERIOD_MS) % 2 == 0;
}

uint64_t nextBlinkToggleMillis(uint64_t now) {
  return (now / BLINK_HALF_PERIOD_MS + 1) * BLINK_HALF_PERIOD_MS;
}

void invalidateDisplay(DisplayState* shown) {
  shown->valid = false;
}

bool pageHasBlinkingCells(const uint8_t* page, bool blinkSelected) {
  if (!blinkSelected) return false;
  for (int i = 0; i < DISPLAY_CELLS; ++i) {
    if (page[2 * i + 1] & 0x80) return true;
  }
  return false;
}

void renderPage(const uint8_t* page, const CursorState& cursor, bool blinkSelected, bool blinkPhaseOn,
                const DisplayOptions& opt, DisplayState* shown, std::string* out) {
  DisplayCell looks[DISPLAY_CELLS];
  for (int i = 0; i < DISPLAY_CELLS; ++i)
    looks[i] = displayCellLook(page[2 * i], page[2 * i + 1], blinkSelected, blinkPhaseOn, opt.monochrome);
  bool full = !shown->valid;
  if (full) {
    // A clean start: default colours, cleared screen, cursor at the top left; then every cell.
    // Where the clear is in the current background, it is the page's commonest blank background,
    // and only the cells that differ from such a blank follow.
    out->append("\x1b[0m");
    shown->sgrFg = -1;
    shown->sgrBg = -1;
    shown->sgrUnderline = 0;  // the reset above ends any underlining
    if (opt.backgroundErase) {
      const uint8_t bg = commonestBlankBackground(looks);
      selectColours(shown, DisplayCell{' ', 0, bg, 0}, opt, out, false);
      for (int i = 0; i < DISPLAY_CELLS; ++i) shown->cells[i] = DisplayCell{' ', looks[i].fg, bg, 0};
      full = false;
    }
    out->append("\x1b[H\x1b[2J");
    shown->cursorColumn = 0;
    shown->cursorRow = 0;
    shown->cursorVisible = -1;
    shown->cursorShape = -1;
  }
  for (int i = 0; i < DISPLAY_CELLS; ++i) {
    if (!full && sameDisplayLook(looks[i], shown->cells[i])) continue;
    if (opt.backgroundErase && erasable(looks[i])) {
      int erased = eraseBlanks(looks, shown, i, opt, out);
      if (erased > 0) {
        i += erased - 1;
        continue;
      }
    }
    drawCell(shown, i, looks[i], opt, out);
  }
  shown->valid = true;

  bool hidden = cursor.startLine > cursor.endLine || cursor.column < 0 || cursor.column >= VIDEO_COLUMNS ||
                cursor.row < 0 || cursor.row >= VIDEO_ROWS;
  if (hidden) {
    if (shown->cursorVisible != 0) out->append("\x1b[?25l");
    shown->cursorVisible = 0;
    return;
  }
  moveCursor(shown, cursor.column, cursor.row, out);
  int8_t shape = (cursor.startLine == 0 && cursor.endLine == 7) ? 2 : 0;
  if (shown->cursorShape != shape) {
    out->append(shape == 2 ? "\x1b[2 q" : "\x1b[0 q");
    shown->cursorShape = shape;
  }
  if (shown->cursorVisible != 1) out->append("\x1b[?25h");
  shown->cursorVisible = 1;
}

void renderPlainRows(const uint8_t* page, int rows, std::string* out) {
  for (int row = 0; row < rows && row < VIDEO_ROWS; ++row) {
    int end = VIDEO_COLUMNS;
    while (end > 0 && (page[2 * (row * VIDEO_COLUMNS + end - 1)] == 0 ||
                       page[2 * (row * VIDEO_COLUMNS + end - 1)] == ' '))
      --end;
    for (int column = 0; column < end; ++column) {
      uint8_t ch = page[2 * (row * VIDEO_COLUMNS + column)];
      appendUtf8(*out, cp437ToUnicode[ch == 0 ? ' ' : ch]);
    }
    out->append("\r\n");
  }
}

// ---------------------------------------------------------------------------------------------
// The terminal session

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

bool terminalErasesInBackground(const char* term, bool insideTmux) {
  if (term == nullptr) return false;
  auto startsWith = [term](const char* prefix) {
    return std::strncmp(term, prefix, std::strlen(prefix)) == 0;
  };
  if (startsWith("screen")) return insideTmux;
  for (const char* prefix : {"xterm", "rxvt", "linux", "alacritty", "foot", "tmux"})
    if (startsWith(prefix)) return true;
  return false;
}

bool terminalTypeShowsPage(const char* term) {
  if (term == nullptr || term[0] == '\0') return false;
  return std::strcmp(term, "dumb") != 0 && std::strcmp(term, "unknown") != 0;
}

void chooseTerminalColours(const char* colourTerm, const char* term, const char* noColour,
                           bool monochromeAdapter, DisplayOptions* options) {
  // NO_COLOR (set and not empty) asks for no colours: the monochrome adapter's looks, which the
  // page's attributes give without a colour, while the program keeps its colour adapter. Those
  // looks are drawn in the terminal's own black, grey and white, and so are an adapter's without
  // truecolor.
  const bool noColours = noColour != nullptr && noColour[0] != '\0';
  options->monochrome = monochromeAdapter || noColours;
  options->truecolor = !noColours && colourTerm != nullptr &&
                       (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0);
  // The Linux console (TERM=linux) names no 256 colours and keeps the 16 it shows.
  options->palette256 = !options->truecolor && !options->monochrome && term != nullptr &&
                        std::strstr(term, "256color") != nullptr;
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
