// A fatal signal in the middle of a radio read, with the program on a terminal of its own and the
// radio line on a pseudo-terminal that nobody answers: SIGTERM, SIGINT, SIGHUP (the terminal
// closed) and SIGQUIT each end the program by that signal, with the terminal's modes and the radio
// line's settings given back and our exclusive flag cleared; all but SIGQUIT write ZEP71R.BK as a
// normal exit does, and a write that fails with no terminal left neither shows nor waits. Then on a
// terminal that answers the keyboard-protocol query as kitty does, each of the four signals pops
// the keyboard flags the program pushed, before the main screen comes back.
// Usage: e2e_fatal_signals ABSOLUTE-PATH-OF-zep71r
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e_checks.h"
#include "program_fixture.h"
#include "pty_program.h"

namespace {

struct Case {
  const char* name;
  int signal;
  bool closeTerminal;    // the signal is the hang-up of a terminal that went away
  bool settingsWritten;  // ZEP71R.BK is written before the end
  bool writeFails;       // files may not grow beyond 40 bytes, so the write fails
};

bool hasTemporaryFiles(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
  return false;
}

// The pseudo-terminal of the radio line: the master the radio would answer on, and the slave held
// open as a cable's far end holds it, so its settings can be looked at after the program ended.
struct Line {
  int master = -1;
  int holder = -1;
  std::string slave;
};

bool openLine(Line* line) {
  line->master = posix_openpt(O_RDWR | O_NOCTTY);
  if (line->master < 0 || grantpt(line->master) != 0 || unlockpt(line->master) != 0) return false;
  line->slave = ptsname(line->master);
  line->holder = open(line->slave.c_str(), O_RDWR | O_NOCTTY);
  return line->holder >= 0;
}

// Waits until the program sends its first byte to the radio: the line is open and set up.
bool lineInUse(const Line& line, int seconds) {
  pollfd p{line.master, POLLIN, 0};
  if (poll(&p, 1, seconds * 1000) != 1) return false;
  char byte;
  return read(line.master, &byte, 1) == 1;
}

bool waitForEnd(PtyProgram* program, int seconds, int* status) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (program->master >= 0) takeOutput(program);
    if (waitpid(program->pid, status, WNOHANG) == program->pid) return true;
    usleep(100000);
  }
  return false;
}

void runCase(const char* zep71r, const Case& c) {
  std::printf("--- %s\n", c.name);
  Line line;
  if (!openLine(&line)) {
    e2eCheck(false, "a pseudo-terminal for the radio line");
    return;
  }
  termios original;
  tcgetattr(line.holder, &original);

  // A file-size limit and SIGXFSZ ignored are inherited by the program.
  rlimit savedLimit;
  getrlimit(RLIMIT_FSIZE, &savedLimit);
  if (c.writeFails) {
    rlimit small = savedLimit;
    small.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_IGN);
  }
  PtyProgram program;
  bool started = startPtyProgram(&program, zep71r, "xterm", "/bin/true", {"--com1", line.slave});
  setrlimit(RLIMIT_FSIZE, &savedLimit);
  signal(SIGXFSZ, SIG_DFL);
  e2eCheck(started, "the program starts");
  const std::string settingsPath = program.dir + "/ZEP71R.BK";

  e2eCheck(waitForOutput(&program, "HALVERN", 15), "the title screen");
  sendInput(&program, "\r");
  e2eCheck(waitForOutput(&program, "Receive", 15), "the main screen");
  sendInput(&program, "\x1b[24~");  // F12: the menus
  e2eCheck(waitForOutput(&program, "Enter:Select", 15), "the menus open");
  for (int i = 0; i < 3; ++i) sendInput(&program, "\x1b[C");  // to the Program menu
  sendInput(&program, "r");
  e2eCheck(waitForOutput(&program, "Read data from the radio.", 15), "the read is asked for");
  sendInput(&program, "\r");
  e2eCheck(lineInUse(line, 15), "the program has the radio line and asks the radio");

  if (c.closeTerminal) {
    close(program.master);
    program.master = -1;
  } else {
    kill(program.pid, c.signal);
  }
  int status = 0;
  bool ended = waitForEnd(&program, 15, &status);
  e2eCheck(ended, "the program ends");
  if (ended) program.pid = -1;
  e2eCheck(ended && WIFSIGNALED(status) && WTERMSIG(status) == c.signal,
           "the program ended by signal " + std::to_string(c.signal));

  if (program.master >= 0) {
    termios modes;
    tcgetattr(program.master, &modes);
    e2eCheck((modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO), "the terminal's modes are given back");
    e2eCheck(waitForOutput(&program, "\x1b[?1049l", 5), "the main screen is given back");
  }
  termios after;
  tcgetattr(line.holder, &after);
  e2eCheck(after.c_cflag == original.c_cflag && after.c_iflag == original.c_iflag &&
               after.c_lflag == original.c_lflag && after.c_oflag == original.c_oflag &&
               cfgetospeed(&after) == cfgetospeed(&original),
           "the radio line has its settings back");
  int exclusive = 1;
  ioctl(line.holder, TIOCGEXCL, &exclusive);
  e2eCheck(exclusive == 0, "the radio line is no longer held exclusively");

  const std::string settings = readFileBytes(settingsPath);
  if (c.writeFails)
    e2eCheck(settings.empty() && !hasTemporaryFiles(program.dir), "a failed write leaves no file behind");
  else if (c.settingsWritten)
    e2eCheck(settings.size() == 80 && settings.substr(0, 10) == "\x1F\x6F\x5F\x2F\x3F\x4E\x7F\x7F\x0E\x01",
             "ZEP71R.BK is written as at a normal exit");
  else
    e2eCheck(settings.empty(), "SIGQUIT ends at once: no ZEP71R.BK");

  stopPtyProgram(&program);
  close(line.holder);
  close(line.master);
}

