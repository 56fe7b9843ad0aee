// The emulated radio driven byte for byte as the PC drives it, by a small sender of the test's own.
#include "sim/emulated_radio.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/demo_radio.h"
#include "sim/sim_server.h"

using Bytes = std::vector<uint8_t>;

// The bytes come without a terminating NUL, so bytesOf("TESTING") is exactly the seven bytes that
// go on the wire.
static Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The first argument is taken by value, so appending to it leaves the caller's vector as it was
// and shared constants can be passed.
static Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The PC's side in these tests: bytes go out at a time of the test's choosing, replies are collected as
// they become due.
struct TestPc {
  // Borrowed, not owned: the radio has to outlive this object.
  EmulatedRadio* radio;
  // A clock in microseconds that the tests move by hand. No real time passes, so delays can be
  // checked to the microsecond.
  int64_t now = 1000000;

  // All bytes carry the same time stamp and the clock stays put. A test that needs a pause between
  // bytes calls this several times and advances now itself.
  void send(const Bytes& bytes) {
    for (uint8_t b : bytes) simFeed(radio, b, now);
  }
  // Takes an absolute time and leaves now alone. Bytes handed out are gone from the radio, so a
  // second call with a later time returns just what became due in between. The loop is needed
  // because one poll yields 64 bytes at most.
  Bytes takeDue(int64_t at) {
    Bytes out;
    uint8_t buffer[64];
    int n;
    while ((n = simPoll(radio, at, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
    return out;
  }
  // Send a frame and take everything the radio answers within the next two seconds.
  Bytes exchange(const Bytes& bytes) {
    send(bytes);
    Bytes reply = takeDue(now + 2000000);
    // The clock catches up with the moment the reply was taken, so the next frame is not sent
    // earlier than bytes already collected. An answer delayed by more than two seconds would be
    // missed here and turn up in the next exchange.
    now += 2000000;
    return reply;
  }
};

// In the order the identification is sent. The memory holds the same eight bytes reversed.
static const uint8_t P1504_ID[SIM_MODEL_BLOCK_SIZE] = {'P', '1', '5', '0', '4', 0x20, 0x41, 0x31};
// Serves both ways: as the byte the PC sends to close an exchange and as the answer expected from
// the radio.
static const Bytes ACK = {SIM_ACK};

class EmulatedRadioTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no mode, counter or memory change carries
  // over. pc keeps a pointer to this member.
  EmulatedRadio radio;
  TestPc pc{&radio};

  void SetUp() override {
    // Comes before the pattern because it also sets the model block and the bytes behind it. The
    // fill stops short of the model block, so the tuning bytes from 0x3F0 keep their initial
    // value, which later tests expect to be 0xFF.
    simInitRadio(&radio, P1504_ID);
    // A recognisable memory: each byte differs from its neighbours and from its block's address.
    for (int i = 0; i < SIM_MODEL_BLOCK; ++i) radio.memory[i] = (uint8_t)(i * 7 + 3);
    // Without these two zeros the keyword and the erase would be acknowledged late. Tests about
    // those delays set their own values.
    radio.maintenanceDelayMicros = 0;
    radio.eraseDelayMicros = 0;
  }
  Bytes identification() { return Bytes(P1504_ID, P1504_ID + SIM_MODEL_BLOCK_SIZE); }
  // Returns a copy, so a result taken before a write can be compared with the memory after it. The
  // address may be 0x3F8 at most, as the memory ends at 0x400.
  Bytes memoryAt(int address) { return Bytes(radio.memory + address, radio.memory + address + 8); }
};

TEST_F(EmulatedRadioTest, IdentificationReportsTheModelBlockBackwardsAndConfirmsTheAck) {
  // Reversed storage: the first identification byte 'P' lies at 0x3D7 and the last, 0x31, at
  // 0x3D0.
  EXPECT_EQ(Bytes(radio.memory + 0x3D0, radio.memory + 0x3D8),
            (Bytes{0x31, 0x41, 0x20, '4', '0', '5', '1', 'P'}));
  EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), identification());
  EXPECT_EQ(pc.exchange(ACK), ACK);
  // Two exchanges but one frame: the closing ACK gets its reply without being counted as a frame
  // answered.
  EXPECT_EQ(radio.framesAnswered, 1u);
  EXPECT_EQ(radio.identified, 1);
  EXPECT_EQ(radio.lastFrameKind, SIM_FRAME_IDENTIFY_ACK);
  // An ACK out of turn is no frame.
  EXPECT_TRUE(pc.exchange(ACK).empty());
}

TEST_F(EmulatedRadioTest, BlockReadEchoesTheHeaderSendsTheBlockAndConfirmsTheAck) {
  // The first two blocks, the model block and the last block, whose eight bytes end exactly at the
  // end of memory (0x3F8 + 8 = 0x400).
  for (int address : {0x000, 0x008, 0x3D0, 0x3F8}) {
    SCOPED_TRACE(address);
    // The address travels high byte first: 0x3D0 becomes 0x03, 0xD0.
    uint8_t hi = (uint8_t)(address >> 8), lo = (uint8_t)address;
    // The reply to an 'R' request begins with 'W', so it has the same twelve-byte form as a write
    // frame: four header bytes and eight of data.
    Bytes header = {'W', hi, lo, 0x08};
    EXPECT_EQ(pc.exchange({'R', hi, lo, 0x08}), concat(header, memoryAt(address)));
    EXPECT_EQ(pc.exchange(ACK), ACK);
  }
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_READ], 4u);
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_READ_ACK], 4u);
}

TEST_F(EmulatedRadioTest, BlockWriteStoresTheBytesEvenWhenTheyLookLikeFrames) {
  // Each of these could be taken for a command or an ACK. The radio has to take the eight bytes
  // after a write header by count, not by value.
  Bytes data = {SIM_IDENTIFY, 'P', 'R', SIM_ACK, 'W', 0x00, 0x08, 0xFF};
  EXPECT_EQ(pc.exchange(concat({'W', 0x01, 0x20, 0x08}, data)), ACK);
  EXPECT_EQ(memoryAt(0x120), data);
  EXPECT_EQ(radio.memoryChanged, 1);
  // The same bytes again change nothing.
  radio.memoryChanged = 0;
  EXPECT_EQ(pc.exchange(concat({'W', 0x01, 0x20, 0x08}, data)), ACK);
  // The flag records a difference in content, not the fact that a write arrived.
  EXPECT_EQ(radio.memoryChanged, 0);
  // The written block reads back.
  EXPECT_EQ(pc.exchange({'R', 0x01, 0x20, 0x08}), concat({'W', 0x01, 0x20, 0x08}, data));
}

