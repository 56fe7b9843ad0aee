// The window as a desktop program, on an X display of its own with no window manager: it survives
// any size (300x200, 100x50) and shows what fits; Alt held while the focus goes is no lone Alt;
// Alt+Enter and F11 switch full screen, Ctrl+Minus and Ctrl+Plus the scale, which is kept for the
// next start and --scale overrides; Ctrl+Shift+C copies the screen's text (read back with xclip);
// Print Screen prints it, or says "Printer not ready."; Ctrl+Alt lets the keyboard go until a
// click; the title names the data file and says when the keyboard is captured. A close during a
// write waits for its last block; Print Screen in the test mode only says so on the title. When
// the X server goes away the settings are still written.
// Usage: e2e_window_desktop ABSOLUTE-PATH-OF-zep71r (zep71r-radiosim is found beside it)
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "e2e_checks.h"
#include "files_fixture.h"
#include "program_fixture.h"
#include "x/window_screen.h"
#include "x/x_session.h"

namespace {

const std::string HINTS = "  Arrows:Move  Alt:Menu  Enter:Input";
const std::string DASH = " \xE2\x80\x94 ";
const std::string CAPTURED = DASH + "keyboard captured (Ctrl+Alt releases it)";

struct Desk {
  XSession* x;
  unsigned long window = 0;
  WindowScreen screen;
  std::string why;

