// The terminal renderer: the page and the cursor as the escape sequences that bring a terminal from
// what it shows to them, sending only what changed, in the colour mode the terminal's type and the
// environment choose. Pure: it writes to a string, never to the terminal.
#include "platform/terminal_render.h"

#include <cstring>
#include <initializer_list>

#include "platform/cp437.h"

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

// A blank an erase leaves, and one that shows no foreground: a space, not underlined (an erase
// draws no underline, and the line of an underlined space is drawn in its foreground).
static bool erasable(const DisplayCell& look) {
  return look.ch == ' ' && look.underline == 0;
}

// Two blanks of one background look alike, whatever their foregrounds: the terminal need not be
// sent the second.
static bool showsAlike(const DisplayCell& want, const DisplayCell& shown) {
  if (erasable(want) && erasable(shown)) return want.bg == shown.bg;
  return sameDisplayLook(want, shown);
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
// CR LF to the start of the next row, a backspace or a move within the row, a move up or down
// within the column, or an absolute position. From column 80 (past the row's end, where terminals
// differ) only CR LF and an absolute position are safe.
static void moveCursor(DisplayState* shown, int column, int row, std::string* out) {
  int fromColumn = shown->cursorColumn;
  int fromRow = shown->cursorRow;
  if (fromColumn == column && fromRow == row) return;
  const bool known = fromRow >= 0 && fromColumn >= 0;
  const bool inRow = known && fromColumn < VIDEO_COLUMNS;
  auto relative = [out](int count, char direction) {
    out->append("\x1b[");
    if (count > 1) appendNumber(out, count);
    out->push_back(direction);
  };
  if (known && column == 0 && row == fromRow + 1) {
    out->append("\r\n");
  } else if (inRow && fromRow == row && fromColumn < column) {
    relative(column - fromColumn, 'C');
  } else if (inRow && fromRow == row && fromColumn == column + 1) {
    out->push_back('\b');
  } else if (inRow && fromRow == row && column == 0) {
    out->push_back('\r');
  } else if (inRow && fromRow == row) {
    relative(fromColumn - column, 'D');
  } else if (inRow && fromColumn == column) {
    relative(fromRow > row ? fromRow - row : row - fromRow, fromRow > row ? 'A' : 'B');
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
    if ((cell.fg != shown->sgrFg && !erasable(cell)) || cell.bg != shown->sgrBg ||
        cell.underline != shown->sgrUnderline)
      return;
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
    if (showsAlike(looks[i], shown->cells[i])) continue;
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

// The cursor the page asks for is hidden: a hidden cursor, or one beyond the page.
static bool cursorHidden(const CursorState& cursor) {
  return cursor.startLine > cursor.endLine || cursor.column < 0 || cursor.column >= VIDEO_COLUMNS ||
         cursor.row < 0 || cursor.row >= VIDEO_ROWS;
}

static void hideCursor(DisplayState* shown, std::string* out) {
  if (shown->cursorVisible != 0) out->append("\x1b[?25l");
  shown->cursorVisible = 0;
}

void renderPageCells(const uint8_t* page, bool blinkSelected, bool blinkPhaseOn, const DisplayOptions& opt,
                     DisplayState* shown, std::string* out) {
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
    if (!full && showsAlike(looks[i], shown->cells[i])) continue;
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
}

void renderCursor(const CursorState& cursor, DisplayState* shown, std::string* out) {
  if (cursorHidden(cursor)) {
    hideCursor(shown, out);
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

void renderPage(const uint8_t* page, const CursorState& cursor, bool blinkSelected, bool blinkPhaseOn,
                const DisplayOptions& opt, DisplayState* shown, std::string* out) {
  renderPageCells(page, blinkSelected, blinkPhaseOn, opt, shown, out);
  renderCursor(cursor, shown, out);
}

void renderPlainRows(const uint8_t* page, int rows, const char* rowEnd, std::string* out) {
  for (int row = 0; row < rows && row < VIDEO_ROWS; ++row) {
    int end = VIDEO_COLUMNS;
    while (end > 0 && (page[2 * (row * VIDEO_COLUMNS + end - 1)] == 0 ||
                       page[2 * (row * VIDEO_COLUMNS + end - 1)] == ' '))
      --end;
    for (int column = 0; column < end; ++column) {
      uint8_t ch = page[2 * (row * VIDEO_COLUMNS + column)];
      appendUtf8(*out, cp437ToUnicode[ch == 0 ? ' ' : ch]);
    }
    out->append(rowEnd);
  }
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