// Garbage and broken frames get no answer, and the radio answers the next good frame.
TEST_F(EmulatedRadioTest, BrokenFramesAreDroppedAndTheNextFrameIsAnswered) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The limits are tested from just outside: a read at 0x3F9 would end at 0x401, one byte past the
  // memory, and 0x400 is the first address that does not exist. The keywords go wrong only at
  // their last letter, after the radio has accepted all the others.
  const Case cases[] = {
      {"noise", {0x00, 0xFF, 'x', 'C', 0x01, 'n', 'S'}},
      {"read length byte 7", {'R', 0x00, 0x10, 0x07}},
      {"read beyond memory", {'R', 0x03, 0xF9, 0x08}},
      {"read at 0x400", {'R', 0x04, 0x00, 0x08}},
      {"write beyond memory", concat({'W', 0xFF, 0xF8, 0x08}, Bytes(8, 0x55))},
      {"misspelt keyword", bytesOf("PROGRAX")},
      {"clear keyword cut short", bytesOf("E2x")},
  };
  // The radio is not set up again between cases, so each one also starts from whatever the one
  // before left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole memory is compared, so a write whose address wrapped round to a valid block would
    // show too.
    uint8_t before[SIM_MEMORY_SIZE];
    std::memcpy(before, radio.memory, sizeof before);
    EXPECT_TRUE(pc.exchange(c.bytes).empty());
    EXPECT_EQ(std::memcmp(before, radio.memory, sizeof before), 0);
    // A full identification proves that no part of the broken frame is still waiting to be
    // completed.
    EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), identification());
    EXPECT_EQ(pc.exchange(ACK), ACK);
  }
}

TEST_F(EmulatedRadioTest, AByteThatBreaksAFrameStartsTheNextOne) {
  // The identify byte cannot continue "PRO". It must not be swallowed with the broken keyword but
  // be looked at again as the start of a frame.
  EXPECT_EQ(pc.exchange(concat(bytesOf("PRO"), {SIM_IDENTIFY})), identification());
  EXPECT_EQ(pc.exchange(ACK), ACK);
  // The identification's closing ACK never came: the read request is taken as a new frame.
  pc.exchange({SIM_IDENTIFY});
  EXPECT_EQ(pc.exchange({'R', 0x00, 0x00, 0x08}), concat({'W', 0x00, 0x00, 0x08}, memoryAt(0)));
}

TEST_F(EmulatedRadioTest, APartialFrameIsDroppedAfterTheLineWasQuiet) {
  // Half a read request. Its other half arrives one microsecond after the permitted gap and must
  // not complete it.
  pc.send({'R', 0x00});
  pc.now += SIM_FRAME_GAP + 1;
  EXPECT_TRUE(pc.exchange({0x10, 0x08}).empty());
  // The PC's paced keyword, one letter per timer tick, is well inside the gap.
  for (char c : std::string("PROGRAM")) {
    pc.send({(uint8_t)c});
    // The pause is repeated after each letter, seven times 55,000 microseconds in all, so the
    // keyword takes far longer than one letter's pause.
    pc.now += 55000;
  }
  EXPECT_EQ(pc.takeDue(pc.now), ACK);
}

TEST_F(EmulatedRadioTest, ProgramKeywordEntersProgramModeAndNeedsProgramWaitsForIt) {
  // With this switch on, the radio ignores the identify byte until it has heard the program
  // keyword.
  radio.needsProgram = 1;
  EXPECT_TRUE(pc.exchange({SIM_IDENTIFY}).empty());
  EXPECT_EQ(pc.exchange(bytesOf("PROGRAM")), ACK);
  EXPECT_EQ(radio.mode, SIM_MODE_PROGRAM);
  EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), identification());
  EXPECT_EQ(pc.exchange(ACK), ACK);
}

TEST_F(EmulatedRadioTest, TestCommandsAreAnsweredInMaintenanceMode) {
  EXPECT_EQ(pc.exchange(bytesOf("TESTING")), ACK);
  EXPECT_EQ(radio.mode, SIM_MODE_MAINTENANCE);
  struct Case {
    Bytes frame;
    Bytes reply;
    // Offset -1 marks frames that store nothing in the memory.
    int offset;  // tuning byte that takes the value, or -1
  };
  // The cases run in this order on one radio, and the order matters. 'Q' writes 0x3F4 and 'D'
  // 0x3F5 until 'n' is sent; from then on they write 0x3F8 and 0x3F9. The key frame with 0x13
  // switches back, which the last 'Q' proves by landing at 0x3F4 again.
  const Case cases[] = {
      {{'C', 0x05}, ACK, -1},
      {{'S', 0x08, 0x85}, ACK, -1},
      {{'K', 0x16, 0x01}, ACK, -1},
      {{'f', 0x91}, ACK, 0x3F7},
      {{'P', 0x32}, ACK, 0x3F3},
      {{'B', 0x5A}, {'b', 0x5A, SIM_ACK}, 0x3F0},
      {{'M', 0x05}, {'G', 0x05, SIM_ACK}, 0x3F1},
      {{'m', 0x23}, {'G', 0x23, SIM_ACK}, 0x3F2},
      {{'Q', 0x64}, ACK, 0x3F4},
      {{'D', 0x46}, ACK, 0x3F5},
      {{'n'}, ACK, -1},
      {{'Q', 0x3C}, ACK, 0x3F8},  // after the narrow select
      {{'D', 0x47}, ACK, 0x3F9},
      {{'K', 0x13, 0x01}, ACK, -1},  // the key reset ends the narrow select
      {{'Q', 0x65}, ACK, 0x3F4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.frame));
    EXPECT_EQ(pc.exchange(c.frame), c.reply);
    // The guard also protects the index: the 'n' frame is a single byte and has no frame[1].
    if (c.offset >= 0) {
      EXPECT_EQ(radio.memory[c.offset], c.frame[1]);
    }
  }
  // The channel and the tone bytes came from the first two cases, so they have survived all the
  // commands that followed.
  EXPECT_EQ(radio.testChannel, 5);
  EXPECT_EQ(radio.toneBytes[0], 0x08);
  EXPECT_EQ(radio.toneBytes[1], 0x85);
  // In a key frame the last byte tells press (0x01) from release (0x02); the transmitter follows
  // both.
  EXPECT_EQ(pc.exchange({'K', 0x11, 0x01}), ACK);
  EXPECT_EQ(radio.transmitting, 1);
  EXPECT_EQ(pc.exchange({'K', 0x11, 0x02}), ACK);
  EXPECT_EQ(radio.transmitting, 0);
  // Reads, the identification and the keyword itself still work in maintenance mode.
  EXPECT_EQ(pc.exchange({'R', 0x03, 0xF8, 0x08}), concat({'W', 0x03, 0xF8, 0x08}, memoryAt(0x3F8)));
  EXPECT_EQ(pc.exchange(ACK), ACK);
  EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), identification());
  EXPECT_EQ(pc.exchange(ACK), ACK);
  EXPECT_EQ(pc.exchange(bytesOf("TESTING")), ACK);
}

