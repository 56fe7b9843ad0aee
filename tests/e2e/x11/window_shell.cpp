// The window started from a terminal (tmux, on an X display of its own): File -> Go to dos runs
// the shell in that terminal under the banner the window shows, and after EXIT the window carries
// on; F3 and Enter then end the program normally in the terminal.
// Usage: e2e_window_shell ABSOLUTE-PATH-OF-zep71r
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "e2e_checks.h"
#include "x/window_screen.h"
#include "x/x_session.h"

namespace {}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  XSession x;
  const int begun = beginXTest(&x, 1600, 1200, {"Xvfb", "xdotool", "tmux"}, true);
  if (begun >= 0) return begun;
  std::string why;  // what a failed read of the window's screen found
  const std::string tmux = "tmux -L zep71r-window-shell-" + std::to_string(getpid()) + " ";
  auto pane = [&] { return shellOutput(tmux + "capture-pane -p -t shell"); };
  auto paneShows = [&](const std::string& text) { return pane().find(text) != std::string::npos; };
  // The terminal runs a script: the program with a plain shell for "Go to dos", then its status.
  const std::string script = x.dir + "/run.sh";
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f,
                 "cd '%s' && export DISPLAY=%s HOME='%s' XDG_DATA_HOME='%s/data' XDG_CONFIG_HOME='%s/config' "
                 "SHELL=/bin/sh PS1='shell> '\n"
                 "'%s' --window --quiet\necho \"EXITED $?\"\nsleep 600\n",
                 x.dir.c_str(), x.display.c_str(), x.dir.c_str(), x.dir.c_str(), x.dir.c_str(), argv[1]);
    std::fclose(f);
  }
  std::system((tmux + "-f /dev/null new-session -d -s shell -x 80 -y 25 'sh " + script + "'").c_str());

  unsigned long window = 0;
  WindowScreen screen;
  auto windowShows = [&](const std::string& text) {
    return readWindowScreen(&x, window, &screen, &why) && windowScreenContains(screen, text);
  };
  if (e2eCheck(waitUntil([&] { return findXWindow(&x, "ZEP-71R", &window); }, 20), "the window appears")) {
    runXdotool(&x, "windowfocus --sync " + std::to_string(window));
    e2eCheck(waitUntil([&] { return windowShows("Press any key to start."); }, 20), "the title screen");
    runXdotool(&x, "key Return");
    e2eCheck(waitUntil([&] { return windowShows("Alt:Menu"); }, 20), "the channel table");
    runXdotool(&x, "key alt g");
    e2eCheck(waitUntil([&] { return windowShows("Type EXIT to return to QMX"); }, 20),
             "the window shows the banner");
    e2eCheck(waitUntil([&] { return paneShows("shell>"); }, 20),
             "the shell runs in the terminal it was started from");
    e2eCheck(!xKeyboardGrabbedElsewhere(&x), "meanwhile the window lets the keyboard go");
    std::system((tmux + "send-keys -t shell 'echo ran in terminal $((6 * 7))' Enter").c_str());
    e2eCheck(waitUntil([&] { return paneShows("ran in terminal 42"); }, 20),
             "the shell takes the terminal's keys");
    std::system((tmux + "send-keys -t shell exit Enter").c_str());
    e2eCheck(waitUntil([&] { return windowShows("Alt:Menu"); }, 20),
             "after EXIT the window shows the channel table");
    runXdotool(&x, "windowfocus --sync " + std::to_string(window));
    e2eCheck(waitUntil([&] { return xKeyboardGrabbedElsewhere(&x); }, 10), "and takes it again afterwards");
    runXdotool(&x, "key F3");
    e2eCheck(waitUntil([&] { return windowShows("Return to Dos !"); }, 20),
             "the window still takes the keys");
    runXdotool(&x, "key Return");
    e2eCheck(waitUntil([&] { return paneShows("EXITED 0"); }, 20),
             "F3 and Enter end the program with status 0");
  }
  if (e2eFailures() > 0) std::printf("---- terminal ----\n%s", pane().c_str());
  std::system((tmux + "kill-server >/dev/null 2>&1").c_str());
  stopXSession(&x);
  return e2eChecksEnd();
}
