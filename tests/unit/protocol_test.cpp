// The frames byte for byte against a scripted peer, their failures, the receive and transmit
// time-outs on the virtual clock, and the model check's rules against the emulated radio.
#include "radio/protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "platform/headless_console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "program_fixture.h"
#include "radio/model_prompt.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "scripted_peer.h"
#include "sim/emulated_radio.h"
#include "sim_serial.h"
#include "test_keys.h"

// The link the tests open, send and receive on.
static RadioLink radioLink;

using Bytes = std::vector<uint8_t>;

// strlen stops at the first zero byte, so a reply that holds 0x00 has to be written as a byte list
// instead, as the identification with empty suffixes is further down.
static Bytes text(const char* s) {
  return Bytes(s, s + std::strlen(s));
}
// The first vector is taken by value and grown, so a short frame header can be given as a literal
// and DATA itself stays unchanged.
static Bytes join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Eight different values, so a block that arrives shifted, reversed or cut short cannot compare
// equal.
static const Bytes DATA = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

// A program state with the scripted peer on an open link.
static void startOnce() {
  // The flag lives as long as the test process: whichever test comes first starts the program, and
  // later calls leave its state as it is.
  static bool started = false;
  if (!started) startHeadlessProgram();
  started = true;
}

// The link is shared by all tests, so the long time-out is switched off here in case an earlier
// test stopped before doing so. A failed ASSERT leaves only this function: the calling test goes
// on without an open link.
static void openPeerLink() {
  startOnce();
  installScriptedPeer();
  radioLink.longTimeout = 0;
  ASSERT_EQ(openLink(radioLink, comDevicePath[0].c_str()), 0);
}

// The first number of each reply counts the bytes sent since the link was opened, not since the
// last reply. For a block read the data comes after the 4 request bytes and the closing ACK after
// the fifth byte.
struct FrameCase {
  const char* name;
  std::vector<PeerReply> replies;
  std::function<int16_t()> frame;
  Bytes sent;
};