// The transmitter as the PC's keys leave it: key 0x11 on the test channel; after the key reset the
// next key chooses an adjustment, and the transmit adjustments transmit until the next key reset or
// channel select.
TEST_F(EmulatedRadioTest, TheTransmitterFollowsTheTestChannelKeyAndTheAdjustments) {
  EXPECT_EQ(pc.exchange(bytesOf("TESTING")), ACK);
  // One key reset is four frames: keys 0x13 and 0x17 both go down before either is released.
  const Bytes keyReset[] = {{'K', 0x13, 0x01}, {'K', 0x17, 0x01}, {'K', 0x13, 0x02}, {'K', 0x17, 0x02}};
  auto reset = [&] {
    for (const Bytes& frame : keyReset) EXPECT_EQ(pc.exchange(frame), ACK);
  };
  // The release is part of the check. For a key that chooses an adjustment it must not end the
  // transmission, unlike the release of key 0x11 on the test channel.
  auto pressAndRelease = [&](uint8_t key) {
    EXPECT_EQ(pc.exchange({'K', key, 0x01}), ACK);
    EXPECT_EQ(pc.exchange({'K', key, 0x02}), ACK);
  };
  // Holds the keys to send and the radio's state expected afterwards.
  struct Case {
    const char* name;
    std::function<void()> keys;
    uint8_t transmitting;
    uint8_t adjusting;
    uint8_t adjustKey;
    uint8_t presses;
  };
  // Each case goes on from the state the one before left, so they cannot be reordered. Key 0x11
  // shows this: before a key reset it transmits while held, after one it chooses an adjustment and
  // stays on the air. Pressing 0x12 a second time raises the press count to 2 instead of starting
  // again at 1.
  const Case cases[] = {
      {"transmit key pressed",
       [&] {
         pc.exchange({'K', 0x11, 0x01});
       },
       1, 0, 0, 0},
      {"and released",
       [&] {
         pc.exchange({'K', 0x11, 0x02});
       },
       0, 0, 0, 0},
      {"key reset: adjustments, nothing chosen", reset, 0, 1, 0, 0},
      {"RF Power chosen", [&] { pressAndRelease(0x11); }, 1, 1, 0x11, 1},
      {"key reset ends it", reset, 0, 1, 0, 0},
      {"frequency tune alone", [&] { pressAndRelease(0x17); }, 1, 1, 0x17, 1},
      {"key reset again", reset, 0, 1, 0, 0},
      {"squelch once: tight, on receive", [&] { pressAndRelease(0x12); }, 0, 1, 0x12, 1},
      {"squelch twice: open", [&] { pressAndRelease(0x12); }, 0, 1, 0x12, 2},
      {"channel select ends the adjustments",
       [&] {
         pc.exchange({'C', 0x02});
       },
       0, 0, 0, 0},
      {"key reset, SG deviation",
       [&] {
         reset();
         pressAndRelease(0x14);
       },
       1, 1, 0x14, 1},
      {"channel select stops the transmitter",
       [&] {
         pc.exchange({'C', 0x02});
       },
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.keys();
    EXPECT_EQ(radio.transmitting, c.transmitting);
    EXPECT_EQ(radio.adjusting, c.adjusting);
    EXPECT_EQ(radio.adjustKey, c.adjustKey);
    EXPECT_EQ(radio.adjustPresses, c.presses);
  }
  // From the last channel select, which both changed the channel and ended the adjustment.
  EXPECT_EQ(radio.testChannel, 2);
}

TEST_F(EmulatedRadioTest, ABadLevelReplySwitchAnswersBatteryAndSquelchWithAnotherFirstByte) {
  // The normal replies start with 'b' for a 'B' frame and with 'G' for an 'M' frame. With the
  // switch on only that first byte changes; the value and the ACK stay right.
  radio.badLevelReply = 1;
  EXPECT_EQ(pc.exchange(bytesOf("TESTING")), ACK);
  EXPECT_EQ(pc.exchange({'B', 0x5A}), (Bytes{'B', 0x5A, SIM_ACK}));
  EXPECT_EQ(pc.exchange({'M', 0x05}), (Bytes{'g', 0x05, SIM_ACK}));
  EXPECT_EQ(pc.exchange({'P', 0x32}), ACK);  // the other items keep their plain ACK
}

TEST_F(EmulatedRadioTest, TheFrameObserverHearsEveryCompleteFrameAfterTheRadioActedOnIt) {
  // A record of one observer call. The transmitter's state is copied during the call, because the
  // radio has moved on by the time the test looks.
  struct Heard {
    uint8_t kind;
    Bytes frame;
    bool answered;
    uint8_t transmitting;
  };
  // Static so that the observer below can use it without a capture; a lambda without captures
  // converts to a plain function pointer. It is cleared first because a static keeps its contents
  // if the test is repeated in one process.
  static std::vector<Heard> heard;
  heard.clear();
  radio.frameObserver = [](const EmulatedRadio* r, uint8_t kind, const uint8_t* frame, int length,
                           bool answered, void* context) {
    EXPECT_EQ(context, &heard);
    // The frame's bytes are copied, so the record does not depend on the radio's buffer after the
    // call.
    heard.push_back({kind, Bytes(frame, frame + length), answered, r->transmitting});
  };
  radio.observerContext = &heard;
  pc.exchange(bytesOf("TESTING"));
  pc.exchange({'K', 0x11, 0x01});
  pc.exchange({'R', 0x03, 0xF8, 0x08});
  pc.exchange(ACK);
  radio.silent = 1;
  pc.exchange({'K', 0x11, 0x02});
  // The keyword, the key press, the read, its closing ACK and the release: the observer hears the
  // ACK as a call of its own, although it is not counted among the frames answered.
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard[0].kind, SIM_FRAME_MAINTENANCE);
  EXPECT_EQ(heard[0].frame, bytesOf("TESTING"));
  EXPECT_EQ(heard[1].frame, (Bytes{'K', 0x11, 0x01}));
  // Already 1 during the call, which shows that the radio acts on a frame before it tells the
  // observer.
  EXPECT_EQ(heard[1].transmitting, 1);
  EXPECT_EQ(heard[2].frame, (Bytes{'R', 0x03, 0xF8, 0x08}));
  EXPECT_EQ(heard[3].kind, SIM_FRAME_READ_ACK);
  // The closing ACK is reported by its kind alone, with no bytes.
  EXPECT_TRUE(heard[3].frame.empty());
  EXPECT_TRUE(heard[3].answered);
  // A silent radio hears the release but does not act on it.
  EXPECT_FALSE(heard[4].answered);
  EXPECT_EQ(heard[4].transmitting, 1);
}

