// The program in a window of its own (--window) on an X display of its own (Xvfb), keys sent
// with xdotool, the window read back from the screen's pixels: the title screen, a lone Alt
// opening the menus, Shift held showing the Shift hints, Ctrl+F10 undoing a field edit, no shell
// without a terminal, Alt+F7 in the colour editor, the picture scaled with the window, a read of the
// demo radio, F3 and Enter ending the program; then closing the window asks the exit question, and
// closing it again ends the program with its settings written.
// Usage: e2e_window_walk ABSOLUTE-PATH-OF-zep71r
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "e2e_checks.h"
#include "program_fixture.h"
#include "x/window_screen.h"
#include "x/x_session.h"

namespace {

struct Walk {
  XSession* x;
  unsigned long window;
  WindowScreen screen;
  std::string why;

  // Read the window until `done` holds for what it shows.
  bool waitFor(const std::function<bool(const WindowScreen&)>& done, const std::string& what) {
    bool ok = waitUntil(
        [&] {
          why.clear();
          return readWindowScreen(x, window, &screen, &why) && done(screen);
        },
        20);
    if (!e2eCheck(ok, what)) std::printf("%s\n%s", why.c_str(), windowScreenText(screen).c_str());
    return ok;
  }
  bool waitForText(const std::string& text, const std::string& what) {
    return waitFor([&](const WindowScreen& s) { return windowScreenContains(s, text); }, what);
  }
  bool waitForRow(int row, const std::string& start, const std::string& what) {
    return waitFor([&](const WindowScreen& s) { return s.rows[row].compare(0, start.size(), start) == 0; },
                   what);
  }
  void keys(const std::string& args) { runXdotool(x, args); }
  std::string shown() { return windowScreenText(screen); }
  // Open the menus with a lone Alt and move right until the menu holding `item` is open (the
  // menus open where they were left).
  bool openMenuWith(const std::string& item, const std::string& what) {
    keys("key alt");
    if (!waitForText("Enter:Select", "the menus open")) return false;
    for (int moves = 0; moves < 8; ++moves) {
      if (windowScreenContains(screen, item)) return e2eCheck(true, what);
      std::string before = shown();
      keys("key Right");
      waitUntil([&] { return readWindowScreen(x, window, &screen, &why) && shown() != before; }, 10);
    }
    e2eCheck(false, what);
    std::printf("%s", shown().c_str());
    return false;
  }
};

const std::string HINTS = "  Arrows:Move  Alt:Menu  Enter:Input";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  XSession x;
  const int begun = beginXTest(&x, 1600, 1200, {"Xvfb", "xdotool"}, true);
  if (begun >= 0) return begun;
  Walk walk{&x, 0, {}, {}};

  // Without a desktop there is no window: the program says so and ends with status 8, cannot start.
  const std::string noDesktop = x.dir + "/no-desktop.txt";
  int status = std::system(("cd '" + x.dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + x.dir +
                            "' XDG_DATA_HOME='" + x.dir + "/data' '" + argv[1] +
                            "' --window --quiet </dev/null 2>'" + noDesktop + "'")
                               .c_str());
  const std::string said = readFileBytes(noDesktop);
  e2eCheck(WIFEXITED(status) && WEXITSTATUS(status) == 8 &&
               said.find("zep71r: no window can be opened") != std::string::npos,
           "without a desktop --window ends with status 8 and says why");

  pid_t program = startXProgram(&x, {argv[1], "--window", "--demo", "--quiet"});
  bool shown = waitUntil([&] { return findXWindow(&x, "ZEP-71R", &walk.window); }, 20);
  if (!e2eCheck(shown, "the window appears")) {
    stopXSession(&x);
    return 1;
  }
  walk.keys("windowfocus --sync " + std::to_string(walk.window));
  if (walk.waitForText("Press any key to start.", "the title screen is drawn with the font")) {
    e2eCheck(walk.screen.scale == 2, "a 1600x1200 desktop gets the picture at twice its size");
    int cell = 22 + 80 * 5;  // the Z of "ZEP-71R RADIO PROGRAMMING SOFTWARE", before the settings are read
    e2eCheck(walk.screen.rows[5][22] == 'Z' && walk.screen.fg[cell] == 15 && walk.screen.bg[cell] == 0,
             "the title is bright white on black, attribute 0Fh in the VGA colours");
    e2eCheck(static_cast<unsigned char>(walk.screen.rows[0][0]) == 0xC9,
             "the frame's corner is the glyph C9h");
    e2eCheck(!windowScreenContains(walk.screen, "F12 = Alt"), "the window needs no F12 for Alt");
  }
  e2eCheck(waitUntil([&] { return xKeyboardGrabbedElsewhere(&x); }, 10),
           "with the focus the window holds the keyboard, so desktop shortcuts reach it");
  walk.keys("key Return");
  if (walk.waitForRow(24, HINTS, "any key leads to the channel table")) {
    int cell = 2 + 80 * 24;
    e2eCheck(walk.screen.fg[cell] == 0 && walk.screen.bg[cell] == 7,
             "the hint line is black on grey, attribute 70h of the first run's black and white");
  }
  walk.keys("key alt");
  walk.waitForText("Save(=F4)", "a lone Alt press and release opens the menus");
  walk.keys("key Escape");
  walk.waitForRow(24, HINTS, "Esc closes them");
  walk.keys("keydown shift");
  walk.waitForRow(24, "S+F9:Ins  F10:Del", "Shift held shows the Shift hints");
  walk.keys("keyup shift");
  walk.waitForRow(24, HINTS, "releasing Shift restores the hints");