// Three things are checked at once: the frame's result, the exact bytes that went out and, through
// the scripted counts, that each answer was waited for at the right place.
TEST(ProtocolFrames, EachFrameSendsItsBytesAndTakesItsReply) {
  // Static, because the frame lambdas capture nothing and can still name it.
  static uint8_t destination[8];
  // Offsets go high byte first, so 0x3D0 is sent as 0x03, 0xD0. The channel goes out one higher
  // than its argument, 4 as 5. Signalling 0, 0 becomes 0xFF, 0xFF, while 0x12, 0x00 goes
  // unchanged. The delays of 1000 and 1200 ms are longer than the short receive limit of about 439
  // ms, so those two frames pass only with the long time-out; the 60000 ms of the clear command
  // outlast both limits.
  const std::vector<FrameCase> cases = {
      {"identify",
       {{1, text("P1504\x20\x41\x31"), 0, 0}, {2, {ACK}, 0, 0}},
       [] { return identifyRadio(radioLink, &radioLink.identificationReply); },
       {0x02, ACK}},
      {"program", {{7, {ACK}, 0, 0}}, [] { return enterProgramMode(radioLink); }, text("PROGRAM")},
      {"maintenance", {{7, {ACK}, 1000, 0}}, [] { return enterMaintenanceMode(radioLink); }, text("TESTING")},
      {"read block",
       {{4, join({'W', 0x03, 0xD0, 0x08}, DATA), 0, 0}, {5, {ACK}, 0, 0}},
       [] { return readBlock(radioLink, 0x3D0, destination); },
       {'R', 0x03, 0xD0, 0x08, ACK}},
      {"write block",
       {{12, {ACK}, 0, 0}},
       [] { return writeBlock(radioLink, 0x128, DATA.data()); },
       join({'W', 0x01, 0x28, 0x08}, DATA)},
      {"clear, however long the erase takes",
       {{3, {ACK}, 60000, 0}},
       [] { return sendClearCommand(radioLink); },
       text("E2P")},
      {"channel select", {{2, {ACK}, 0, 0}}, [] { return sendChannelSelect(radioLink, 4); }, {'C', 5}},
      {"signalling without tone",
       {{3, {ACK}, 0, 0}},
       [] { return sendSignalling(radioLink, 0, 0); },
       {'S', 0xFF, 0xFF}},
      {"signalling",
       {{3, {ACK}, 0, 0}},
       [] { return sendSignalling(radioLink, 0x12, 0x00); },
       {'S', 0x12, 0x00}},
      {"transmit key",
       {{3, {ACK}, 0, 0}},
       [] { return sendKeyAction(radioLink, RADIO_KEY_TRANSMIT, RADIO_KEY_PRESS, RADIO_KEY_FORM_TRANSMIT); },
       {'K', 0x11, 0x01}},
      {"test entry key",
       {{3, {ACK}, 0, 0}},
       [] { return sendKeyAction(radioLink, 0x16, RADIO_KEY_RELEASE, RADIO_KEY_FORM_TEST_ENTRY); },
       {'K', 0x16, 0x02}},
      {"key reset, with the long time-out",
       {{3, {ACK}, 1200, 0}},
       [] { return sendKeyAction(radioLink, 0x13, RADIO_KEY_PRESS, RADIO_KEY_FORM_RESET); },
       {'K', 0x13, 0x01}},
      {"item key",
       {{3, {ACK}, 0, 0}},
       [] { return sendKeyAction(radioLink, 0x20, RADIO_KEY_PRESS, RADIO_KEY_FORM_ITEM); },
       {'K', 0x20, 0x01}},
      {"narrow", {{1, {ACK}, 0, 0}}, [] { return sendNarrowSelect(radioLink); }, {'n'}},
      {"tuning value", {{2, {ACK}, 0, 0}}, [] { return sendTuningValue(radioLink, 'f', 0x40); }, {'f', 0x40}},
      {"battery value",
       {{2, {'b', 0x99, ACK}, 0, 0}},
       [] { return sendTuningValue(radioLink, 'B', 0x80); },
       {'B', 0x80}},
      {"squelch value",
       {{2, {'G', 0x01, ACK}, 0, 0}},
       [] { return sendTuningValue(radioLink, 'm', 0x07); },
       {'m', 0x07}},
      {"check block",
       {{4, join({'W', 0x03, 0xF8, 0x08}, DATA), 0, 0}, {5, {ACK}, 0, 0}},
       [] { return readCheckBlock(radioLink); },
       {'R', 0x03, 0xF8, 0x08, ACK}},
  };
  // The link is opened anew for each case, so the reply counts start from zero and peerSent holds
  // this frame's bytes alone.
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    openPeerLink();
    for (const PeerReply& r : c.replies) peerAnswer(r.afterSent, r.bytes, r.delayMillis, r.gapMillis);
    // Zero is success for a frame; the failure tests below expect 1.
    EXPECT_EQ(c.frame(), 0);
    EXPECT_EQ(peerSent, c.sent);
    closeLink(radioLink);
  }
  // The last case, the check block, has no destination argument: its eight bytes must have landed
  // in the transfer image at their own offset, 0x3F8 to 0x3FF.
  EXPECT_EQ(Bytes(transferImage.bytes + 0x3F8, transferImage.bytes + 0x400), DATA);
}

// The two frames run on one open link, so the read's replies count on from the identification: 2
// bytes sent there plus the 4 of the request make 6, and the ACK after the data makes 7.
TEST(ProtocolFrames, IdentificationAndReadDataLandWhereAsked) {
  openPeerLink();
  peerAnswer(1, text("P1504\x20\x41\x31"));
  peerAnswer(2, {ACK});
  peerAnswer(6, join({'W', 0x00, 0x10, 0x08}, DATA));
  peerAnswer(7, {ACK});
  IdentificationReply reply;
  ASSERT_EQ(identifyRadio(radioLink, &reply), 0);
  EXPECT_EQ(Bytes(reply.bytes, reply.bytes + 8), text("P1504\x20\x41\x31"));
  uint8_t block[8] = {};
  ASSERT_EQ(readBlock(radioLink, 0x010, block), 0);
  EXPECT_EQ(Bytes(block, block + 8), DATA);
}