TEST_F(EmulatedRadioTest, TestCommandsOutsideMaintenanceModeGetNoAnswer) {
  for (const Bytes& frame : {Bytes{'C', 0x01}, Bytes{'S', 0x06, 0x70}, Bytes{'K', 0x11, 0x01}, Bytes{'n'},
                             Bytes{'B', 0x10}, Bytes{'Q', 0x10}}) {
    EXPECT_TRUE(pc.exchange(frame).empty());
  }
  EXPECT_EQ(radio.transmitting, 0);
  // Still the initial value, so the 'B' frame in the loop stored nothing.
  EXPECT_EQ(radio.memory[0x3F0], 0xFF);
  // Outside maintenance mode 'P' starts the keyword, not a tuning value.
  EXPECT_EQ(pc.exchange(bytesOf("PROGRAM")), ACK);
  // Taken as a tuning command, the "PR" of the keyword would have stored 'R' here.
  EXPECT_EQ(radio.memory[0x3F3], 0xFF);
}

TEST_F(EmulatedRadioTest, MaintenanceKeywordAckNeedsThePcsLongTimeout) {
  radio.maintenanceDelayMicros = SIM_MAINTENANCE_DELAY;
  // Plain send instead of exchange, which would jump two seconds ahead and hide when the ACK
  // became due.
  pc.send(bytesOf("TESTING"));
  // In microseconds. Nine ticks are 494,325 and twenty-two are 1,208,350, so the keyword's delay
  // has to lie between these two.
  const int64_t tick = 54925;                          // one timer tick
  EXPECT_TRUE(pc.takeDue(pc.now + 9 * tick).empty());  // later than the normal time-out
  EXPECT_EQ(pc.takeDue(pc.now + 22 * tick), ACK);      // within the long one
}

TEST_F(EmulatedRadioTest, ClearCommandErasesAllButTheModelBlockWhenAllowed) {
  radio.eraseDelayMicros = 300000;
  // Straight after switching on, without an identification, the radio refuses it.
  EXPECT_TRUE(pc.exchange(bytesOf("E2P")).empty());
  // The pattern byte from SetUp: 0x10 * 7 + 3 = 115. The refused command erased nothing.
  EXPECT_EQ(radio.memory[0x10], 0x10 * 7 + 3);

  // The identification has to be completed with its ACK before the erase is sent.
  pc.exchange({SIM_IDENTIFY});
  pc.exchange(ACK);
  pc.send(bytesOf("E2P"));
  // One microsecond before the delay is over there is no answer; the next line expects it exactly
  // on time.
  EXPECT_TRUE(pc.takeDue(pc.now + 299999).empty());
  EXPECT_EQ(pc.takeDue(pc.now + 300000), ACK);
  for (int i = 0; i < SIM_MEMORY_SIZE; ++i) {
    // The eight bytes from 0x3D0 to 0x3D7 are the model block. The tuning bytes behind it are
    // erased with the rest.
    if (i < 0x3D0 || i >= 0x3D8) {
      ASSERT_EQ(radio.memory[i], 0xFF) << i;
    }
  }
  EXPECT_EQ(radio.memoryChanged, 1);
  pc.now += 1000000;
  // The identification still comes out right after the erase, so the radio keeps its identity.
  EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), identification());

  // In maintenance mode no identification is needed.
  EmulatedRadio other;
  simInitRadio(&other, P1504_ID);
  // This radio did not go through SetUp, so its delays have to be cleared here.
  other.maintenanceDelayMicros = other.eraseDelayMicros = 0;
  // Anything but 0xFF will do; the erase must then be visible.
  other.memory[0] = 0x12;
  TestPc otherPc{&other};
  EXPECT_EQ(otherPc.exchange(bytesOf("TESTING")), ACK);
  EXPECT_EQ(otherPc.exchange(bytesOf("E2P")), ACK);
  EXPECT_EQ(other.memory[0], 0xFF);
}

TEST_F(EmulatedRadioTest, SilentRadioHearsButNeverAnswersOrActs) {
  radio.silent = 1;
  EXPECT_TRUE(pc.exchange({SIM_IDENTIFY}).empty());
  EXPECT_TRUE(pc.exchange(bytesOf("PROGRAM")).empty());
  EXPECT_TRUE(pc.exchange(concat({'W', 0x00, 0x10, 0x08}, Bytes(8, 0x00))).empty());
  EXPECT_EQ(radio.memory[0x10], 0x10 * 7 + 3);
  // The identify byte, the seven-letter keyword and the twelve-byte write: bytes are counted even
  // when nothing is done with them.
  EXPECT_EQ(radio.bytesReceived, 1u + 7u + 12u);
  // Counted as heard, although the memory was left alone and no frame was answered.
  EXPECT_EQ(radio.frameCounts[SIM_FRAME_WRITE], 1u);
  EXPECT_EQ(radio.framesAnswered, 0u);
  EXPECT_EQ(radio.lastFrameKind, SIM_FRAME_WRITE);
}

TEST_F(EmulatedRadioTest, StopAfterFramesAnswersThatManyFramesInFull) {
  // The identification uses up one of the three and the two block reads the others.
  radio.stopAfterFrames = 3;
  EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), identification());
  EXPECT_EQ(pc.exchange(ACK), ACK);
  for (int block = 0; block < 2; ++block) {
    EXPECT_EQ(pc.exchange({'R', 0x00, (uint8_t)(8 * block), 0x08}).size(), 12u);
    EXPECT_EQ(pc.exchange(ACK), ACK);  // the third frame's closing ACK is still answered
  }
  EXPECT_TRUE(pc.exchange({'R', 0x00, 0x10, 0x08}).empty());
  EXPECT_TRUE(pc.exchange({SIM_IDENTIFY}).empty());
  // Frames heard after the limit do not raise the count.
  EXPECT_EQ(radio.framesAnswered, 3u);
}

TEST_F(EmulatedRadioTest, WrongEchoChangesTheAddressOfTheReadReply) {
  radio.wrongEcho = 1;
  Bytes reply = pc.exchange({'R', 0x01, 0x20, 0x08});
  ASSERT_EQ(reply.size(), 12u);
  EXPECT_EQ(reply[0], 'W');
  EXPECT_EQ(reply[1], 0x01);
  // Only the low address byte is changed. The test asks that it differ, not for a particular
  // value.
  EXPECT_NE(reply[2], 0x20);
  EXPECT_EQ(reply[3], 0x08);
}

