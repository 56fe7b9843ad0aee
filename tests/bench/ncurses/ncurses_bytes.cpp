// What ncurses sends for the changes bench_terminal_bytes measures, on the same terminal type
// (80x25): each page before and after a change is drawn cell by cell in the same characters and
// colours, and the bytes of the refresh that brings the terminal from the one to the other are
// counted; a full repaint is ncurses redrawing the whole screen (clearok). The colours are the
// ones the terminal display sends that type: on a terminal of 256 colours the palette's nearest
// VGA colours, else the 16 ANSI colours, and where the terminal has only 8 (linux) the bright
// ones as a curses program shows them there, bold for a bright foreground and blink for a bright
// background. This program knows nothing of the renderer's way of sending: it is the measure the
// renderer is held to. Figures ncurses_bytes_TERM_NAME, TERM with "_" for "-".
//
// Usage: bench_ncurses_bytes TERM PAGES-DIR   (the directory bench_terminal_bytes TERM PAGES-DIR filled)
#include <curses.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "platform/cp437.h"
#include "platform/terminal_display.h"
#include "platform/terminal_render.h"

// PC colour numbers have blue in bit 0 and red in bit 2; the terminal's (ncurses') the other way.
static const short PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

enum ColourDepth { DEPTH_8, DEPTH_16, DEPTH_256 };
static ColourDepth depth = DEPTH_16;

// The terminal's colour number of a PC colour, as the terminal display chooses it for this depth
// (with 8 colours, the bright ones come from an attribute).
static short terminalColour(uint8_t pc) {
  if (depth == DEPTH_256) return static_cast<short>(nearestPaletteColour(vgaPalette[pc & 15]));
  if (depth == DEPTH_8) return PC_TO_ANSI[pc & 7];
  return static_cast<short>(PC_TO_ANSI[pc & 7] + (pc & 8));
}

// One colour pair per foreground and background; with 8 colours, whose 64 pairs include pair 0
// (white on black, the terminal's own), 8 * bg + fg with white on black as pair 0.
static short pairOf(uint8_t fg, uint8_t bg) {
  if (depth != DEPTH_8) return static_cast<short>(1 + 16 * bg + fg);
  const int index = 8 * (bg & 7) + (fg & 7);
  const int whiteOnBlack = 7;
  return static_cast<short>(index == whiteOnBlack ? 0 : index < whiteOnBlack ? index + 1 : index);
}

static attr_t brightness(uint8_t fg, uint8_t bg) {
  if (depth != DEPTH_8) return A_NORMAL;
  return ((fg & 8) ? A_BOLD : A_NORMAL) | ((bg & 8) ? A_BLINK : A_NORMAL);
}

static bool readPage(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes->size() == 2 * DISPLAY_CELLS + 6;
}

// Every cell of the page into the screen ncurses keeps, and the cursor as the page has it.
static void drawPage(const std::vector<uint8_t>& page) {
  const bool blinkSelected = page[2 * DISPLAY_CELLS + 4] != 0;
  for (int i = 0; i < DISPLAY_CELLS; ++i) {
    const DisplayCell look = displayCellLook(page[2 * i], page[2 * i + 1], blinkSelected, true, false);
    const wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode[look.ch]), 0};
    cchar_t cell;
    setcchar(&cell, text, brightness(look.fg, look.bg), pairOf(look.fg, look.bg), nullptr);
    mvadd_wch(i / VIDEO_COLUMNS, i % VIDEO_COLUMNS, &cell);
  }
  const uint8_t start = page[2 * DISPLAY_CELLS], end = page[2 * DISPLAY_CELLS + 1];
  const int column = page[2 * DISPLAY_CELLS + 2], row = page[2 * DISPLAY_CELLS + 3];
  const bool hidden = start > end || column >= VIDEO_COLUMNS || row >= VIDEO_ROWS;
  curs_set(hidden ? 0 : (start == 0 && end == 7 ? 2 : 1));
  if (!hidden) move(row, column);
}

static long outputSize(FILE* out) {
  std::fflush(out);
  struct stat st;
  return fstat(fileno(out), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TERM PAGES-DIR\n", argv[0]);
    return 2;
  }
  const std::string term = argv[1];
  const std::string dir = argv[2];
  std::string prefix = "ncurses_bytes_";
  for (char c : term) prefix += c == '-' ? '_' : c;
  prefix += "_";
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  FILE* out = std::tmpfile();
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = out && in ? newterm(term.c_str(), out, in) : nullptr;
  if (screen == nullptr) {
    std::fprintf(stderr, "ncurses does not know %s here\n", term.c_str());
    return 1;
  }
  set_term(screen);
  start_color();
  depth = COLORS >= 256 ? DEPTH_256 : COLORS >= 16 ? DEPTH_16 : DEPTH_8;
  const uint8_t colours = depth == DEPTH_8 ? 8 : 16;
  for (uint8_t bg = 0; bg < colours; ++bg)
    for (uint8_t fg = 0; fg < colours; ++fg)
      if (pairOf(fg, bg) != 0) init_pair(pairOf(fg, bg), terminalColour(fg), terminalColour(bg));

  std::ifstream changes(dir + "/changes");
  int failed = 0;
  for (std::string line; std::getline(changes, line);) {
    std::istringstream words(line);
    std::string name, kind;
    words >> name >> kind;
    std::vector<uint8_t> before, after;
    if (!readPage(dir + "/" + name + ".before", &before) || !readPage(dir + "/" + name + ".after", &after)) {
      std::fprintf(stderr, "%s: no pages\n", name.c_str());
      ++failed;
      continue;
    }
    drawPage(before);
    refresh();
    const long mark = outputSize(out);
    drawPage(after);
    if (kind == "full") clearok(curscr, TRUE);
    refresh();
    const long bytes = outputSize(out) - mark;
    std::printf("%-34s %6ld bytes\n", (name + (kind == "full" ? " (whole screen)" : "")).c_str(), bytes);
    printFigure((prefix + name).c_str(), static_cast<double>(bytes));
  }
  endwin();
  delscreen(screen);
  return failed == 0 ? 0 : 1;
}