// Checks the times at which the peer got each character, not only the characters, which the frame
// table already covers.
TEST(ProtocolFrames, ProgramKeywordIsPacedOneTickPerCharacter) {
  openPeerLink();
  peerAnswer(7, {ACK});
  ASSERT_EQ(enterProgramMode(radioLink), 0);
  // An ASSERT, because the loop and the limits below index the times up to 6.
  ASSERT_EQ(peerSentAt.size(), 7u);
  for (size_t i = 1; i < 7; ++i) EXPECT_GT(peerSentAt[i], peerSentAt[i - 1]) << i;
  // Six waits for the next tick between the characters: at least five whole ticks.
  EXPECT_GE(peerSentAt[6] - peerSentAt[0], tickStartMillis(5));
  // The first wait may cover only part of a tick and the other five are whole, so the span lies
  // between five and six ticks. The extra millisecond leaves room for ticks of about 54.9 ms that
  // do not fall on whole milliseconds.
  EXPECT_LE(peerSentAt[6] - peerSentAt[0], tickStartMillis(6) + 1);
}

// Each unpaced send of a frame reaches the device in one write, a block's request with a write's
// data behind it included; a paced send stays a byte a tick; a line that takes only part of a
// write is handed the rest, in order.
TEST(ProtocolFrames, AnUnpacedSendIsOneWriteAndAPacedOneAByteATick) {
  // The runs are the sizes of the writes as the device saw them, in order; their sum is the length
  // of the frame.
  struct RunCase {
    const char* name;
    std::vector<PeerReply> replies;
    std::function<int16_t()> frame;
    std::vector<size_t> runs;
  };
  static uint8_t destination[8];
  // A read is 4 request bytes and later its ACK, so 4 and 1. A block write puts its 4 header bytes
  // and 8 data bytes into one run of 12. The key reset sends its letter alone and the two bytes
  // after it together, so 1 and 2.
  const std::vector<RunCase> cases = {
      {"identify",
       {{1, text("P1504\x20\x41\x31"), 0, 0}, {2, {ACK}, 0, 0}},
       [] { return identifyRadio(radioLink, &radioLink.identificationReply); },
       {1, 1}},
      {"read block",
       {{4, join({'W', 0x03, 0xD0, 0x08}, DATA), 0, 0}, {5, {ACK}, 0, 0}},
       [] { return readBlock(radioLink, 0x3D0, destination); },
       {4, 1}},
      {"write block", {{12, {ACK}, 0, 0}}, [] { return writeBlock(radioLink, 0x128, DATA.data()); }, {12}},
      {"maintenance", {{7, {ACK}, 0, 0}}, [] { return enterMaintenanceMode(radioLink); }, {7}},
      {"program, paced",
       {{7, {ACK}, 0, 0}},
       [] { return enterProgramMode(radioLink); },
       {1, 1, 1, 1, 1, 1, 1}},
      {"key reset, its letter paced",
       {{3, {ACK}, 0, 0}},
       [] { return sendKeyAction(radioLink, 0x13, RADIO_KEY_PRESS, RADIO_KEY_FORM_RESET); },
       {1, 2}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    openPeerLink();
    for (const PeerReply& r : c.replies) peerAnswer(r.afterSent, r.bytes, r.delayMillis, r.gapMillis);
    EXPECT_EQ(c.frame(), 0);
    // peerSent would look the same however the bytes were grouped; only the run sizes tell one
    // write from several.
    EXPECT_EQ(peerWriteRuns, c.runs);
    closeLink(radioLink);
  }
  openPeerLink();
  // The device now accepts 5 bytes per write, so the 12 bytes of the frame must go as 5, 5 and 2.
  // Dropping or repeating the rest after a short write would show in peerSent.
  peerTakesAtMost = 5;
  peerAnswer(12, {ACK});
  EXPECT_EQ(writeBlock(radioLink, 0x128, DATA.data()), 0);
  EXPECT_EQ(peerSent, join({'W', 0x01, 0x28, 0x08}, DATA));
  EXPECT_EQ(peerWriteRuns, (std::vector<size_t>{5, 5, 2}));
}

// Each of the four header bytes is spoilt in turn: the letter, the two offset bytes and the
// length.
TEST(ProtocolFrames, ReadReplyFailsAtTheFirstWrongEchoAndReadsNoFurther) {
  const Bytes good = {'W', 0x02, 0x48, 0x08};
  for (int wrong = 0; wrong < 4; ++wrong) {
    SCOPED_TRACE(wrong);
    openPeerLink();
    Bytes header = good;
    // Flipping the lowest bit gives a near miss, such as offset 0x249 for 0x248 or length 9 for 8.
    // The receive must stop right there: with the letter wrong 1 of the 12 bytes is taken and 11
    // wait, with the length wrong 4 are taken and 8 wait.
    header[wrong] ^= 0x01;
    peerAnswer(4, join(header, DATA));
    // This ACK would answer a fifth sent byte. It is scripted so that a read which wrongly
    // confirmed the block would find its answer and return 0.
    peerAnswer(5, {ACK});
    uint8_t block[8] = {};
    EXPECT_EQ(readBlock(radioLink, 0x248, block), 1);
    EXPECT_EQ(peerSent, Bytes({'R', 0x02, 0x48, 0x08}));  // no ACK after a wrong header
    // The bytes after the mismatch were not taken: with a wrong length byte all 8 data bytes wait.
    EXPECT_EQ(bytesAvailable(radioLink), 12 - (wrong + 1));
    closeLink(radioLink);
  }
}

// The replies come in time and in the right number, so the failure can only come from the value of
// the byte.
TEST(ProtocolFrames, AnyByteButAckWhereAckIsExpectedFailsTheFrame) {
  const std::vector<std::pair<const char*, std::function<int16_t()>>> frames = {
      {"write", [] { return writeBlock(radioLink, 0, DATA.data()); }},
      {"channel", [] { return sendChannelSelect(radioLink, 0); }},
      {"narrow", [] { return sendNarrowSelect(radioLink); }},
  };
  for (const auto& [name, frame] : frames) {
    SCOPED_TRACE(name);
    openPeerLink();
    // One reply for each frame length, so the same script serves all three: 12 bytes for the
    // write, 2 for the channel and 1 for the narrow select.
    peerAnswer(12, {0x15});
    peerAnswer(2, {0x15});
    peerAnswer(1, {0x15});
    EXPECT_EQ(frame(), 1);
    closeLink(radioLink);
  }
  openPeerLink();
  peerAnswer(2, {'G', 0x10, ACK});  // a squelch answer to the battery item
  // The reply has the right length and ends in ACK, and the frame table shows the same item
  // passing with a 'b' in front; the letter alone must fail it.
  EXPECT_EQ(sendTuningValue(radioLink, 'B', 0x10), 1);
}

// A frame must start by dropping what is still waiting, or a late byte would be taken as the start
// of its reply.
TEST(ProtocolFrames, BytesSentBetweenFramesAreLostWhenTheNextFrameStarts) {
  openPeerLink();
  // Written as bytes because the last two are zero, where text() would stop.
  peerAnswer(1, {'P', '1', '5', '0', '4', 0x20, 0x00, 0x00});
  // After its ACK the peer sends what looks like the start of a read reply for offset 0.
  peerAnswer(2, {ACK, 'W', 0x00, 0x00, 0x08, 0xEE, 0xEE});
  // The stray bytes form a valid header for this very offset. If they were kept, the read would
  // accept them and the block would begin with 0xEE, 0xEE, which the comparison with DATA at the
  // end would show.
  peerAnswer(6, join({'W', 0x00, 0x00, 0x08}, DATA));
  peerAnswer(7, {ACK});
  IdentificationReply reply;
  ASSERT_EQ(identifyRadio(radioLink, &reply), 0);
  uint8_t block[8] = {};
  ASSERT_EQ(readBlock(radioLink, 0, block), 0);
  EXPECT_EQ(Bytes(block, block + 8), DATA);
}

// No reply is scripted and this wait has no time limit of its own, so the held Alt key is what
// brings the call back, with 1 for failure. The whole command has gone out by then: the key ends
// the wait, not the send.
TEST(ProtocolFrames, ClearCommandWaitEndsWhenAltIsHeld) {
  openPeerLink();
  holdModifier(SHIFT_ALT);
  EXPECT_EQ(sendClearCommand(radioLink), 1);
  EXPECT_EQ(peerSent, text("E2P"));
}

// --- time-outs on the virtual clock ---

struct TimeoutCase {
  // The times are in milliseconds on the virtual clock, while the limits they probe are counted in
  // ticks.
  const char* name;
  uint8_t longWait;
  uint64_t delayMillis;  // before the first byte
  uint64_t gapMillis;    // between the two bytes
  int16_t result;
};

// The values sit close to each side of the limits: 439 ms still falls within 8 ticks and 496 ms is
// past the ninth, and in the same way 1208 and 1265 ms for the long time-out. The limit holds for
// the wait before the first byte and again for the gap after it.
TEST(ProtocolTimeouts, GapsBeforeAndBetweenReplyBytesAreLimitedInTicks) {
  // 8 ticks = 439.4 ms, 9 = 494.3 ms, 22 = 1208.4 ms, 23 = 1263.3 ms.
  const std::vector<TimeoutCase> cases = {
      {"first byte after 8 ticks", 0, 439, 0, 0},
      {"first byte after 9 ticks", 0, 496, 0, 1},
      {"gap of 8 ticks", 0, 0, 439, 0},
      {"gap of 9 ticks", 0, 0, 496, 1},
      {"long: first byte after 22 ticks", 1, 1208, 0, 0},
      {"long: first byte after 23 ticks", 1, 1265, 0, 1},
      {"long: gap of 22 ticks", 1, 10, 1208, 0},
  };
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    openPeerLink();
    peerAnswer(1, {0x41, 0x42}, c.delayMillis, c.gapMillis);
    // This one byte sets off the scripted reply, whose delay counts from here.
    ASSERT_EQ(sendBytes(radioLink, Bytes{0x02}.data(), 1, 0), 0);
    // Set only now, because openPeerLink clears it.
    radioLink.longTimeout = c.longWait;
    uint8_t got[2] = {};
    EXPECT_EQ(receiveBytes(radioLink, got, 2), c.result);
    // After a failed receive the buffer is not looked at; it may hold the first byte already.
    if (c.result == 0) {
      EXPECT_EQ(Bytes(got, got + 2), Bytes({0x41, 0x42}));
    }
    radioLink.longTimeout = 0;
    closeLink(radioLink);
  }
}

