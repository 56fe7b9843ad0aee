// The program in Debian's xterm on an X display of its own (Xvfb), keys sent with xdotool, the
// screen read back through xterm's own print-immediate action: the title names F12 for Alt, F12
// opens the menus, and Ctrl+F10, Shift+F9, Shift+F10, Alt+F7 and Alt+F9 arrive from xterm's
// legacy sequences; F3 and Enter end the program.
// Usage: e2e_xterm_walk ABSOLUTE-PATH-OF-zep71r
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "program_fixture.h"
#include "x/x_session.h"

namespace {

struct XtermWalk {
  XSession* x;
  unsigned long window = 0;
  std::string shots;              // the directory xterm prints its screen into
  std::vector<std::string> rows;  // the screen last printed, one string per row (UTF-8)

  // Ask xterm to print its screen (a click of the right button runs print-immediate) and read it.
  // A click that comes while xterm is still starting is lost: then it clicks again.
  bool printScreen() {
    for (const auto& entry : std::filesystem::directory_iterator(shots))
      std::filesystem::remove(entry.path());
    std::string text;
    auto printed = [&] {
      for (const auto& entry : std::filesystem::directory_iterator(shots)) {
        text = readFileBytes(entry.path().string());
        return std::count(text.begin(), text.end(), '\n') >= 25;
      }
      return false;
    };
    bool done = false;
    for (int attempt = 0; attempt < 10 && !done; ++attempt) {
      runXdotool(x, "mousemove --window " + std::to_string(window) + " 20 20 click 3");
      done = waitUntil(printed, 1);
    }
    rows.clear();
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    rows.resize(25);
    return done;
  }
  bool shows(const std::string& text) {
    for (const std::string& row : rows)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  bool waitFor(const std::function<bool()>& done, const std::string& what) {
    bool ok = waitUntil([&] { return printScreen() && done(); }, 20);
    if (!e2eCheck(ok, what)) {
      for (const std::string& row : rows) std::printf("|%s\n", row.c_str());
    }
    return ok;
  }
  bool waitForText(const std::string& text, const std::string& what) {
    return waitFor([&] { return shows(text); }, what);
  }
  bool rowHas(int row, const std::string& text) { return rows[row].find(text) != std::string::npos; }
  void keys(const std::string& args) { runXdotool(x, "key " + args); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  XSession x;
  const int begun = beginXTest(&x, 1600, 1200, {"Xvfb", "xdotool", "xterm"}, false);
  if (begun >= 0) return begun;
  XtermWalk walk{&x, 0, {}, {}};
  walk.shots = x.dir + "/shots";
  std::filesystem::create_directory(walk.shots);
  const std::string exitFile = x.dir + "/exit-status";
  const std::string run = "'" + std::string(argv[1]) + "' --quiet; echo $? > '" + exitFile + "'";
  startXProgram(&x,
                {"xterm", "-title", "zep71r-in-xterm", "-geometry", "80x25", "-u8", "-xrm",
                 "XTerm*printFileImmediate: " + walk.shots + "/screen", "-xrm", "XTerm*printOptsImmediate: 1",
                 "-xrm", "XTerm*printModeImmediate: 0", "-xrm",
                 "XTerm*VT100.translations: #override <Btn3Down>: print-immediate()", "-e", "sh", "-c", run});
  if (!e2eCheck(waitUntil([&] { return findXWindow(&x, "zep71r-in-xterm", &walk.window); }, 20),
                "xterm appears")) {
    stopXSession(&x);
    return 1;
  }
  runXdotool(&x, "windowfocus --sync " + std::to_string(walk.window));

  walk.waitForText("Press any key to start.", "the title screen");
  e2eCheck(walk.shows("F12 = Alt"), "xterm reports no lone Alt: the title names F12 for it");
  walk.keys("Return");
  walk.waitForText("Arrows:Move  Alt:Menu  Enter:Input", "any key leads to the channel table");
  walk.keys("F12");
  walk.waitForText("Save(=F4)", "F12 opens the menus as a lone Alt");
  walk.keys("Escape");
  walk.waitForText("Arrows:Move  Alt:Menu  Enter:Input", "Esc closes them");

  walk.keys("1 5 0 Return");
  walk.waitFor([&] { return walk.rowHas(7, "150.00000 150.00000"); }, "150 goes into channel 1");
  walk.keys("Left 1 4 5");
  walk.waitFor([&] { return walk.rowHas(7, "145"); }, "typing into the Rx cell edits it");
  walk.keys("ctrl+F10");
  walk.waitFor([&] { return walk.rowHas(7, "150.00000 150.00000") && !walk.rowHas(7, "145"); },
               "Ctrl+F10 (CSI 21;5~) puts the field's text back");
  walk.keys("shift+F9");
  walk.waitFor([&] { return !walk.rowHas(7, "150.00000") && walk.rowHas(8, "150.00000 150.00000"); },
               "Shift+F9 (CSI 20;2~) inserts an empty channel 1");
  walk.keys("shift+F10");
  walk.waitFor([&] { return walk.rowHas(7, "150.00000 150.00000") && !walk.rowHas(8, "150.00000"); },
               "Shift+F10 (CSI 21;2~) deletes it again");

  walk.keys("F12 Right Right Right Right d");
  walk.waitForText("Display Color Mode", "the Setup menu's display colour item");
  walk.keys("c");
  walk.waitForText("Setup Display Color", "the colour editor opens");
  walk.keys("alt+F7 alt+F9");  // CSI 18;3~ and CSI 20;3~
  walk.keys("Escape");
  walk.waitForText("Arrows:Move  Alt:Menu", "Esc leaves the colour editor");

  walk.keys("F3");
  walk.waitForText("Return to Dos !", "F3 asks before it ends the program");
  walk.keys("Return");
  bool ended = waitUntil([&] { return readFileBytes(exitFile) == "0\n"; }, 20);
  e2eCheck(ended, "Enter ends the program with status 0");
  std::string settings = readFileBytes(x.dir + "/ZEP71R.BK");
  e2eCheck(settings.size() == 80 && settings[8] == 0x0F && settings[9] == 0x02,
           "Alt+F7 and Alt+F9 reached the colour editor: the settings keep hot letter 0Fh and shadow 02h");
  stopXSession(&x);
  return e2eChecksEnd();
}
