// The program on a terminal that answers no query (no kitty reply, no device attributes), fed a
// burst of random bytes: it draws its first frame without waiting for an answer, starts, survives
// the noise, and still ends cleanly on F3 and Enter.
// Usage: e2e_silent_terminal ABSOLUTE-PATH-OF-zep71r
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "pty_program.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok) ++failures;
  };
  PtyProgram program;
  // Should the noise choose "Go to dos", the shell ends at once.
  check(startPtyProgram(&program, argv[1], "xterm", "/bin/true"), "the program starts");
  check(waitForOutput(&program, "HALVERN", 10),
        "the title screen appears although the terminal answers no query");
  // The first frame is whole before the wait for the answer ends: drawn as for a terminal that
  // reports a lone Alt, down to its last cell (the frame's bottom right corner), with the F12 note
  // following on its own once the wait is over.
  check(waitForOutput(&program, "F12 = Alt", 10), "the F12 note follows, as the terminal never answered");
  const size_t lastCell = program.seen.find("\xE2\x95\x9D");
  const size_t note = program.seen.find("F12 = Alt");
  check(lastCell != std::string::npos && note > lastCell,
        "the first frame went out before the wait for the answer ended, without the note");
  sendInput(&program, "\r");
  check(waitForOutput(&program, "Help", 10), "the main screen follows");

  std::mt19937 random(7101);
  std::string noise;
  for (int i = 0; i < 600; ++i) noise.push_back(static_cast<char>(random() & 0xFF));
  sendInput(&program, noise);
  for (int i = 0; i < 6; ++i) sendInput(&program, "\x1b");  // close whatever the noise opened
  drainOutput(&program, 2);

  // Noise full of Ctrl and Alt combinations takes a while to work through (each modifier change
  // waits its tick behind the key it came with): ask to exit until it is through.
  int status = 0;
  bool ended = false;
  for (int attempt = 0; attempt < 25 && !ended; ++attempt) {
    if (waitpid(program.pid, &status, WNOHANG) == program.pid) {
      ended = true;
      break;
    }
    // F3, then Enter: Enter answers the exit question when it is up (a loaded machine may take
    // a while to show it), and does no harm on the table when it is not.
    program.seen.erase(0, program.seen.size() > 8000 ? program.seen.size() - 8000 : 0);
    size_t from = program.seen.size();
    sendInput(&program, "\x1bOR");
    for (int i = 0; i < 3 && program.seen.find("Return", from) == std::string::npos; ++i)
      drainOutput(&program, 1);
    sendInput(&program, "\r");
    drainOutput(&program, 1);
  }
  for (int i = 0; i < 50 && !ended; ++i) {
    drainOutput(&program, 0);
    ended = waitpid(program.pid, &status, WNOHANG) == program.pid;
    if (!ended) usleep(100000);
  }
  check(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "after the noise F3 and Enter end the program with status 0");
  if (!ended) {
    std::string tail = program.seen.substr(program.seen.size() > 4000 ? program.seen.size() - 4000 : 0);
    for (char& c : tail)
      if (c == '\x1b') c = '~';
    std::printf("the program's last output:\n%s\n", tail.c_str());
  }
  if (ended) program.pid = -1;
  stopPtyProgram(&program);
  std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures);
  return failures == 0 ? 0 : 1;
}