// The wait may begin anywhere within a tick, so its length is not one fixed number but lies
// between the limit and one tick more.
TEST(ProtocolTimeouts, SilenceFailsAReceiveBetweenEightAndNineTicks) {
  for (uint8_t longWait : {0, 1}) {
    SCOPED_TRACE(longWait);
    openPeerLink();
    radioLink.longTimeout = longWait;
    uint64_t start = clockMillis();
    uint8_t got;
    // Nothing is scripted and nothing was sent, so the call can return only through its time-out.
    EXPECT_EQ(receiveBytes(radioLink, &got, 1), 1);
    uint64_t took = clockMillis() - start;
    uint64_t limit = longWait ? 22 : 8;
    EXPECT_GE(took, tickStartMillis(limit));
    EXPECT_LE(took, tickStartMillis(limit + 1));
    closeLink(radioLink);
  }
}

// The flag must be off again after success and after failure alike. Left on, it would let each
// later receive on this link wait 22 ticks instead of 8.
TEST(ProtocolTimeouts, MaintenanceKeywordWaitsWithTheLongTimeoutAndResetsIt) {
  openPeerLink();
  // 1100 ms lies between the short limit of about 439 ms and the long one of about 1208 ms, so the
  // ACK is taken only if the long time-out is really on.
  peerAnswer(7, {ACK}, 1100);
  EXPECT_EQ(enterMaintenanceMode(radioLink), 0);
  EXPECT_EQ(radioLink.longTimeout, 0);
  closeLink(radioLink);
  openPeerLink();  // no answer at all: fails, and the flag is off again
  EXPECT_EQ(enterMaintenanceMode(radioLink), 1);
  EXPECT_EQ(radioLink.longTimeout, 0);
}