TEST_F(EmulatedRadioTest, ADroppedWriteIsAcknowledgedButNotStoredAndASlowWriteAcknowledgesLate) {
  // Only this block is dropped. The blocks directly below and above it are written too, to show
  // that the fault does not spread to its neighbours.
  radio.dropWriteAddress = 0x1A8;
  radio.writeDelayMicros = 200000;
  const Bytes data(8, 0x5A);
  // Taken from the pattern: the first byte here is 155, not 0x5A, so a write that got through
  // would show.
  const Bytes before = memoryAt(0x1A8);
  for (uint8_t low : {0xA0, 0xA8, 0xB0}) {
    SCOPED_TRACE(low);
    pc.send(concat({'W', 0x01, low, 0x08}, data));
    EXPECT_TRUE(pc.takeDue(pc.now + 199999).empty());  // the memory takes its time
    EXPECT_EQ(pc.takeDue(pc.now + 200000), ACK);
    pc.now += 1000000;
  }
  EXPECT_EQ(memoryAt(0x1A0), data);
  EXPECT_EQ(memoryAt(0x1A8), before);
  EXPECT_EQ(memoryAt(0x1B0), data);
}

// A wrong echo and a flood that begin after N answered frames leave those frames as they were,
// the reply of the last one included.
TEST_F(EmulatedRadioTest, WrongEchoAndFloodCanBeginAfterSomeFrames) {
  radio.wrongEcho = 1;
  // Blocks 0 and 1 are the two frames left intact; the third read is the first with a wrong
  // address.
  radio.faultAfterFrames = 2;
  for (uint8_t block = 0; block < 3; ++block) {
    Bytes reply = pc.exchange({'R', 0x00, (uint8_t)(8 * block), 0x08});
    ASSERT_EQ(reply.size(), 12u);
    // Compares two truth values: the echo must be right for blocks 0 and 1 and wrong for block 2,
    // so a fault that starts too early fails as well as one that starts too late.
    EXPECT_EQ(reply[2] == 8 * block, block < 2) << int(block);
    pc.exchange(ACK);
  }

  // Starts the radio afresh, which also sets the count of answered frames back to zero; the limit
  // below is measured against it.
  simInitRadio(&radio, P1504_ID);
  radio.flood = 1;
  radio.faultAfterFrames = 1;
  pc.send({SIM_IDENTIFY});
  EXPECT_EQ(pc.takeDue(pc.now), Bytes(P1504_ID, P1504_ID + 8));  // queued before the flood began
  // The exchange waits two seconds and still gets nothing but the ACK, so the junk does not start
  // until the PC sends its next frame.
  EXPECT_EQ(pc.exchange(ACK), ACK);
  pc.send({'R', 0x00, 0x00, 0x08});
  // Junk comes at one byte per byte time, so twenty byte times give twenty bytes.
  Bytes junk = pc.takeDue(pc.now + 20 * SIM_BYTE_MICROS);
  EXPECT_EQ(junk.size(), 20u);
  EXPECT_NE(junk[0], 'W');
  EXPECT_EQ(radio.framesAnswered, 1u);
}

TEST_F(EmulatedRadioTest, ReportedIdentificationCanDifferFromTheModelBlock) {
  // Replaces the five model characters only; the last three bytes still come from the model block.
  simSetReportedModel(&radio, "P2504");
  EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), (Bytes{'P', '2', '5', '0', '4', 0x20, 0x41, 0x31}));
  pc.exchange(ACK);

  // Here all eight bytes are replaced, the last three included.
  const uint8_t other[SIM_MODEL_BLOCK_SIZE] = {'Q', 'Z', '9', '9', '9', 0x77, 0x01, 0x02};
  simSetReportedIdentification(&radio, other);
  EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), Bytes(other, other + 8));
  pc.exchange(ACK);

  // The generic ID: the radio's own model block stays in memory for the PC to read.
  const uint8_t rv8860z[SIM_MODEL_BLOCK_SIZE] = {'P', '2', '5', '0', '5', 0xF4, 0x00, 0x00};
  // Changes the block in memory. The identification below ends in this block's 0xF4, 0x00, 0x00
  // and not in the three bytes reported just before.
  simSetModelBlock(&radio, rv8860z);
  simSetReportedModel(&radio, "P2607");
  EXPECT_EQ(pc.exchange({SIM_IDENTIFY}), (Bytes{'P', '2', '6', '0', '7', 0xF4, 0x00, 0x00}));
  pc.exchange(ACK);
  // The memory answers P2505, reversed, while the identification claims P2607: the reported model
  // does not touch the stored one.
  EXPECT_EQ(pc.exchange({'R', 0x03, 0xD0, 0x08}),
            (Bytes{'W', 0x03, 0xD0, 0x08, 0x00, 0x00, 0xF4, '5', '0', '5', '2', 'P'}));
}

TEST_F(EmulatedRadioTest, FloodSendsJunkAtTheWireRateAndNeverAnAck) {
  radio.flood = 1;
  // -1 means that nothing is scheduled.
  EXPECT_EQ(simNextDueMicros(&radio), -1);
  EXPECT_TRUE(pc.takeDue(pc.now + 1000000).empty());  // quiet until the PC speaks
  pc.send({SIM_IDENTIFY});
  Bytes junk = pc.takeDue(pc.now + 1000 * SIM_BYTE_MICROS);
  EXPECT_EQ(junk.size(), 1000u);
  // A single ACK among the junk could pass for an answer, so none may occur.
  for (uint8_t b : junk) ASSERT_NE(b, SIM_ACK);
  // Compares the junk with a run of its own first byte: the flood must not be one byte repeated.
  EXPECT_NE(junk, Bytes(junk.size(), junk[0]));
  // Taking the 1000 bytes leaves the next one due a single byte time later; the flood does not end
  // by itself.
  EXPECT_EQ(simNextDueMicros(&radio), pc.now + 1001 * SIM_BYTE_MICROS);
  EXPECT_EQ(radio.framesAnswered, 0u);
  // A reader far behind gets a bounded backlog.
  EXPECT_EQ(pc.takeDue(pc.now + 1000000000).size(), (size_t)SIM_FLOOD_BACKLOG + 1);
}

