// What ncurses sends for the changes bench_terminal_bytes measures, on the same terminal type
// (xterm-256color, 80x25): each page before and after a change is drawn cell by cell in the same
// characters and the same 16 colours, and the bytes of the refresh that brings the terminal from
// the one to the other are counted; a full repaint is ncurses redrawing the whole screen
// (clearok). This program knows nothing of the terminal display's renderer: it is the measure the
// renderer is held to.
//
// Usage: bench_ncurses_bytes PAGES-DIR   (the directory bench_terminal_bytes PAGES-DIR filled)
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

// PC colour numbers have blue in bit 0 and red in bit 2; the terminal's (ncurses') the other way.
static const short PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

static short terminalColour(uint8_t pc) {
  return static_cast<short>(PC_TO_ANSI[pc & 7] + (pc & 8));
}

// One colour pair per foreground and background: 1 + 16 * bg + fg.
static short pairOf(uint8_t fg, uint8_t bg) {
  return static_cast<short>(1 + 16 * bg + fg);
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
    setcchar(&cell, text, A_NORMAL, pairOf(look.fg, look.bg), nullptr);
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
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PAGES-DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  FILE* out = std::tmpfile();
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = out && in ? newterm("xterm-256color", out, in) : nullptr;
  if (screen == nullptr) {
    std::fprintf(stderr, "ncurses does not know xterm-256color here\n");
    return 1;
  }
  set_term(screen);
  start_color();
  for (uint8_t bg = 0; bg < 16; ++bg)
    for (uint8_t fg = 0; fg < 16; ++fg) init_pair(pairOf(fg, bg), terminalColour(fg), terminalColour(bg));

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
    printFigure(("ncurses_bytes_" + name).c_str(), static_cast<double>(bytes));
  }
  endwin();
  delscreen(screen);
  return failed == 0 ? 0 : 1;
}