// Returns the virtual time that a send to a blocked transmitter takes. sendByte reports the
// failure as -1, whereas sendBytes returns 1.
static uint64_t timedBusySend() {
  uint64_t start = clockMillis();
  EXPECT_EQ(sendByte(radioLink, 0x02), -1);
  return clockMillis() - start;
}

// The send may start in the middle of a tick, so eighteen tick changes take between 17 and 18
// whole ticks.
TEST(ProtocolTimeouts, BusyTransmitterFailsASendAfterEighteenTicks) {
  openPeerLink();
  peerBusy = true;
  uint64_t took = timedBusySend();
  EXPECT_GE(took, tickStartMillis(17));
  EXPECT_LE(took, tickStartMillis(18));
  EXPECT_EQ(sendBytes(radioLink, Bytes{0x02, 0x03}.data(), 2, 0), 1);
  // A byte that could not be sent is given up, not kept for later: the peer has received nothing
  // from either call.
  EXPECT_TRUE(peerSent.empty());
}

// The daily tick count falls back to 0 at midnight. A wait that only compared it with a fixed end
// count would not see that count reached.
TEST(ProtocolTimeouts, TransmitWaitAcrossMidnightStillEndsAfterEighteenTicks) {
  openPeerLink();
  // One second before midnight is about 18.2 ticks. Ten of them pass below, so the wait of
  // eighteen ticks is sure to cross the change of day.
  useVirtualClock(1000, DosDateTime{2026, 12, 22, 23, 59, 59});
  uint32_t before = biosDailyTicks();
  advanceVirtualClock(tickStartMillis(10));  // about eight ticks before the count starts again at 0
  peerBusy = true;
  uint64_t took = timedBusySend();
  // Shows that the test did what it set out to do: the count is lower than before only if it has
  // started again.
  EXPECT_LT(biosDailyTicks(), before);  // midnight passed during the wait
  EXPECT_GE(took, tickStartMillis(17));
  EXPECT_LE(took, tickStartMillis(18));
}

