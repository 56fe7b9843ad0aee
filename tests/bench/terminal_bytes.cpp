// Bytes the terminal display sends for typical changes on the channel table: a full repaint, a
// cursor move, one typed digit and the Esc after it, opening a menu and closing it, and a change of
// the status line's clock. The program runs on the headless console, and every page it shows is
// rendered with the terminal renderer as a real terminal of the given type would receive it: the
// colours and the erasing in the background colour (bce) the program chooses for that TERM
// (xterm-256color and tmux-256color: bce and the 256-colour palette's VGA colours; linux: bce and
// the 16 ANSI colours), the cells as they are drawn and the cursor at each wait, as the terminal
// session sends them. A change's figure is every byte sent between the two waits around it. The
// status line's clock is held still in the pages rendered while the keys are measured (each
// scripted key costs a virtual second, which a real key does not, and the clock's colon blinks
// with the second): a key's figure is the key's own change; what the clock costs when its second
// changes is measured on its own, last. Figures terminal_bytes_TERM_NAME, TERM with "_" for "-".
// Requirement: a cursor move costs under 200 bytes (only changed cells are sent).
//
// With a directory, the page before and after each change (as rendered, the held clock included)
// is written there (PAGES-DIR/NAME.before and .after, and PAGES-DIR/changes listing "NAME
// full|diff"), for bench_ncurses_bytes to draw the same changes with ncurses.
//
// Usage: bench_terminal_bytes TERM [PAGES-DIR]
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
  std::string figurePrefix;  // the figures' names: PREFIX + the change's name
  DisplayOptions options;
  DisplayState shown;
  size_t sent;
  size_t mark;
};
}  // namespace

static Terminal terminal;
static std::string pagesDir;
static void (*headlessWait)(uint64_t untilMillis) = nullptr;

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

// A change of the page: its cells, as the session shows them at once.
static void renderToCounters() {
  uint8_t page[VIDEO_PAGE_BYTES];
  pageAsRendered(page);
  std::string out;
  renderPageCells(page, videoBlinkSelected, true, terminal.options, &terminal.shown, &out);
  terminal.sent += out.size();
}

// A wait: the cursor where the page has it, as the session settles it then.
static void settleCursor() {
  std::string out;
  renderCursor(videoCursor, &terminal.shown, &out);
  terminal.sent += out.size();
}

static void waitSettlingTheCursor(uint64_t untilMillis) {
  settleCursor();
  headlessWait(untilMillis);
}

// The whole page and the cursor, as after a repaint.
static void renderWhole() {
  renderToCounters();
  settleCursor();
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
  terminal.mark = terminal.sent;
  if (!pagesDir.empty()) writePage(pagesDir + "/" + name + ".before");
}

static void endChange(const char* name, const char* what, bool full) {
  std::printf("%-38s %7zu\n", what, terminal.sent - terminal.mark);
  printFigure((terminal.figurePrefix + name).c_str(), static_cast<double>(terminal.sent - terminal.mark));
  if (pagesDir.empty()) return;
  writePage(pagesDir + "/" + name + ".after");
  std::ofstream(pagesDir + "/changes", std::ios::app) << name << (full ? " full\n" : " diff\n");
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TERM [PAGES-DIR]\n", argv[0]);
    return 2;
  }
  const std::string term = argv[1];
  chooseTerminalColours(nullptr, term.c_str(), nullptr, false, &terminal.options);
  terminal.options.backgroundErase = terminalErasesInBackground(term.c_str(), term.rfind("tmux", 0) == 0);
  terminal.figurePrefix = "terminal_bytes_";
  for (char c : term) terminal.figurePrefix += c == '-' ? '_' : c;
  terminal.figurePrefix += "_";
  if (argc > 2) {
    pagesDir = argv[2];
    std::ofstream(pagesDir + "/changes", std::ios::trunc);
  }
  startHeadlessProgram();
  invalidateDisplay(&terminal.shown);
  consoleOps.present = renderToCounters;
  headlessWait = consoleOps.waitInput;
  consoleOps.waitInput = waitSettlingTheCursor;
  std::printf("bytes sent to a terminal of type %s for\n", term.c_str());
  buildMainScreen();
  settleCursor();
  std::printf("%-38s %7zu\n", "first full picture", terminal.sent);
  holdClock();

  startChange("repaint");
  invalidateDisplay(&terminal.shown);
  renderWhole();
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
  scriptCall([] {
    endChange("digit", "one typed digit in the Rx cell", false);
    startChange("digit_escape");
  });
  press(K_ESC);
  scriptCall([] { endChange("digit_escape", "Esc after the digit", false); });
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
  settleCursor();
  endChange("menu_close", "closing the menu", false);

  // The clock let go and brought up to date, then one second on: its colon blinks.
  clockHeld = false;
  renderWhole();
  startChange("clock");
  advanceVirtualClock(1000);
  drawClock(CLOCK_TICK);
  renderWhole();
  endChange("clock", "the status-line clock, a second on", false);
  return 0;
}
