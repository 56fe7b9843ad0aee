// The link over a scripted line: the control-line pattern of an opening and a closing, the
// receive ring's limits, and what the link does without a device.
#include "radio/serial_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_devices.h"
#include "platform/serial_device.h"
#include "program_fixture.h"
#include "radio/radio_link.h"
#include "scripted_peer.h"

// The link the tests open, send and receive on.
static RadioLink radioLink;

TEST(SerialLink, OpeningAndClosingDriveTheControlLinesInTheirPattern) {
  startHeadlessProgram();
  installScriptedPeer();
  ASSERT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 0);
  // Preparation: DTR off, RTS on; the opening: both off, then DTR on and RTS off.
  EXPECT_EQ(peerLines, std::vector<uint8_t>({SERIAL_LINE_RTS, 0, SERIAL_LINE_DTR}));
  EXPECT_EQ(radioLink.modemControl, MCR_DTR | MCR_OUT2);
  EXPECT_EQ(radioLink.lastBaudRate, LINK_BAUD);
  EXPECT_NE(radioLink.receiveRing.buffer, nullptr);
  radioLink.linkOps.close(radioLink);
  // Closing leaves DTR on and RTS off and gives the device back.
  EXPECT_EQ(peerLines.back(), SERIAL_LINE_DTR);
  EXPECT_EQ(radioLink.modemControl, MCR_DTR);
  EXPECT_EQ(radioLink.receiveRing.buffer, nullptr);
  EXPECT_EQ(peerOpens, 1);
  EXPECT_EQ(peerCloses, 1);
  radioLink.linkOps.close(
      radioLink);  // closing again, as a command does after a failed opening, does nothing more
  EXPECT_EQ(peerCloses, 1);
}

TEST(SerialLink, TheRingHoldsAtMostItsSizeAndDropsTheRest) {
  startHeadlessProgram();
  installScriptedPeer();
  ASSERT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 0);
  std::vector<uint8_t> flood(RING_SIZE + 100);
  for (size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<uint8_t>(i);
  peerAnswerNow(flood);
  EXPECT_EQ(bytesAvailable(radioLink), RING_SIZE);
  EXPECT_EQ(radioLink.receiveRing.count, RING_SIZE);
  EXPECT_EQ(receiveByte(radioLink), 0);  // the oldest bytes stay; the ones that found the ring full are lost
  for (int i = 1; i < RING_SIZE; ++i) ASSERT_EQ(receiveByte(radioLink), i & 0xFF);
  EXPECT_EQ(receiveByte(radioLink), -1);
  EXPECT_EQ(bytesAvailable(radioLink), 0);
  // The free-running indices wrap at 65,536 without losing the order of the bytes.
  for (int round = 0; round < 24; ++round) {
    std::vector<uint8_t> chunk(3000);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7 + round);
    peerAnswerNow(chunk);
    ASSERT_EQ(bytesAvailable(radioLink), 3000);
    for (size_t i = 0; i < chunk.size(); ++i)
      ASSERT_EQ(receiveByte(radioLink), chunk[i]) << round << " " << i;
  }
  EXPECT_EQ(radioLink.receiveRing.readIndex, (RING_SIZE + 24 * 3000) % 65536);
}

TEST(SerialLink, BaudRateZeroMeansTheLastRateAndChangesNothingBeforeTheFirst) {
  radioLink.lastBaudRate = 0;  // as at program start
  setBaudRate(radioLink, 0);
  EXPECT_EQ(radioLink.lastBaudRate, 0u);
  setBaudRate(radioLink, 4800);
  setBaudRate(radioLink, 0);
  EXPECT_EQ(radioLink.lastBaudRate, 4800u);
}

TEST(SerialLink, WithoutADeviceTheOpeningFailsAndTheOperationsStaySafe) {
  startHeadlessProgram();
  useHostSerialDevice();
  comDevicePath[0] = "/nonexistent/ttyUSB9";
  EXPECT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 1);
  EXPECT_EQ(std::string(serialDeviceError), "/nonexistent/ttyUSB9: No such file or directory");
  EXPECT_EQ(radioLink.linkOps.send(radioLink, 0x02), -1);
  EXPECT_EQ(radioLink.linkOps.receive(radioLink), -1);
  EXPECT_EQ(radioLink.linkOps.available(radioLink), 0);
  radioLink.linkOps.close(radioLink);
}