// On a kitty terminal: the flags pushed when the answer came are popped on the signal, on the
// alternate screen still, and the modes come back.
void runKittyCase(const char* zep71r, const char* name, int sig) {
  std::printf("--- %s on a kitty terminal\n", name);
  PtyProgram program;
  e2eCheck(startPtyProgram(&program, zep71r, "xterm-kitty", "/bin/true"), "the program starts");
  e2eCheck(answerTerminalQuery(&program, TERMINAL_KITTY, 15), "the keyboard-protocol query is answered");
  e2eCheck(waitForOutput(&program, "HALVERN", 15), "the title screen");
  // The first frame does not wait for the answer: the flags are pushed once the program has read it.
  e2eCheck(waitForOutput(&program, "\x1b[>27u", 15), "the keyboard flags are pushed once the answer is read");
  sendInput(&program, "\r");
  e2eCheck(waitForOutput(&program, "Receive", 15), "the main screen");
  e2eCheck(program.seen.find("F12 = Alt") == std::string::npos, "no lone-Alt substitute is named");
  takeOutput(&program);
  const size_t before = program.seen.size();
  kill(program.pid, sig);
  int status = 0;
  const bool ended = waitForEnd(&program, 15, &status);
  e2eCheck(ended && WIFSIGNALED(status) && WTERMSIG(status) == sig, "the program ended by the signal");
  if (ended) program.pid = -1;
  takeOutput(&program);
  const size_t popped = program.seen.find("\x1b[<u", before);
  const size_t mainScreen = program.seen.find("\x1b[?1049l", before);
  e2eCheck(popped != std::string::npos && mainScreen != std::string::npos && popped < mainScreen,
           "the keyboard flags are popped before the main screen comes back");
  termios modes;
  tcgetattr(program.master, &modes);
  e2eCheck((modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO), "the terminal's modes are given back");
  stopPtyProgram(&program);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT's default action writes no core file here
  const Case cases[] = {
      {"SIGTERM", SIGTERM, false, true, false},
      {"SIGINT", SIGINT, false, true, false},
      {"SIGHUP: the terminal closed", SIGHUP, true, true, false},
      {"SIGHUP with a settings write that fails", SIGHUP, true, true, true},
      {"SIGQUIT", SIGQUIT, false, false, false},
  };
  for (const Case& c : cases) runCase(argv[1], c);
  const struct {
    const char* name;
    int signal;
  } kittyCases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGQUIT", SIGQUIT}};
  for (const auto& c : kittyCases) runKittyCase(argv[1], c.name, c.signal);
  return e2eChecksEnd();
}