// This receive takes no link argument, yet must keep to the same 8 ticks.
TEST(ProtocolTimeouts, BiosReceiveTakesBytesWithTheSameGapLimit) {
  openPeerLink();
  // Puts the byte on the line at once, with no sent byte to set it off.
  peerAnswerNow({0x31});
  uint8_t got[2] = {};
  EXPECT_EQ(biosReceive(got, 1), 0);
  EXPECT_EQ(got[0], 0x31);
  uint64_t start = clockMillis();
  // The one byte has been taken, so this second call finds an empty line and must time out.
  EXPECT_EQ(biosReceive(got, 1), 1);
  EXPECT_GE(clockMillis() - start, tickStartMillis(8));
  EXPECT_LE(clockMillis() - start, tickStartMillis(9));
}

// --- the model check against the emulated radio ---

static EmulatedRadio radio;

// Builds the eight bytes as the radio reports them: five characters without a terminating zero,
// the band, then two suffix bytes.
static void identification(const char* id5, uint8_t band, uint8_t suffix1, uint8_t suffix2, uint8_t out[8]) {
  std::memcpy(out, id5, 5);
  out[5] = band;
  out[6] = suffix1;
  out[7] = suffix2;
}

// The edit data's model block holds this identification.
static void setEditIdentification(const uint8_t id[8]) {
  // The model block keeps the identification back to front: its first character goes to the last
  // of the eight bytes and the second suffix to the first.
  for (int i = 0; i < 8; ++i) editImage.bytes[MODEL_BLOCK_OFFSET + 7 - i] = id[i];
}

// With key 0 nothing is pressed, and with a null text no question is expected.
struct CheckCase {
  const char* name;
  int16_t kind;
  const char* radioId;  // what the radio reports (5 characters), band and suffixes below
  uint8_t radioBand;
  uint8_t radioSuffix1;
  const char* storedCode;  // the radio's stored model code (reversed ID), for the generic radio; or null
  const char* editId;      // the edit data's identification, or null: the same as the radio's
  uint8_t editBand;
  int key;  // 0 none; 'o' Ok; 'c' Cancel on the question that appears
  int16_t result;
  const char* shown;  // a text on the screen while the question waits, or null
};

