// The stop signal: when SIGTSTP stops the program. Each case runs in a child that tells what it
// does through a pipe, one letter a step, while the test watches whether and when it stops.
#include "platform/fatal_signal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

int reportFd = -1;  // in the child: the pipe's write end

void say(char letter) {
  ssize_t ignored = write(reportFd, &letter, 1);
  (void)ignored;
}

std::string takeReport(int fd) {
  std::string text;
  char buffer[64];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

struct StopCase {
  const char* name;
  std::function<void()> child;  // runs with the handlers installed, then the child exits 0
  bool stops;                   // the child stops once
  std::string before;           // what it said before it stopped (everything, when it never stops)
  std::string after;            // what it said after SIGCONT
};

}  // namespace

TEST(StopSignal, ComesAtOnceOrWhenTheWorkAndTheFramesAllowAndAContinueCancelsAWaitingOne) {
  const std::vector<StopCase> cases = {
      {"nothing held: at once",
       [] {
         raise(SIGTSTP);
         say('C');
       },
       true, "", "C"},
      {"radio work holds it until it has ended",
       [] {
         holdStopSignal();
         holdStopSignal();  // holds nest
         raise(SIGTSTP);
         say('H');
         releaseStopSignal();
         say('I');
         releaseStopSignal();
         say('A');
       },
       true, "HI", "A"},
      {"a radio that may transmit: released first, at the next wait for a key, then the notice",
       [] {
         setFatalRelease(FATAL_RELEASE_RADIO, [] { say('R'); });
         setRadioStopNotice([] { say('N'); });
         raise(SIGTSTP);
         say('W');
         serviceStopSignal(false);  // a wait inside a frame
         say('F');
         serviceStopSignal(true);
         say('E');
         serviceStopSignal(true);  // the stop is used up
       },
       true, "WFR", "NE"},
      {"a held stop waits for the frames too",
       [] {
         setFatalRelease(FATAL_RELEASE_RADIO, [] { say('R'); });
         holdStopSignal();
         raise(SIGTSTP);
         releaseStopSignal();
         say('L');
         serviceStopSignal(true);
         say('E');
       },
       true, "LR", "E"},
      {"SIGCONT cancels a stop that waits",
       [] {
         holdStopSignal();
         raise(SIGTSTP);
         raise(SIGCONT);
         releaseStopSignal();
         say('E');
       },
       false, "E", ""},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ends[0]);
      reportFd = ends[1];
      installFatalSignalHandlers();
      c.child();
      _exit(0);
    }
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_EQ(WIFSTOPPED(status), c.stops);
    if (WIFSTOPPED(status)) {
      EXPECT_EQ(takeReport(ends[0]), c.before);
      kill(child, SIGCONT);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_EQ(takeReport(ends[0]), c.after);
    } else {
      EXPECT_EQ(takeReport(ends[0]), c.before + c.after);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ends[0]);
  }
}
