// The parts of a fleet that are rules: the exit code of the whole from the radios' codes, and the
// trace file of each port.
#include "app/fleet.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/exit_codes.h"

TEST(Fleet, TheExitCodeOfTheWholeFollowsTheTable) {
  struct Case {
    std::vector<int> codes;
    int whole;
  };
  const std::vector<Case> cases = {
      {{EXIT_DONE}, EXIT_DONE},
      {{EXIT_LINK}, EXIT_LINK},
      {{EXIT_DONE, EXIT_DONE, EXIT_DONE}, EXIT_DONE},
      {{EXIT_DONE, EXIT_DIFFERENT}, EXIT_DIFFERENT},  // every radio answered; one holds other data
      {{EXIT_DONE, EXIT_LINK, EXIT_DONE}, EXIT_FLEET_MIXED},
      {{EXIT_DIFFERENT, EXIT_WRONG_MODEL}, EXIT_FLEET_MIXED},
      {{EXIT_WRONG_MODEL, EXIT_WRONG_MODEL}, EXIT_WRONG_MODEL},
      {{EXIT_WRONG_MODEL, EXIT_LINK, EXIT_FILE}, EXIT_LINK},  // nothing done, failed unlike: the lowest
      {{EXIT_DONE, EXIT_STOPPED}, EXIT_FLEET_MIXED},
  };
  for (const Case& c : cases) EXPECT_EQ(fleetExitCode(c.codes), c.whole);
}

TEST(Fleet, EachPortOfSeveralTracesIntoAFileOfItsOwn) {
  EXPECT_EQ(fleetTracePath("radio.trace", "/dev/ttyUSB0", 1), "radio.trace");
  EXPECT_EQ(fleetTracePath("radio.trace", "/dev/ttyUSB0", 2), "radio.trace.ttyUSB0");
  EXPECT_EQ(fleetTracePath("t", "/dev/serial/by-id/usb-1a86_USB Serial-if00", 3),
            "t.serial_by-id_usb-1a86_USB_Serial-if00");
  EXPECT_EQ(fleetTracePath("t", "/tmp/cables/radio 1", 2), "t.tmp_cables_radio_1");
  EXPECT_EQ(fleetTracePath("t", "rfc2217://127.0.0.1:2217", 2), "t.rfc2217_127.0.0.1_2217");
  EXPECT_EQ(fleetTracePath("t", "tcp://[::1]:4001", 2), "t.tcp_1_4001");
}