TEST_F(EmulatedRadioTest, PacedRepliesLeaveAtTheWireRate) {
  radio.paced = 1;
  pc.send({SIM_IDENTIFY});
  int64_t t0 = pc.now;
  // A byte is due when it has been sent completely, so the first one needs a whole byte time.
  EXPECT_EQ(simNextDueMicros(&radio), t0 + SIM_BYTE_MICROS);
  EXPECT_TRUE(pc.takeDue(t0 + SIM_BYTE_MICROS - 1).empty());
  EXPECT_EQ(pc.takeDue(t0 + SIM_BYTE_MICROS), Bytes{'P'});
  // Bytes two to seven; the first was taken before and the eighth is due one byte time later.
  EXPECT_EQ(pc.takeDue(t0 + 7 * SIM_BYTE_MICROS).size(), 6u);
  EXPECT_EQ(pc.takeDue(t0 + 8 * SIM_BYTE_MICROS), Bytes{0x31});
  EXPECT_EQ(simNextDueMicros(&radio), -1);

  // A reply queued behind one still on the wire follows it.
  pc.now = t0 + 9 * SIM_BYTE_MICROS;
  // The ACK and the read request get the same time stamp, so both replies are queued at once.
  pc.send(ACK);
  pc.send({'R', 0x00, 0x00, 0x08});  // an impatient PC
  int64_t t1 = pc.now;
  EXPECT_EQ(pc.takeDue(t1 + SIM_BYTE_MICROS), ACK);
  // The ACK takes the first byte time and the block reply the next twelve, up to the thirteenth.
  // One microsecond before that, eleven of its twelve bytes have arrived.
  EXPECT_EQ(pc.takeDue(t1 + 13 * SIM_BYTE_MICROS - 1).size(), 11u);
  EXPECT_EQ(pc.takeDue(t1 + 13 * SIM_BYTE_MICROS).size(), 1u);
}

TEST_F(EmulatedRadioTest, UnpacedRepliesAreDueAtOnce) {
  pc.send({'R', 0x00, 0x00, 0x08});
  EXPECT_EQ(simNextDueMicros(&radio), pc.now);
  EXPECT_EQ(pc.takeDue(pc.now).size(), 12u);
}

TEST_F(EmulatedRadioTest, PowerCycleLeavesMaintenanceModeAndKeepsTheMemory) {
  pc.exchange(bytesOf("TESTING"));
  pc.exchange({'f', 0x42});
  // Ends maintenance mode as switching the radio off and on would. The tuning byte stored before
  // remains, but the next 'f' frame goes unanswered.
  simPowerCycle(&radio);
  EXPECT_EQ(radio.mode, SIM_MODE_NORMAL);
  EXPECT_EQ(radio.memory[0x3F7], 0x42);
  EXPECT_TRUE(pc.exchange({'f', 0x43}).empty());
}

// --- memory files ---

class SimMemoryFileTest : public EmulatedRadioTest {
 protected:
  // A directory of its own for each test, so tests running at the same time do not share files.
  std::string dir;
  void SetUp() override {
    EmulatedRadioTest::SetUp();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zep71r-sim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  // Removes the files first, since rmdir works on an empty directory only. It does not go into
  // subdirectories, so tests should put their files directly in dir.
  void TearDown() override {
    DIR* d = opendir(dir.c_str());
    if (d) {
      while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
      }
      closedir(d);
    }
    rmdir(dir.c_str());
  }
  // A file that cannot be opened gives an empty result, the same as an empty file. The size checks
  // in the tests are what tells a missing file apart.
  Bytes readFile(const std::string& path) {
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    // An int, not a byte: EOF has to stay distinct from 0xFF, which fills much of these files.
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back((uint8_t)c);
    std::fclose(f);
    return out;
  }
  void writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // An empty vector still creates the file, with length zero; the test of refused files uses
    // that.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Names starting with a dot are not counted, which leaves out the directory's own two entries.
  int entries() {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
  }
};

TEST_F(SimMemoryFileTest, RawImageRoundTrip) {
  std::string path = dir + "/radio.bin";
  ASSERT_EQ(simSaveMemory(&radio, path.c_str(), SIM_FILE_RAW), 0);
  EXPECT_EQ(readFile(path), Bytes(radio.memory, radio.memory + SIM_MEMORY_SIZE));
  EmulatedRadio loaded;
  simInitRadio(&loaded, P1504_ID);
  // No valid format, so the check below proves that loading filled it in.
  int format = -1;
  ASSERT_EQ(simLoadMemory(&loaded, path.c_str(), &format), 0);
  EXPECT_EQ(format, SIM_FILE_RAW);
  EXPECT_EQ(std::memcmp(loaded.memory, radio.memory, SIM_MEMORY_SIZE), 0);
  EXPECT_EQ(entries(), 1);  // no temporary file left behind
}

TEST_F(SimMemoryFileTest, DataFileRoundTripWithTheProgramsHeader) {
  std::string path = dir + "/RADIO.DAT";
  ASSERT_EQ(simSaveMemory(&radio, path.c_str(), SIM_FILE_DATA), 0);
  Bytes file = readFile(path);
  // A 50-byte header and the 1,024 bytes of memory. Within the header the signature is at 0, the
  // version at 10, and 0xFF fills the rest.
  ASSERT_EQ(file.size(), 1074u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), bytesOf("ZEP71R"));
  EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 10), Bytes(4, 0xFF));
  EXPECT_EQ(Bytes(file.begin() + 10, file.begin() + 15), bytesOf("V0320"));
  EXPECT_EQ(Bytes(file.begin() + 15, file.begin() + 50), Bytes(35, 0xFF));
  EXPECT_EQ(Bytes(file.begin() + 50, file.end()), Bytes(radio.memory, radio.memory + SIM_MEMORY_SIZE));

  // Another version stamp and trailing bytes do not matter when loading.
  file[12] = '9';
  // The file is now 1,075 bytes long and its version reads V0920.
  file.push_back(0x00);
  writeFile(path, file);
  EmulatedRadio loaded;
  simInitRadio(&loaded, P1504_ID);
  int format = -1;
  ASSERT_EQ(simLoadMemory(&loaded, path.c_str(), &format), 0);
  EXPECT_EQ(format, SIM_FILE_DATA);
  EXPECT_EQ(std::memcmp(loaded.memory, radio.memory, SIM_MEMORY_SIZE), 0);
}

TEST_F(SimMemoryFileTest, FilesOfNeitherFormAreRefusedAndTheMemoryKept) {
  // The right length without the signature. The next one has the signature but, at 1,006 bytes, is
  // shorter than a data file; neither property is enough alone.
  Bytes unsigned1074(1074, 0x11);
  Bytes shortDataFile = concat(bytesOf("ZEP71R"), Bytes(1000, 0x22));
  struct Case {
    const char* name;
    Bytes contents;
  };
  for (const Case& c :
       {Case{"1,000 bytes", Bytes(1000, 0x33)}, Case{"1,074 bytes, no signature", unsigned1074},
        Case{"short data file", shortDataFile}, Case{"empty", Bytes()}}) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/bad";
    writeFile(path, c.contents);
    // 2 means the file was read but has neither form; 1, below, means it could not be opened or
    // created. A caller not interested in the format may pass null.
    EXPECT_EQ(simLoadMemory(&radio, path.c_str(), nullptr), 2);
    EXPECT_EQ(radio.memory[0x10], 0x10 * 7 + 3);
  }
  EXPECT_EQ(simLoadMemory(&radio, (dir + "/missing").c_str(), nullptr), 1);
  EXPECT_EQ(simSaveMemory(&radio, (dir + "/no/such/dir").c_str(), SIM_FILE_RAW), 1);
}