  bool waitFor(const std::function<bool(const WindowScreen&)>& done, const std::string& what,
               int seconds = 20) {
    bool ok = waitUntil(
        [&] {
          why.clear();
          return readWindowScreen(x, window, &screen, &why) && done(screen);
        },
        seconds);
    if (!e2eCheck(ok, what)) std::printf("%s\n%s", why.c_str(), windowScreenText(screen).c_str());
    return ok;
  }
  bool waitForText(const std::string& text, const std::string& what) {
    return waitFor([&](const WindowScreen& s) { return windowScreenContains(s, text); }, what);
  }
  bool waitForTitle(const std::function<bool(const std::string&)>& done, const std::string& what) {
    bool ok = waitUntil([&] { return done(xWindowTitle(x, window)); }, 20);
    if (!e2eCheck(ok, what)) std::printf("the title: %s\n", xWindowTitle(x, window).c_str());
    return ok;
  }
  bool waitForSize(int width, int height, const std::string& what) {
    int l, t, w = 0, h = 0;
    bool ok = waitUntil(
        [&] { return xWindowGeometry(x, window, &l, &t, &w, &h) && w == width && h == height; }, 20);
    if (!e2eCheck(ok, what)) std::printf("the window is %dx%d\n", w, h);
    return ok;
  }
  void keys(const std::string& args) { runXdotool(x, args); }
  void focus() { keys("windowfocus --sync " + std::to_string(window)); }
  bool start(const std::vector<std::string>& argv, pid_t* program) {
    *program = startXProgram(x, argv);
    window = 0;
    if (!e2eCheck(waitUntil([&] { return findXWindow(x, "ZEP-71R", &window); }, 20), "the window appears"))
      return false;
    focus();
    return waitForText("Press any key to start.", "the title screen");
  }
  bool openMenuWith(const std::string& item) {
    keys("key alt");
    if (!waitForText("Enter:Select", "the menus open")) return false;
    for (int moves = 0; moves < 8; ++moves) {
      if (windowScreenContains(screen, item)) return true;
      std::string before = windowScreenText(screen);
      keys("key Right");
      waitUntil(
          [&] { return readWindowScreen(x, window, &screen, &why) && windowScreenText(screen) != before; },
          10);
    }
    return e2eCheck(false, "a menu holds " + item);
  }
};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The emulated radio on a pseudo-terminal, every frame it hears on a line of `log`.
pid_t startRadio(const std::string& radiosim, const std::string& log, std::string* device) {
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    execl(radiosim.c_str(), radiosim.c_str(), "--verbose", "--write-delay", "25",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  waitUntil(
      [&] {
        std::string text = readFileBytes(log);
        if (text.find('\n') == std::string::npos) return false;
        *device = text.substr(0, text.find('\n'));
        return true;
      },
      10);
  return pid;
}

int answeredWrites(const std::string& log) {
  std::istringstream lines(readFileBytes(log));
  int count = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("W ", 0) == 0 && line.find("no answer") == std::string::npos) ++count;
  return count;
}

bool exitedWith(pid_t program, int code) {
  int status = 0;
  bool ended = waitProgramExit(program, 30, &status);
  if (!ended) kill(program, SIGTERM);
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  XSession x;
  const int begun = beginXTest(&x, 1600, 1200, {"Xvfb", "xdotool", "xclip"}, true);
  if (begun >= 0) return begun;
  Desk desk{&x, 0, {}, {}};
  const std::string printerDir = x.dir + "/printer";
  const std::string printed = printerDir + "/LPT1.PRN";
  const std::string kept = x.dir + "/config/zep71r/window.conf";
  mkdir(printerDir.c_str(), 0700);

  pid_t program = -1;
  if (desk.start({argv[1], "--window", "--quiet", "--lpt1", printed}, &program)) {
    desk.waitForTitle([](const std::string& t) { return t == "ZEP-71R" + DASH + "ZEP71R.DAT" + CAPTURED; },
                      "the title names the data file and says that the keyboard is captured");
    desk.keys("key Return");
    desk.waitForText(HINTS, "the channel table");

    // Any size: what fits is drawn (and readable), the rest cut; the menus change the rows
    // beyond the window's edge meanwhile.
    struct Size {
      int width, height, columns, rows;
    } sizes[] = {{300, 200, 37, 12}, {100, 50, 12, 3}};
    const std::string menuBar = desk.screen.rows[0];
    for (const Size& size : sizes) {
      const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
      desk.keys("windowsize " + std::to_string(desk.window) + " " + std::to_string(size.width) + " " +
                std::to_string(size.height));
      desk.keys("key alt");
      desk.keys("key Escape");
      desk.waitFor(
          [&](const WindowScreen& s) {
            return s.scale == 1 && s.shownColumns == size.columns && s.shownRows == size.rows &&
                   s.rows[0].substr(0, size.columns) == menuBar.substr(0, size.columns);
          },
          "a window of " + what + " shows the cells that fit");
      e2eCheck(waitpid(program, nullptr, WNOHANG) == 0, "the program lives on at " + what);
    }
    desk.keys("windowsize " + std::to_string(desk.window) + " 1280 800");
    desk.waitFor([](const WindowScreen& s) { return s.scale == 2 && s.rows[24].rfind(HINTS, 0) == 0; },
                 "grown again, the window shows the whole screen");

    // Alt held while the focus goes elsewhere and let go there: no lone Alt, the menus stay shut.
    desk.keys("keydown alt");
    desk.keys("windowfocus " + std::to_string(xRootWindow(&x)));
    desk.keys("keyup alt");
    desk.focus();
    desk.keys("key 1 5 0 Return");
    desk.waitFor(
        [](const WindowScreen& s) {
          return s.rows[7].find("150.00000 150.00000") != std::string::npos &&
                 s.rows[24].rfind(HINTS, 0) == 0;
        },
        "after the focus went with Alt held, the channel table still takes the keys");

    // Alt+Enter and F11: full screen and back; the Enter never reaches the channel table.
    WindowScreen before = desk.screen;
    desk.keys("key alt+Return");
    desk.waitForSize(1600, 1200, "Alt+Enter makes the window the whole screen");
    desk.waitFor(
        [&](const WindowScreen& s) {
          for (int row = 4; row < VIDEO_ROWS; ++row)
            if (s.rows[row] != before.rows[row]) return false;
          return std::equal(s.fg + 80 * 4, s.fg + 80 * 25, before.fg + 80 * 4) &&
                 std::equal(s.bg + 80 * 4, s.bg + 80 * 25, before.bg + 80 * 4);
        },
        "the Enter and the Alt of it reach the program not at all: no edit, no menus");
    desk.keys("key F11");
    desk.waitForSize(1280, 800, "F11 gives the window back its size");

    // The scale: Ctrl+Minus and Ctrl+Plus, kept for the next start.
    desk.keys("key ctrl+minus");
    desk.waitForSize(640, 400, "Ctrl+Minus makes the picture one size smaller");
    e2eCheck(waitUntil([&] { return readFileBytes(kept) == "scale=1\n"; }, 10), "and the scale 1 is kept");
    desk.keys("key ctrl+plus");
    desk.waitForSize(1280, 800, "Ctrl+Plus one size larger");
    desk.keys("key ctrl+plus");
    desk.waitFor([](const WindowScreen& s) { return s.scale == 2; }, "no larger than the desktop takes");
    e2eCheck(readFileBytes(kept) == "scale=2\n", "the scale 2 is kept");

    // The screen's text onto the clipboard, in Unicode.
    desk.keys("key ctrl+shift+c");
    std::string clip;
    e2eCheck(waitUntil(
                 [&] {
                   clip = shellOutput("DISPLAY=" + x.display +
                                      " timeout 5 xclip -o -selection clipboard 2>/dev/null");
                   return clip.find("150.00000 150.00000") != std::string::npos;
                 },
                 10),
             "Ctrl+Shift+C puts the screen's text on the clipboard");
    e2eCheck(clip.find("Arrows:Move  Alt:Menu") != std::string::npos &&
                 clip.find("\xE2\x95\x91") != std::string::npos,
             "with the key hints and the table's lines as box drawing characters");
    desk.waitFor([](const WindowScreen& s) { return s.rows[24].rfind(HINTS, 0) == 0; },
                 "the C never reached the program");

    // Print Screen: the screen's text to LPT1; a printer that is gone: the program's own dialog.
    desk.keys("key Print");
    e2eCheck(waitUntil(
                 [&] { return readFileBytes(printed).find("150.00000 150.00000") != std::string::npos; }, 10),
             "Print Screen prints the screen's text to LPT1");
    std::filesystem::remove_all(printerDir);
    desk.keys("key Print");
    desk.waitForText("Printer not ready.", "a printer that cannot be reached: \"Printer not ready.\"");
    desk.keys("key Escape");
    desk.waitFor([](const WindowScreen& s) { return s.rows[24].rfind(HINTS, 0) == 0; }, "Esc gives up");

    // Ctrl and Alt together let the keyboard go, and the Alt is no lone Alt; a click takes it again.
    desk.keys("key ctrl+alt");
    e2eCheck(waitUntil([&] { return !xKeyboardGrabbedElsewhere(&x); }, 10), "Ctrl+Alt lets the keyboard go");
    desk.waitForTitle([](const std::string& t) { return t == "ZEP-71R" + DASH + "ZEP71R.DAT"; },
                      "and the title no longer says it is captured");
    desk.keys("key 1 4 5 Return");
    desk.waitFor([](const WindowScreen& s) { return s.rows[7].find("145.00000") != std::string::npos; },
                 "the window still has the focus, and no menu opened");
    desk.keys("mousemove --window " + std::to_string(desk.window) + " 200 200 click 1");
    e2eCheck(waitUntil([&] { return xKeyboardGrabbedElsewhere(&x); }, 10),
             "a click takes the keyboard again");
    desk.waitForTitle([](const std::string& t) { return endsWith(t, CAPTURED); }, "and the title says so");

    askXWindowToClose(&x, desk.window);
    desk.waitForText("Return to Dos !", "closing the window asks the exit question");
    desk.keys("key Return");
    e2eCheck(exitedWith(program, 0), "Ok ends the program with status 0");
  }

  // The kept scale opens the next window; --scale overrides it.
  if (desk.start({argv[1], "--window", "--quiet"}, &program)) {
    desk.waitForSize(1280, 800, "the next start opens at the kept scale");
    kill(program, SIGTERM);
    waitProgramExit(program, 20, nullptr);
  }
  writeBytes(kept, "scale=1\n");
  if (desk.start({argv[1], "--window", "--quiet", "--scale", "2"}, &program)) {
    desk.waitForSize(1280, 800, "--scale 2 opens at twice the size whatever is kept");
    kill(program, SIGTERM);
    waitProgramExit(program, 20, nullptr);
  }

  // A radio: Print Screen in the test mode only says on the title that it waits; a close during a
  // write lets the write finish, says so on the title, and then ends the program.
  const std::string radiosim = std::filesystem::path(argv[1]).parent_path() / "zep71r-radiosim";
  const std::string frames = x.dir + "/frames.txt";
  std::string device;
  pid_t radio = startRadio(radiosim, frames, &device);
  e2eCheck(!device.empty(), "the emulated radio serves " + device);
  if (!device.empty() && desk.start({argv[1], "--window", "--quiet", "--com1", device}, &program)) {
    desk.keys("key Return");
    desk.openMenuWith("Test mode");
    desk.keys("key r");
    desk.waitForText("Read data from the radio.", "Program -> Read from radio");
    desk.keys("key Return");
    desk.waitForText("Done reading the radio data.", "the radio is read");
    desk.keys("key space");
    desk.openMenuWith("Test mode");
    desk.keys("key t");
    desk.waitForText("Test Mode Channel & Signalling", "the test mode");
    desk.keys("key Print");
    desk.waitForTitle(
        [](const std::string& t) {
          return t.find("no Print Screen during a radio operation") != std::string::npos;
        },
        "Print Screen in the test mode says on the title that it is not done");
    desk.keys("key Escape");
    desk.waitForText(HINTS, "Esc leaves the test mode");

    desk.openMenuWith("Test mode");
    desk.keys("key w");
    desk.waitForText("Write data to the radio.", "Program -> Write to radio");
    desk.keys("key Return");
    desk.waitForText("Now Data Writing.", "the write begins");
    askXWindowToClose(&x, desk.window);
    desk.waitForTitle(
        [](const std::string& t) { return t.find(DASH + "closing after the write") != std::string::npos; },
        "the title says the window closes after the write");
    e2eCheck(exitedWith(program, 0), "after the write the program ends with status 0");
    e2eCheck(answeredWrites(frames) == 123,
             "the radio got every block of the write: " + std::to_string(answeredWrites(frames)) + " of 123");
  }
  if (radio > 0) {
    kill(radio, SIGTERM);
    waitpid(radio, nullptr, 0);
  }

  // The X server goes away: the settings are written and the program ends as on a hang-up.
  std::remove((x.dir + "/ZEP71R.BK").c_str());
  if (desk.start({argv[1], "--window", "--quiet"}, &program)) {
    stopXServer(&x);
    int status = 0;
    bool ended = waitProgramExit(program, 20, &status);
    if (!ended) kill(program, SIGKILL);
    e2eCheck(ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP,
             "without its X server the program ends as on a hang-up");
    e2eCheck(readFileBytes(x.dir + "/ZEP71R.BK").size() == 80, "with its settings written");
  }
  stopXSession(&x);
  return e2eChecksEnd();
}
