// Bytes the terminal display sends for typical keys on the channel table: a cursor move, one
// typed digit, opening a menu, and a full repaint of the main screen. The program runs on the
// headless console, and every page it shows is rendered with the terminal renderer as a real
// terminal would receive it: once for a terminal that erases in the background colour (bce, as
// xterm, tmux, kitty and the Linux console do), once for one that does not. A key's figure is
// every byte sent between the two waits around it. The status line's clock is held still in the
// pages rendered (each scripted key costs a virtual second, which a real key does not); what one
// of its changes costs is shown on a line of its own.
// Requirement: a cursor move costs under 200 bytes (only changed cells are sent).
#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "editors/channel_table.h"
#include "menu/menus.h"
#include "platform/console.h"
#include "platform/terminal_display.h"
#include "platform/video.h"
#include "program_fixture.h"
#include "screen/screen_buffers.h"

namespace {
struct Terminal {
  DisplayOptions options;
  DisplayState shown;
  size_t sent;
  size_t mark;
};
}  // namespace

static Terminal terminals[2];  // without bce, with bce

static constexpr int CLOCK_ROW = 23, CLOCK_COLUMN = 30, CLOCK_CELLS = 20;  // "[ 12/22/2026 10:00 ]"
static uint8_t heldClock[2 * CLOCK_CELLS];
static bool clockHeld = false;

static void holdClock() {
  std::memcpy(heldClock, videoPage + 2 * (CLOCK_COLUMN + VIDEO_COLUMNS * CLOCK_ROW), sizeof heldClock);
  clockHeld = true;
}

static void renderToCounters() {
  uint8_t page[VIDEO_PAGE_BYTES];
  std::memcpy(page, videoPage, sizeof page);
  if (clockHeld)
    std::memcpy(page + 2 * (CLOCK_COLUMN + VIDEO_COLUMNS * CLOCK_ROW), heldClock, sizeof heldClock);
  for (Terminal& t : terminals) {
    std::string out;
    renderPage(page, videoCursor, videoBlinkSelected, true, t.options, &t.shown, &out);
    t.sent += out.size();
  }
}

static void report(const char* what) {
  std::printf("%-34s %7zu %7zu\n", what, terminals[0].sent - terminals[0].mark,
              terminals[1].sent - terminals[1].mark);
  for (Terminal& t : terminals) t.mark = t.sent;
}

static void markNow() {
  for (Terminal& t : terminals) t.mark = t.sent;
}

int main() {
  terminals[1].options.backgroundErase = true;
  startHeadlessProgram();
  for (Terminal& t : terminals) invalidateDisplay(&t.shown);
  consoleOps.present = renderToCounters;
  std::printf("%-34s %7s %7s\n", "bytes sent for", "no bce", "bce");
  buildMainScreen();
  report("first full picture");
  holdClock();
  scriptCall(markNow);
  press(K_DOWN);
  scriptCall([] { report("cursor move (Down)"); });
  press(K_UP);
  scriptCall([] { report("cursor move (Up)"); });
  type("1");
  scriptCall([] { report("one typed digit in the Rx cell"); });
  press(K_ESC);
  scriptCall(markNow);
  pressAlt();
  channelTableLoop();
  saveScreen(0);
  scriptCall([] { report("opening a menu (File)"); });
  press(K_ESC);
  runMenus();
  restoreScreen(0);
  report("closing the menu");
  clockHeld = false;
  renderToCounters();
  report("the clock, as it stands now");
  for (Terminal& t : terminals) invalidateDisplay(&t.shown);
  renderToCounters();
  report("full repaint of the main screen");
  return 0;
}
