// The Linux console's shift state: read with TIOCLINUX at every pump and at least once a tick
// whether bytes come or not, so that a quick lone Alt, which sends no byte, is seen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/pc_clock.h"
#include "platform/terminal_input.h"

namespace {

constexpr uint64_t TICK_MILLIS = 55;

std::vector<int> scriptedStates;
size_t statesRead = 0;
int scriptedShift(int) {
  int state = statesRead < scriptedStates.size() ? scriptedStates[statesRead] : 0;
  ++statesRead;
  return state;
}

}  // namespace

TEST(LinuxConsole, TheShiftStateIsReadEveryTickWithoutAnyByte) {
  useVirtualClock(1000, DosDateTime{2026, 12, 22, 10, 0, 0});
  clearInputTimeline();
  int terminal = -1, program = -1;
  ASSERT_EQ(openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
  // Alt pressed and released between two keys' worth of time, and no byte at all.
  scriptedStates = {0, SHIFT_ALT, SHIFT_ALT, 0, 0, 0};
  statesRead = 0;
  consoleShiftReader = scriptedShift;
  terminalInputStart(program, true);
  terminalInputPump();
  for (size_t i = 1; i < scriptedStates.size(); ++i) {
    // The wait may last until the pump's deadline, never longer than a tick.
    uint64_t deadline = terminalInputDeadline();
    ASSERT_NE(deadline, 0u);
    ASSERT_LE(deadline - clockMillis(), TICK_MILLIS);
    advanceVirtualClock(deadline - clockMillis());
    terminalInputPump();
  }
  EXPECT_EQ(statesRead, scriptedStates.size());
  EXPECT_EQ(biosShiftFlags(), SHIFT_ALT);  // the key reader sees the press, then the release: a lone Alt
  EXPECT_EQ(biosShiftFlags(), 0);
  EXPECT_EQ(pendingInputEvents(), 0);
  close(terminal);
  close(program);
}

TEST(LinuxConsole, ARealVirtualTerminalAnswersTheShiftStateQuery) {
  // Only reading: no byte is taken from the terminal, whoever uses it.
  int vt = -1;
  std::string tried;
  for (int n = 1; n <= 63 && vt < 0; ++n) {
    std::string path = "/dev/tty" + std::to_string(n);
    int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 && isLinuxConsole(fd)) {
      vt = fd;
    } else if (fd >= 0) {
      close(fd);
    }
  }
  if (vt < 0) GTEST_SKIP() << "no virtual terminal of the Linux console can be opened here (/dev/tty1-63)";
  int state = consoleShiftReader(vt);
  EXPECT_GE(state, 0) << "TIOCLINUX does not answer the shift state";
  EXPECT_EQ(state & ~(SHIFT_LEFT | SHIFT_RIGHT | SHIFT_CTRL | SHIFT_ALT), 0);
  close(vt);
}
