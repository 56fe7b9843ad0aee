// Bytes the terminal display sends for typical changes on the channel table: a full repaint, a
// cursor move, one typed digit, opening a menu and closing it. The program runs on the headless
// console, and every page it shows is rendered with the terminal renderer as a real terminal
// would receive it (the 16 colours of xterm-256color). Requirement: a cursor move costs under 200
// bytes (only changed cells are sent).
//
// With a directory, the page before and after each change is written there (PAGES-DIR/NAME.before
// and .after, and PAGES-DIR/changes listing "NAME full|diff"), for bench_ncurses_bytes to draw the
// same changes with ncurses.
//
// Usage: bench_terminal_bytes [PAGES-DIR]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/program.h"
#include "bench_figures.h"
#include "editors/channel_table.h"
#include "menu/menus.h"
#include "platform/console.h"
#include "platform/terminal_display.h"
#include "platform/video.h"
#include "program_fixture.h"
#include "screen/buffer_numbers.h"
#include "screen/screen_buffers.h"

static DisplayState shown;
static DisplayOptions options{false, false};
static size_t sent = 0;
static std::string pagesDir;

static void renderToCounter() {
  std::string out;
  renderPage(videoPage, videoCursor, videoBlinkSelected, true, options, &shown, &out);
  sent += out.size();
}

// The page and cursor as a file: the 4,000 bytes of the cells, the cursor's start and end lines,
// column and row, and the blink select.
static void writePage(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(videoPage), 2 * VIDEO_COLUMNS * VIDEO_ROWS);
  const uint8_t cursor[6] = {videoCursor.startLine,
                             videoCursor.endLine,
                             static_cast<uint8_t>(videoCursor.column),
                             static_cast<uint8_t>(videoCursor.row),
                             static_cast<uint8_t>(videoBlinkSelected ? 1 : 0),
                             0};
  out.write(reinterpret_cast<const char*>(cursor), sizeof cursor);
}

static size_t mark = 0;
static void startChange(const char* name) {
  mark = sent;
  if (!pagesDir.empty()) writePage(pagesDir + "/" + name + ".before");
}

static void endChange(const char* name, const char* what, bool full) {
  std::printf("%-34s %6zu bytes\n", what, sent - mark);
  printFigure((std::string("terminal_bytes_") + name).c_str(), static_cast<double>(sent - mark));
  if (pagesDir.empty()) return;
  writePage(pagesDir + "/" + name + ".after");
  std::ofstream(pagesDir + "/changes", std::ios::app) << name << (full ? " full\n" : " diff\n");
}

int main(int argc, char** argv) {
  if (argc > 1) {
    pagesDir = argv[1];
    std::ofstream(pagesDir + "/changes", std::ios::trunc);
  }
  startHeadlessProgram();
  invalidateDisplay(&shown);
  consoleOps.present = renderToCounter;
  buildMainScreen();
  std::printf("%-34s %6zu bytes\n", "first full picture", sent);

  startChange("repaint");
  invalidateDisplay(&shown);
  renderToCounter();
  endChange("repaint", "full repaint (the channel table)", true);

  scriptCall([] { startChange("cursor"); });
  press(K_DOWN);
  scriptCall([] {
    endChange("cursor", "cursor move (Down)", false);
    startChange("cursor_up");
  });
  press(K_UP);
  scriptCall([] {
    endChange("cursor_up", "cursor move (Up)", false);
    startChange("digit");
  });
  type("1");
  scriptCall([] { endChange("digit", "one typed digit in the Rx cell", false); });
  press(K_ESC);
  scriptCall([] { startChange("menu"); });
  pressAlt();
  channelTableLoop();
  saveScreen(MAIN_SCREEN_BUFFER);
  scriptCall([] {
    endChange("menu", "opening a menu (File)", false);
    startChange("menu_close");
  });
  press(K_ESC);
  runMenus();
  restoreScreen(MAIN_SCREEN_BUFFER);
  endChange("menu_close", "closing the menu", false);
  return 0;
}
