// SIGTSTP sent to the program in its window (--window, on Xvfb) while the transmitter is keyed in
// the test mode, with zep71r-radiosim --verbose on COM1 telling every frame it hears: the key
// release goes out before the program stops, and after SIGCONT the window shows RX highlighted
// again and the next Space keys the transmitter with nothing sent in between.
// Usage: e2e_window_stop ABSOLUTE-PATH-OF-zep71r
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "program_fixture.h"
#include "x/window_screen.h"
#include "x/x_session.h"

namespace {

constexpr int RX_CELL = 21 + 80 * 7;  // "RX" of the test box; "TX" is the cell below
constexpr int TX_CELL = 21 + 80 * 8;

// The radio simulator with its output (the device, then a line per frame) in outPath.
pid_t startRadioSim(const std::string& program, const std::string& outPath) {
  const std::string sim = program.substr(0, program.rfind('/') + 1) + "zep71r-radiosim";
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(126);
    dup2(out, 1);
    execl(sim.c_str(), sim.c_str(), "--model-preset", "RV-4410", "--verbose", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    out.push_back(text.substr(from, end - from));
  return out;
}

// The frames heard after the first `after` lines, without the state the simulator adds.
std::vector<std::string> framesAfter(const std::string& outPath, size_t after) {
  std::vector<std::string> all = lines(readFileBytes(outPath)), frames;
  for (size_t i = after; i < all.size(); ++i) frames.push_back(all[i].substr(0, all[i].find("  [")));
  return frames;
}

bool stopped(pid_t pid) {
  std::string stat = readFileBytes("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'T';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  XSession x;
  const int begun = beginXTest(&x, 1000, 800, {"Xvfb", "xdotool"}, true);
  if (begun >= 0) return begun;
  std::string why;  // what a failed read of the window's screen found
  const std::string simOut = x.dir + "/sim.out";
  pid_t sim = startRadioSim(argv[1], simOut);
  std::string device;
  waitUntil(
      [&] {
        std::vector<std::string> out = lines(readFileBytes(simOut));
        if (!out.empty()) device = out[0];
        return !device.empty();
      },
      10);
  pid_t program = startXProgram(&x, {argv[1], "--window", "--quiet", "--com1", device});
  unsigned long window = 0;
  WindowScreen screen;
  auto waitFor = [&](auto done, const std::string& what) {
    bool ok = waitUntil([&] { return readWindowScreen(&x, window, &screen, &why) && done(); }, 20);
    if (!e2eCheck(ok, what)) std::printf("%s\n%s", why.c_str(), windowScreenText(screen).c_str());
    return ok;
  };
  auto shows = [&](const char* text) {
    return [&screen, text] { return windowScreenContains(screen, text); };
  };
  auto heard = [&](size_t after, const std::string& frame) {
    return waitUntil(
        [&] {
          for (const std::string& f : framesAfter(simOut, after))
            if (f == frame) return true;
          return false;
        },
        20);
  };
  auto simLines = [&] { return lines(readFileBytes(simOut)).size(); };

  bool ok =
      e2eCheck(!device.empty(), "the radio simulator serves a device") &&
      e2eCheck(waitUntil([&] { return findXWindow(&x, "ZEP-71R", &window); }, 20), "the window appears");
  if (ok) {
    runXdotool(&x, "windowfocus --sync " + std::to_string(window));
    ok = waitFor(shows("Press any key to start."), "the title screen");
  }
  if (ok) {
    runXdotool(&x, "key Return");
    ok = waitFor(shows("Arrows:Move  Alt:Menu"), "the channel table");
  }
  if (ok) {
    runXdotool(&x, "key alt");
    ok = waitFor(shows("Enter:Select"), "the menus open");
    for (int moves = 0; ok && moves < 8 && !windowScreenContains(screen, "Test mode"); ++moves) {
      runXdotool(&x, "key Right");
      waitUntil([&] { return readWindowScreen(&x, window, &screen, &why); }, 5);
    }
    runXdotool(&x, "key t");
    ok = waitFor(shows("Test Mode Channel & Signalling"), "Program -> Test mode opens the test box");
  }
  uint8_t receiving = 0, transmitting = 0;
  size_t mark = 0;
  if (ok) {
    receiving = screen.bg[RX_CELL];
    e2eCheck(screen.bg[TX_CELL] != receiving, "RX is highlighted on entry");
    mark = simLines();
    runXdotool(&x, "key space");
    ok = e2eCheck(heard(mark, "K 0x11 0x01"), "Space keys the transmitter") &&
         waitFor([&] { return screen.bg[TX_CELL] == receiving; }, "TX is highlighted while keyed");
    transmitting = screen.bg[RX_CELL];
  }
  if (ok) {
    mark = simLines();
    kill(program, SIGTSTP);
    ok = e2eCheck(waitUntil([&] { return stopped(program); }, 20), "SIGTSTP stops the program");
    e2eCheck(heard(mark, "K 0x11 0x02"), "the key release went out before it stopped");
  }
  if (ok) {
    mark = simLines();
    kill(program, SIGCONT);
    ok = waitFor([&] { return screen.bg[RX_CELL] == receiving && screen.bg[TX_CELL] == transmitting; },
                 "after SIGCONT the window shows RX highlighted again");
  }
  if (ok) {
    runXdotool(&x, "key space");
    e2eCheck(heard(mark, "K 0x11 0x01"), "Space keys the transmitter again");
    std::vector<std::string> since = framesAfter(simOut, mark);
    since.resize(3);
    e2eCheck(since == std::vector<std::string>{"C 0x01", "S 0xFF 0xFF", "K 0x11 0x01"},
             "nothing was sent between the continue and that key press");
  }
  kill(program, SIGTERM);
  int status = 0;
  if (!waitProgramExit(program, 20, &status)) kill(program, SIGKILL);
  kill(sim, SIGTERM);
  waitpid(sim, &status, 0);
  stopXSession(&x);
  return e2eChecksEnd();
}
