// Bytes the terminal display sends for typical keys on the channel table: a cursor move, one
// typed digit, opening a menu. The program runs on the headless console, and every page it shows
// is rendered with the terminal renderer as a real terminal would receive it.
// Requirement: a cursor move costs under 200 bytes (only changed cells are sent).
#include <cstdio>
#include <string>

#include "app/program.h"
#include "editors/channel_table.h"
#include "menu/menus.h"
#include "platform/console.h"
#include "platform/terminal_display.h"
#include "platform/video.h"
#include "program_fixture.h"
#include "screen/screen_buffers.h"

static DisplayState shown;
static DisplayOptions options{false, false};
static size_t sent = 0;

static void renderToCounter() {
  std::string out;
  renderPage(videoPage, videoCursor, videoBlinkSelected, true, options, &shown, &out);
  sent += out.size();
}

static size_t mark = 0;
static void report(const char* what) {
  std::printf("%-34s %6zu bytes\n", what, sent - mark);
  mark = sent;
}

int main() {
  startHeadlessProgram();
  invalidateDisplay(&shown);
  consoleOps.present = renderToCounter;
  buildMainScreen();
  report("first full picture");
  scriptCall([] { mark = sent; });
  press(K_DOWN);
  scriptCall([] { report("cursor move (Down)"); });
  press(K_UP);
  scriptCall([] { report("cursor move (Up)"); });
  type("1");
  scriptCall([] { report("one typed digit in the Rx cell"); });
  press(K_ESC);
  scriptCall([] { mark = sent; });
  pressAlt();
  channelTableLoop();
  saveScreen(0);
  scriptCall([] { report("opening a menu (File)"); });
  press(K_ESC);
  runMenus();
  restoreScreen(0);
  report("closing the menu");
  return 0;
}
