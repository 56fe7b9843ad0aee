// Bytes the terminal display sends for typical changes on the channel table: a full repaint, a
// cursor move, one typed digit, opening a menu and closing it, and a change of the status line's
// clock. The program runs on the headless console, and every page it shows is rendered with the
// terminal renderer as a real terminal would receive it: in the 16 colours (a TERM that names no
// 256 colours, such as xterm) once for a terminal that erases in the background colour (bce, as
// xterm, tmux, kitty and the Linux console do) and once for one that does not; and as
// xterm-256color gets it, bce with the 256-colour palette's VGA colours (figures
// terminal_bytes_256_NAME). A change's figure is every byte sent between the two
// waits around it. The status line's clock is held still in the pages rendered while the keys are
// measured (each scripted key costs a virtual second, which a real key does not, and the clock's
// colon blinks with the second): a key's figure is the key's own change; what the clock costs when
// its second changes is measured on its own, last.
// Requirement: a cursor move costs under 200 bytes (only changed cells are sent).
//
// With a directory, the page before and after each change (as rendered, the held clock included)
// is written there (PAGES-DIR/NAME.before and .after, and PAGES-DIR/changes listing "NAME
// full|diff"), for bench_ncurses_bytes to draw the same changes with ncurses.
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
#include "platform/pc_clock.h"
#include "platform/terminal_display.h"
#include "platform/video.h"
#include "program_fixture.h"
#include "screen/buffer_numbers.h"
#include "screen/clock.h"
#include "screen/screen_buffers.h"

namespace {
struct Terminal {
  const char* figurePrefix;  // the figures' names: PREFIX + the change's name
  DisplayOptions options;
  DisplayState shown;
  size_t sent;
  size_t mark;
};
}  // namespace

// The bce terminal in 16 colours is the one ncurses is compared with (drawn in the same 16).
static Terminal terminals[3] = {{"terminal_bytes_nobce_", {}, {}, 0, 0},
                                {"terminal_bytes_", {false, false, true}, {}, 0, 0},
                                {"terminal_bytes_256_", {false, false, true, true}, {}, 0, 0}};
static std::string pagesDir;

static uint8_t heldClock[2 * CLOCK_CELLS];
static bool clockHeld = false;

static void holdClock() {
  std::memcpy(heldClock, videoPage + 2 * (CLOCK_COLUMN + VIDEO_COLUMNS * CLOCK_ROW), sizeof heldClock);
  clockHeld = true;
}

// The page as the terminals are sent it: the video page, with the held clock while it is held.
static void pageAsRendered(uint8_t* page) {
  std::memcpy(page, videoPage, VIDEO_PAGE_BYTES);
  if (clockHeld)
    std::memcpy(page + 2 * (CLOCK_COLUMN + VIDEO_COLUMNS * CLOCK_ROW), heldClock, sizeof heldClock);
}

static void renderToCounters() {
  uint8_t page[VIDEO_PAGE_BYTES];
  pageAsRendered(page);
  for (Terminal& t : terminals) {
    std::string out;
    renderPage(page, videoCursor, videoBlinkSelected, true, t.options, &t.shown, &out);
    t.sent += out.size();
  }
}

// The page as rendered and the cursor as a file: the 4,000 bytes of the cells, the cursor's start
// and end lines, column and row, and the blink select.
static void writePage(const std::string& path) {
  uint8_t page[VIDEO_PAGE_BYTES];
  pageAsRendered(page);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(page), 2 * VIDEO_COLUMNS * VIDEO_ROWS);
  const uint8_t cursor[6] = {videoCursor.startLine,
                             videoCursor.endLine,
                             static_cast<uint8_t>(videoCursor.column),
                             static_cast<uint8_t>(videoCursor.row),
                             static_cast<uint8_t>(videoBlinkSelected ? 1 : 0),
                             0};
  out.write(reinterpret_cast<const char*>(cursor), sizeof cursor);
}

static void startChange(const char* name) {
  for (Terminal& t : terminals) t.mark = t.sent;
  if (!pagesDir.empty()) writePage(pagesDir + "/" + name + ".before");
}

static void endChange(const char* name, const char* what, bool full) {
  std::printf("%-38s %7zu %7zu %7zu\n", what, terminals[0].sent - terminals[0].mark,
              terminals[1].sent - terminals[1].mark, terminals[2].sent - terminals[2].mark);
  for (const Terminal& t : terminals)
    printFigure((std::string(t.figurePrefix) + name).c_str(), static_cast<double>(t.sent - t.mark));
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
  for (Terminal& t : terminals) invalidateDisplay(&t.shown);
  consoleOps.present = renderToCounters;
  std::printf("%-38s %7s %7s %7s\n", "bytes sent for", "no bce", "bce", "bce 256");
  buildMainScreen();
  std::printf("%-38s %7zu %7zu %7zu\n", "first full picture", terminals[0].sent, terminals[1].sent,
              terminals[2].sent);
  holdClock();

  startChange("repaint");
  for (Terminal& t : terminals) invalidateDisplay(&t.shown);
  renderToCounters();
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

  // The clock let go and brought up to date, then one second on: its colon blinks.
  clockHeld = false;
  renderToCounters();
  startChange("clock");
  advanceVirtualClock(1000);
  drawClock(CLOCK_TICK);
  renderToCounters();
  endChange("clock", "the status-line clock, a second on", false);
  return 0;
}