// Each case runs the whole check against a radio of its own and compares the result, the question
// on the screen and the edit data.
TEST(ModelCheck, EachKindJudgesTheIdentificationByItsRules) {
  // A read wants a known model on a band it accepts: P2504 passes on 0x24 and fails on 0xF7. P2607
  // is judged by the code stored in the radio. A write compares model and band with the edit data
  // and asks when they differ, where Ok gives MODEL_OK and Cancel CHECK_ABANDONED. A test compares
  // the suffix too and fails without asking.
  const std::vector<CheckCase> cases = {
      {"read RV-4410", CHECK_READ, "P1504", 0x20, 0, nullptr, nullptr, 0, 0, MODEL_OK, nullptr},
      {"read 8051P", CHECK_READ, "P1508", 0xF0, 0, nullptr, nullptr, 0, 0, MODEL_OK, nullptr},
      {"read 5051P", CHECK_READ, "P1505", 0xF0, 0, nullptr, nullptr, 0, 0, MODEL_OK, nullptr},
      {"read 8052P", CHECK_READ, "P2508", 0xF4, 0, nullptr, nullptr, 0, 0, MODEL_OK, nullptr},
      {"read 5052P", CHECK_READ, "P2505", 0xF4, 0, nullptr, nullptr, 0, 0, MODEL_OK, nullptr},
      {"read 4052P", CHECK_READ, "P2504", 0x24, 0, nullptr, nullptr, 0, 0, MODEL_OK, nullptr},
      {"read 4052P on band F7", CHECK_READ, "P2504", 0xF7, 0, nullptr, nullptr, 0, 0, WRONG_RADIO_TYPE,
       nullptr},
      {"read 4052P on band F8", CHECK_READ, "P2504", 0xF8, 0, nullptr, nullptr, 0, 0, WRONG_RADIO_TYPE,
       nullptr},
      {"read another radio", CHECK_READ, "P9999", 0x20, 0, nullptr, nullptr, 0, 0, WRONG_RADIO_TYPE, nullptr},
      {"read generic, stored 5052P", CHECK_READ, "P2607", 0xF4, 0, "5052P", nullptr, 0, 0, MODEL_OK, nullptr},
      {"read generic, stored 5051P", CHECK_READ, "P2607", 0xF0, 0, "5051P", nullptr, 0, 0, MODEL_OK, nullptr},
      {"read generic, stored 4052P", CHECK_READ, "P2607", 0x24, 0, "4052P", nullptr, 0, 'x', CHECK_ABANDONED,
       "Model type is none."},
      {"write same model and band", CHECK_WRITE, "P1504", 0x20, 0, nullptr, "P1504", 0x20, 0, MODEL_OK,
       nullptr},
      {"write another band, Ok", CHECK_WRITE, "P1504", 0x21, 0, nullptr, "P1504", 0x20, 'o', MODEL_OK,
       "Model type is wrong. Overwrite ?"},
      {"write another band, Cancel", CHECK_WRITE, "P1504", 0x21, 0, nullptr, "P1504", 0x20, 'c',
       CHECK_ABANDONED, "Model type is wrong. Overwrite ?"},
      {"write another model", CHECK_WRITE, "P2504", 0x20, 0, nullptr, "P1504", 0x20, 'c', CHECK_ABANDONED,
       "Model type is wrong. Overwrite ?"},
      {"write generic with 5051P data", CHECK_WRITE, "P2607", 0xF0, 0, nullptr, "P1505", 0xF0, 0, MODEL_OK,
       nullptr},
      {"write generic with 5052P data, other band", CHECK_WRITE, "P2607", 0xF4, 0, nullptr, "P2505", 0xF5,
       'c', CHECK_ABANDONED, "Model type is wrong. Overwrite ?"},
      {"write generic with 4051P data", CHECK_WRITE, "P2607", 0x20, 0, nullptr, "P1504", 0x20, 'c',
       CHECK_ABANDONED, "Model type is wrong. Overwrite ?"},
      {"test same block", CHECK_TEST, "P1504", 0x20, 0x41, nullptr, nullptr, 0, 0, MODEL_OK, nullptr},
      {"test other suffix", CHECK_TEST, "P1504", 0x20, 0x41, nullptr, "P1504", 0x20, 0, DATA_MISMATCH,
       nullptr},
      {"test generic", CHECK_TEST, "P2607", 0x20, 0, nullptr, "P1504", 0x20, 0, MODEL_OK, nullptr},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOnce();
    buildMainScreen();
    uint8_t reported[8];
    identification(c.radioId, c.radioBand, c.radioSuffix1, 0, reported);
    uint8_t stored[8];
    std::memcpy(stored, reported, 8);
    if (c.storedCode) {
      // The code is stored back to front, so "5052P" becomes P, 2, 5, 0, 5, which is the
      // identification P2505 of that model. Band and suffixes stay as reported.
      for (int i = 0; i < 5; ++i) stored[i] = static_cast<uint8_t>(c.storedCode[4 - i]);
    }
    simInitRadio(&radio, stored);
    // From here the radio answers with its generic identification while its memory holds the other
    // model.
    if (c.storedCode) simSetReportedModel(&radio, c.radioId);
    installSimSerial(&radio);
    uint8_t edit[8];
    if (c.editId)
      identification(c.editId, c.editBand, 0, 0, edit);
    else
      std::memcpy(edit, reported, 8);
    setEditIdentification(edit);
    RadioImage before = editImage;
    // Starts out true when no text is expected; otherwise only the scripted look at the screen can
    // make it true.
    bool sawQuestion = c.shown == nullptr;
    if (c.key) {
      // Queued ahead of the key press, so that the screen is read while the question still waits
      // for its answer.
      scriptCall([&] { sawQuestion = screenContains(c.shown); });
      press(charKey(static_cast<char>(c.key)));
    }
    EXPECT_EQ(checkRadioModel(radioLink, c.kind), c.result);
    EXPECT_TRUE(sawQuestion);
    // Both scripted items must be used up. A question that did not appear would leave them in the
    // queue.
    EXPECT_EQ(scriptItemsLeft(), 0);
    // The check may read the edit data but must not change it, whatever its result.
    EXPECT_EQ(std::memcmp(editImage.bytes, before.bytes, IMAGE_SIZE), 0);
    radioLink.linkOps.close(radioLink);
  }
}