TEST(SimFormatForPath, DataFilesAreNamedDat) {
  EXPECT_EQ(simFormatForPath("A.DAT"), SIM_FILE_DATA);
  EXPECT_EQ(simFormatForPath("/x/demo.dat"), SIM_FILE_DATA);
  EXPECT_EQ(simFormatForPath("radio.bin"), SIM_FILE_RAW);
  // The dot is needed: a file named just "dat" has no such extension.
  EXPECT_EQ(simFormatForPath("dat"), SIM_FILE_RAW);
}

// --- the pseudo-terminal server ---

// Read exactly count bytes within five seconds (fewer on a time-out).
static Bytes readBytes(int fd, size_t count) {
  Bytes out;
  // One deadline for the whole reply, so bytes trickling in do not extend the wait.
  int64_t end = simMonotonicMicros() + 5000000;
  while (out.size() < count) {
    int64_t left = end - simMonotonicMicros();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    // The added millisecond rounds up; with less than a millisecond left, a time-out of 0 would
    // make the loop spin. A time-out or an interrupted poll goes back to the deadline check.
    if (poll(&p, 1, (int)(left / 1000) + 1) <= 0) continue;
    uint8_t buffer[64];
    // Asks for no more than is still missing, so bytes of a later reply stay in the terminal for
    // the next call.
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

// The reply length has to be exact. Too small a number leaves bytes that spoil the next exchange,
// and too large a one waits out the five seconds.
static Bytes ptyExchange(int fd, const Bytes& frame, size_t replyLength) {
  EXPECT_EQ(write(fd, frame.data(), frame.size()), (ssize_t)frame.size());
  return readBytes(fd, replyLength);
}

TEST_F(SimMemoryFileTest, ServerAnswersOnThePtyAcrossReopeningsAndSavesTheMemory) {
  radio.paced = 1;
  int masterFd;
  std::string slavePath;
  ASSERT_EQ(simOpenPty(&masterFd, &slavePath), 0);
  // One byte written to this pipe makes the server stop and return.
  int stopPipe[2];
  ASSERT_EQ(pipe(stopPipe), 0);
  std::string savePath = dir + "/radio.bin";
  SimServeOptions options;
  // Sets the defaults first; called after the assignments it would undo them.
  simDefaultServeOptions(&options);
  options.savePath = savePath.c_str();
  options.saveFormat = SIM_FILE_RAW;
  options.stopFd = stopPipe[0];
  int result = -1;
  // The thread works on the fixture's radio and on result without a lock. The test therefore looks
  // at neither until it has joined the thread.
  std::thread server([&] { result = simServe(&radio, masterFd, &options); });

  // The second round shows that closing the terminal does not end the server under the default
  // options.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    int fd = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ptyExchange(fd, {SIM_IDENTIFY}, 8), identification());
    EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
    // Bytes that the line discipline of a cooked terminal would change pass untouched.
    Bytes data = {'\r', '\n', 0x03, 0x04, 0x11, 0x13, 0x7F, (uint8_t)opening};
    EXPECT_EQ(ptyExchange(fd, concat({'W', 0x00, 0x10, 0x08}, data), 1), ACK);
    EXPECT_EQ(ptyExchange(fd, {'R', 0x00, 0x10, 0x08}, 12), concat({'W', 0x00, 0x10, 0x08}, data));
    EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
    close(fd);
  }
  ASSERT_EQ(write(stopPipe[1], "x", 1), 1);
  server.join();
  EXPECT_EQ(result, SIM_SERVE_STOPPED);
  Bytes saved = readFile(savePath);
  ASSERT_EQ(saved.size(), 1024u);
  // The last byte of the block written at 0x10 is the number of the opening, so a 1 here means the
  // second round's write was saved.
  EXPECT_EQ(saved[0x17], 1);
  EXPECT_EQ(saved[0x10], '\r');
  // Saving clears the flag.
  EXPECT_EQ(radio.memoryChanged, 0);
  close(masterFd);
  close(stopPipe[0]);
  close(stopPipe[1]);
}

TEST_F(EmulatedRadioTest, ServerWithoutAHeldSlaveEndsWhenTheLineIsClosed) {
  int masterFd;
  std::string slavePath;
  ASSERT_EQ(simOpenPty(&masterFd, &slavePath), 0);
  SimServeOptions options;
  simDefaultServeOptions(&options);
  // With the server not holding the slave side open itself, the close below leaves nobody on it
  // and the server sees a hang-up. No stop pipe is needed.
  options.holdSlave = 0;
  int result = -1;
  std::thread server([&] { result = simServe(&radio, masterFd, &options); });
  int fd = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ptyExchange(fd, {SIM_IDENTIFY}, 8), identification());
  close(fd);
  server.join();
  EXPECT_EQ(result, SIM_SERVE_HANGUP);
  close(masterFd);
}

// Served as by default, the radio hears the program's bytes one byte time apart, as on a cable: the
// ACK of a block write (12 bytes) cannot come sooner than 13 byte times after the write. Behind an
// adapter with a latency timer the radio's bytes come whole, and not before the timer ran out after
// the last of them.
TEST_F(EmulatedRadioTest, TheServerPacesTheProgramsBytesAndCanPlayAnAdaptersTimer) {
  const struct {
    const char* what;
    int64_t adapterLatencyMicros;
    Bytes frame;
    size_t replyLength;
    // In milliseconds of real time; unlike the tests with the hand-moved clock, these cases really
    // wait.
    int quietMillis;  // nothing comes back for at least this long
  } cases[] = {
      {"a write heard at the cable's pace", 0, concat({'W', 0x00, 0x10, 0x08}, Bytes(8, 0x5A)), 1, 12},
      {"an identification behind a 40 ms adapter", 40000, {SIM_IDENTIFY}, 8, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    radio.paced = 1;
    int masterFd;
    std::string slavePath;
    ASSERT_EQ(simOpenPty(&masterFd, &slavePath), 0);
    int stopPipe[2];
    ASSERT_EQ(pipe(stopPipe), 0);
    SimServeOptions options;
    simDefaultServeOptions(&options);
    options.stopFd = stopPipe[0];
    options.adapterLatencyMicros = c.adapterLatencyMicros;
    std::thread server([&] { simServe(&radio, masterFd, &options); });
    int fd = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, c.frame.data(), c.frame.size()), static_cast<ssize_t>(c.frame.size()));
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, c.quietMillis), 0) << "the radio's answer came too soon";
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    uint8_t reply[16];
    // A single read must deliver the whole reply: all eight identification bytes at once behind
    // the adapter.
    EXPECT_EQ(read(fd, reply, sizeof reply), static_cast<ssize_t>(c.replyLength)) << "the answer came whole";
    ASSERT_EQ(write(stopPipe[1], "x", 1), 1);
    server.join();
    close(fd);
    close(masterFd);
    close(stopPipe[0]);
    close(stopPipe[1]);
    simPowerCycle(&radio);
  }
}