  walk.keys("key 1 5 0 Return");
  walk.waitForText("150.00000 150.00000", "150 goes into channel 1");
  walk.keys("key Left 1 4 5");
  walk.waitFor([](const WindowScreen& s) { return s.rows[7].find("145") != std::string::npos; },
               "typing into the Rx cell edits it");
  walk.keys("key ctrl+F10");
  walk.waitFor(
      [](const WindowScreen& s) {
        return s.rows[7].find("150.00000 150.00000") != std::string::npos &&
               s.rows[7].find("145") == std::string::npos;
      },
      "Ctrl+F10 puts the field's text back");

  walk.keys("key alt g");  // File -> Go to dos, with no terminal to run the shell in
  walk.waitForText("Can not go to DOS.", "without a terminal the shell cannot start, and the window says so");
  const std::string noTerminal = "no terminal to run the shell in";
  e2eCheck(waitUntil([&] { return xWindowTitle(&x, walk.window).find(noTerminal) != std::string::npos; }, 10),
           "the title says why: " + xWindowTitle(&x, walk.window));
  walk.keys("key Return");
  walk.waitForRow(24, HINTS, "any key goes back to the channel table");
  e2eCheck(waitUntil([&] { return xWindowTitle(&x, walk.window).find(noTerminal) == std::string::npos; }, 10),
           "and the key takes the reason off the title");

  walk.openMenuWith("Communication port", "the Setup menu");
  walk.keys("key d");
  walk.waitForText("Display Color Mode", "the Setup menu's display colour item");
  walk.keys("key c");
  walk.waitForText("Setup Display Color", "the colour editor opens");
  walk.keys("key alt+F7 alt+F9");  // hot letters and shadow one colour on
  walk.keys("key Escape");
  if (walk.waitForRow(24, "  Arrows:Move  Alt:Menu", "Esc leaves the colour editor")) {
    int cell = 2 + 80 * 24;
    e2eCheck(walk.screen.fg[cell] == 15 && walk.screen.bg[cell] == 2,
             "in colour the hint line is bright white on green, attribute 2Fh");
  }

  walk.keys("windowsize " + std::to_string(walk.window) + " 700 450");
  walk.waitFor([](const WindowScreen& s) { return s.scale == 1 && windowScreenContains(s, "150.00000"); },
               "a smaller window shows the picture at its own size");
  walk.keys("windowsize " + std::to_string(walk.window) + " 1300 850");
  walk.waitFor([](const WindowScreen& s) { return s.scale == 2 && windowScreenContains(s, "150.00000"); },
               "a larger window shows it twice as large, centred");

  // The demo radio answers on its serial line, which wakes the window's waits as keys do.
  walk.openMenuWith("Test mode", "the Program menu");
  walk.keys("key r");
  walk.waitForText("Read data from the radio.", "Program -> Read from radio");
  walk.keys("key Return");
  walk.waitForText("Done reading the radio data.", "the demo radio is read over its serial line");
  walk.keys("key space");
  walk.waitForText("151.62500 151.62500", "its channels are shown");

  walk.keys("key F3");
  walk.waitForText("Return to Dos !", "F3 asks before it ends the program");
  walk.keys("key Return");
  status = 0;
  bool ended = waitProgramExit(program, 20, &status);
  e2eCheck(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0, "Enter ends the program with status 0");
  if (!ended) kill(program, SIGTERM);
  const std::string settings = readFileBytes(x.dir + "/ZEP71R.BK");
  e2eCheck(settings.size() >= 10 && settings[8] == 0x0F && settings[9] == 0x02,
           "Alt+F7 and Alt+F9 reached the colour editor: the settings keep hot letter 0Fh and shadow 02h");

  // Closing the window is the user's exit: the program's exit question, Cancel keeps it running,
  // and a second close ends it as Ok does, the settings written.
  std::remove((x.dir + "/ZEP71R.BK").c_str());
  program = startXProgram(&x, {argv[1], "--window", "--quiet"});
  walk.window = 0;
  if (waitUntil([&] { return findXWindow(&x, "ZEP-71R", &walk.window); }, 20) &&
      walk.waitForText("Press any key to start.", "the program starts again")) {
    askXWindowToClose(&x, walk.window);
    walk.waitForText("Return to Dos !", "closing the window asks the exit question");
    walk.keys("key Escape");
    walk.waitForText("Press any key to start.", "Esc keeps the program running");
    askXWindowToClose(&x, walk.window);
    walk.waitForText("Return to Dos !", "a close asks again");
    askXWindowToClose(&x, walk.window);
    ended = waitProgramExit(program, 20, &status);
    e2eCheck(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0,
             "a second close ends it with status 0, as Ok does");
    if (!ended) kill(program, SIGTERM);
    e2eCheck(readFileBytes(x.dir + "/ZEP71R.BK").size() == 80, "closing the window writes the settings file");
  }
  stopXSession(&x);
  return e2eChecksEnd();
}