// With eight 0xFF bytes there is no model to protect, so the write is allowed at once. No key is
// scripted to answer a question.
TEST(ModelCheck, WriteToAnErasedRadioAsksNothing) {
  startHeadlessProgramWithScreen();
  uint8_t erased[8];
  std::memset(erased, 0xFF, 8);
  simInitRadio(&radio, erased);
  installSimSerial(&radio);
  EXPECT_EQ(checkRadioModel(radioLink, CHECK_WRITE), MODEL_OK);
  EXPECT_EQ(headlessBeeps(), 0);
}

// A radio that answers at once must see one identification and no keyword. One that needs the
// keyword sees the first identification fail, then the keyword, then a second identification, so
// the counts are 1 and 2.
TEST(ModelCheck, ProgramKeywordOnlyWhenTheFirstIdentificationFails) {
  for (uint8_t needsProgram : {0, 1}) {
    SCOPED_TRACE(needsProgram);
    startOnce();
    uint8_t id[8];
    identification("P1504", 0x20, 0, 0, id);
    simInitRadio(&radio, id);
    radio.needsProgram = needsProgram;
    installSimSerial(&radio);
    EXPECT_EQ(checkRadioModel(radioLink, CHECK_READ), MODEL_OK);
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_PROGRAM], needsProgram);
    EXPECT_EQ(radio.frameCounts[SIM_FRAME_IDENTIFY], 1u + needsProgram);
    radioLink.linkOps.close(radioLink);
  }
}

// Both ways of having no radio give the same result; for the absent device the error text tells
// the reason.
TEST(ModelCheck, NoAnswerOrNoDeviceIsALinkFailure) {
  startHeadlessProgramWithScreen();
  uint8_t id[8];
  identification("P1504", 0x20, 0, 0, id);
  simInitRadio(&radio, id);
  radio.silent = 1;
  installSimSerial(&radio);
  // Each silent wait lasts at most 9 ticks, about 494 ms, and the seven paced characters take up
  // to 6 ticks, about 330 ms. Three such waits and the keyword come to about 1.8 s, well under the
  // limit.
  uint64_t start = clockMillis();
  EXPECT_EQ(checkRadioModel(radioLink, CHECK_READ), LINK_FAILED);
  // Two unanswered identifications and the paced keyword between them.
  EXPECT_LT(clockMillis() - start, 3000u);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_PROGRAM], 1u);
  radioLink.linkOps.close(radioLink);

  // Now the device itself cannot be opened, so the check fails before any frame is exchanged.
  simLine.missing = 1;
  EXPECT_EQ(checkRadioModel(radioLink, CHECK_READ), LINK_FAILED);
  EXPECT_NE(std::string(serialDeviceError).find("No such file or directory"), std::string::npos);
  radioLink.linkOps.close(radioLink);
}