// --- the demo radio ---

TEST_F(SimMemoryFileTest, DemoRadioIsAnRv4470WithSampleChannelsAndKeepsItsMemory) {
  std::string memoryPath = dir + "/demo.dat";
  std::string device;
  // Starts the radio as a separate process and fills in the terminal path to open.
  ASSERT_EQ(startDemoRadio(memoryPath, &device), 0);
  EXPECT_EQ(readFile(memoryPath).size(), 1074u);  // created on first use
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ptyExchange(fd, {SIM_IDENTIFY}, 8), (Bytes{'P', '1', '5', '0', '8', 0xF0, 0x00, 0x00}));
  EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
  // Channel 1: 151.625 MHz both ways, tone 88.5 Hz on decode and encode, 5 kHz raster.
  EXPECT_EQ(ptyExchange(fd, {'R', 0x00, 0x10, 0x08}, 12),
            (Bytes{'W', 0x00, 0x10, 0x08, 0x00, 0x25, 0x16, 0x15, 0x00, 0x25, 0x16, 0x15}));
  EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
  // Tones are stored as decimal digits, low byte first: 0x85, 0x08 is 0885, or 88.5 Hz.
  // Frequencies work alike: 00 25 16 15 reads backwards as 151.62500 MHz.
  EXPECT_EQ(ptyExchange(fd, {'R', 0x00, 0x18, 0x08}, 12),
            (Bytes{'W', 0x00, 0x18, 0x08, 0x85, 0x08, 0x85, 0x08, 0xFA, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
  // Channel 3: 146.52 MHz with D023N.
  EXPECT_EQ(ptyExchange(fd, {'R', 0x00, 0x30, 0x08}, 12),
            (Bytes{'W', 0x00, 0x30, 0x08, 0x00, 0x20, 0x65, 0x14, 0x00, 0x20, 0x65, 0x14}));
  EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
  // The same two-byte field holds the code here: 0x23, 0x80 read high byte first is 0x8023, with
  // the digits 023 and the top bit set.
  EXPECT_EQ(ptyExchange(fd, {'R', 0x00, 0x38, 0x08}, 12),
            (Bytes{'W', 0x00, 0x38, 0x08, 0x23, 0x80, 0x23, 0x80, 0xFA, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
  // Channel numbers, then squelch, monitor key and time-out timer.
  EXPECT_EQ(ptyExchange(fd, {'R', 0x02, 0x80, 0x08}, 12),
            (Bytes{'W', 0x02, 0x80, 0x08, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
  Bytes options = ptyExchange(fd, {'R', 0x03, 0xC0, 0x08}, 12);
  ASSERT_EQ(options.size(), 12u);
  // The first four bytes of the reply are its header, so these are the contents of 0x3C0 to 0x3C3.
  EXPECT_EQ(Bytes(options.begin() + 4, options.begin() + 8), (Bytes{0xFF, 9, 3, 6}));
  EXPECT_EQ(ptyExchange(fd, ACK, 1), ACK);
  EXPECT_EQ(ptyExchange(fd, concat({'W', 0x00, 0x90, 0x08}, Bytes(8, 0x5A)), 1), ACK);
  close(fd);
  // The saved file is read only after this call, because stopping is when the test can rely on the
  // write being in it.
  stopDemoRadio();
  EXPECT_EQ(demoRadioPid, 0);
  Bytes saved = readFile(memoryPath);
  ASSERT_EQ(saved.size(), 1074u);
  // Memory addresses are shifted by the 50-byte header, so 0x90 is at file offset 194.
  EXPECT_EQ(Bytes(saved.begin() + 50 + 0x90, saved.begin() + 50 + 0x98), Bytes(8, 0x5A));

  // Started again, it serves the memory it saved.
  ASSERT_EQ(startDemoRadio(memoryPath, &device), 0);
  // Opens the path filled in by the second start, which need not be the first one.
  fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ptyExchange(fd, {'R', 0x00, 0x90, 0x08}, 12), concat({'W', 0x00, 0x90, 0x08}, Bytes(8, 0x5A)));
  close(fd);
  stopDemoRadio();
}

// Tells whether a process has ended, from its state under /proc. No entry at all means that it has
// ended and been reaped.
static bool processGone(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* f = std::fopen(path, "r");
  if (!f) return true;
  char state = '?';
  // Skips the process number and the name in parentheses and keeps the state letter. Skipped items
  // do not count, so success is 1.
  int n = std::fscanf(f, "%*d (%*[^)]) %c", &state);
  std::fclose(f);
  // A zombie counts as ended. The demo radio is not a child of the test process, which therefore
  // cannot reap it and must not wait for the entry to vanish.
  return n == 1 && (state == 'Z' || state == 'X');
}

TEST_F(SimMemoryFileTest, DemoRadioEndsWithItsParent) {
  // Carries the demo radio's process number from the forked parent back to the test.
  int pidPipe[2];
  ASSERT_EQ(pipe(pidPipe), 0);
  std::string memoryPath = dir + "/demo.bin";
  pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    // The demo radio is up and serving before its parent ends.
    std::string device;
    // -1 stands for a failed start and reaches the test through the pipe like a real process
    // number.
    pid_t demo = startDemoRadio(memoryPath, &device) == 0 ? demoRadioPid : -1;
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    uint8_t identify = SIM_IDENTIFY;
    // A complete identification proves that the radio is serving. Without it the parent might end
    // before the radio was running, and the test would show nothing.
    if (fd < 0 || write(fd, &identify, 1) != 1 || readBytes(fd, 8).size() != 8) demo = -1;
    ssize_t written = write(pidPipe[1], &demo, sizeof demo);
    // _exit leaves out the exit handlers and buffered output copied from the test process. It also
    // ends this parent without calling stopDemoRadio, which is the case under test.
    _exit(written == sizeof demo ? 0 : 1);
  }
  pid_t demo = -1;
  ASSERT_EQ(read(pidPipe[0], &demo, sizeof demo), (ssize_t)sizeof demo);
  // Reaps the parent and makes sure it has ended before the wait for the demo radio begins.
  waitpid(parent, nullptr, 0);
  ASSERT_GT(demo, 0);
  // Ten seconds at most; the loop looks every 10 ms and stops as soon as the process is gone.
  int64_t end = simMonotonicMicros() + 10000000;
  while (!processGone(demo) && simMonotonicMicros() < end) usleep(10000);
  EXPECT_TRUE(processGone(demo));
  EXPECT_EQ(readFile(memoryPath).size(), 1024u);  // a raw image, by its name
  close(pidPipe[0]);
  close(pidPipe[1]);
}
