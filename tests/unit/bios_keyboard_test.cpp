#include "platform/bios_keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/pc_clock.h"

namespace {

// A console whose waits move the virtual clock to their end, as the headless console's do, and
// whose input arrives during a wait.
int waits = 0;
std::vector<InputEvent> arriving;  // delivered by the first pump after a wait

void testPump() {}
void testWait(uint64_t untilMillis) {
  ++waits;
  uint64_t now = clockMillis();
  if (untilMillis > now) advanceVirtualClock(untilMillis - now);
  for (const InputEvent& e : arriving) pushInputEvent(e);
  arriving.clear();
  // A loop that keeps waiting for a key that never comes gets one, so the test ends and fails.
  if (waits > 1000) pushInputEvent(InputEvent{EVENT_KEY, 0xEE, 0xEE, 0});
}
void nothing() {}

InputEvent key(uint8_t scan, uint8_t ch = 0) {
  return InputEvent{EVENT_KEY, scan, ch, 0};
}
InputEvent down(uint8_t modifier) {
  return InputEvent{EVENT_MOD_DOWN, 0, 0, modifier};
}
InputEvent up(uint8_t modifier) {
  return InputEvent{EVENT_MOD_UP, 0, 0, modifier};
}

void push(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) pushInputEvent(e);
}

struct KeyTimeline : ::testing::Test {
  void SetUp() override {
    useVirtualClock(1000, DosDateTime{2026, 12, 22, 10, 0, 0});
    consoleOps = ConsoleOps{nothing, testPump, testWait, nothing, nothing, nothing};
    clearInputTimeline();
    waits = 0;
    arriving.clear();
  }
};

// The key reader's loop as the program has it: the modifier state machine and the codes of the
// function keys; every other key is -100.
struct KeyReader {
  int modifierState = 0;
  int altCombination = 0;
  int polls = 0;
};

int16_t readerKey(KeyReader& r) {
  for (;;) {
    if (++r.polls > 100) return 9999;  // the loop spins
    uint8_t flags = biosShiftFlags();
    if (flags & SHIFT_ALT) {
      if (r.modifierState == 0) {
        r.modifierState = 1;
        r.altCombination = 1;
      }
    } else if (flags & SHIFT_CTRL) {
      if (r.modifierState == 0) r.modifierState = 2;
    } else if (flags & (SHIFT_LEFT | SHIFT_RIGHT)) {
      if (r.modifierState == 0) {
        r.modifierState = 3;
        return -10;
      }
    } else {
      int state = r.modifierState;
      r.modifierState = 0;
      if (state == 1) {
        int16_t code = r.altCombination == 2 ? -100 : -3;
        r.altCombination = 0;
        return code;
      }
      if (state == 2) return -5;
      if (state == 3) return -10;
    }
    if (!biosKeyWaiting()) continue;
    if (r.modifierState == 2) {
      platformIdle();
      continue;
    }
    break;
  }
  uint8_t scan = static_cast<uint8_t>(biosReadKey() >> 8);
  if (r.altCombination == 1) r.altCombination = 2;
  if (scan >= 0x3B && scan <= 0x44) return static_cast<int16_t>(scan - 0x3B + 1);
  if (scan >= 0x54 && scan <= 0x5D) return static_cast<int16_t>(-11 - (scan - 0x54));
  if (scan >= 0x5E && scan <= 0x67) return static_cast<int16_t>(-21 - (scan - 0x5E));
  if (scan >= 0x68 && scan <= 0x71) return static_cast<int16_t>(-31 - (scan - 0x68));
  return -100;
}

std::vector<int16_t> readerCodes(int count) {
  KeyReader reader;
  std::vector<int16_t> codes;
  for (int i = 0; i < count; ++i) codes.push_back(readerKey(reader));
  return codes;
}

}  // namespace

TEST_F(KeyTimeline, TheKeyReaderSeesWhatAPcKeyboardGives) {
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<int16_t> codes;
  } cases[] = {
      {"Alt+F7", {down(SHIFT_ALT), key(0x6E), up(SHIFT_ALT)}, {-37, -100}},
      {"lone Alt", {down(SHIFT_ALT), up(SHIFT_ALT)}, {-3}},
      {"Ctrl+F10", {down(SHIFT_CTRL), key(0x67), up(SHIFT_CTRL)}, {-5, -30}},
      {"Shift+F3", {down(SHIFT_LEFT), key(0x56), up(SHIFT_LEFT)}, {-10, -13, -10}},
      {"two lone Alts", {down(SHIFT_ALT), up(SHIFT_ALT), down(SHIFT_ALT), up(SHIFT_ALT)}, {-3, -3}},
      {"F1 then Alt", {key(0x3B), down(SHIFT_ALT), up(SHIFT_ALT)}, {1, -3}},
  };
  for (const Case& c : cases) {
    clearInputTimeline();
    push(c.events);
    EXPECT_EQ(readerCodes(static_cast<int>(c.codes.size())), c.codes) << c.name;
    EXPECT_EQ(pendingInputEvents(), 0) << c.name;
  }
}

TEST_F(KeyTimeline, CtrlReleaseBehindAnUnreadKeyComesAfterItsTick) {
  push({down(SHIFT_CTRL), key(0x67), up(SHIFT_CTRL)});
  uint64_t start = clockMillis();
  KeyReader reader;
  EXPECT_EQ(readerKey(reader), -5);
  EXPECT_GE(clockMillis() - start, 55u);  // the key entered the buffer at start
  EXPECT_EQ(readerKey(reader), -30);
}

TEST_F(KeyTimeline, APressAndReleaseThatArriveTogetherAreSeenOnePollApart) {
  push({down(SHIFT_ALT), up(SHIFT_ALT), down(SHIFT_CTRL), up(SHIFT_CTRL)});
  EXPECT_EQ(biosShiftFlags(), SHIFT_ALT);
  EXPECT_EQ(biosShiftFlags(), 0);
  EXPECT_EQ(biosShiftFlags(), SHIFT_CTRL);
  EXPECT_EQ(biosShiftFlags(), 0);
  EXPECT_EQ(waits, 0);  // reading the flags never waits
}

TEST_F(KeyTimeline, AReleaseBehindAKeyWaitsUntilTheKeyIsReadOrATickHasPassed) {
  push({down(SHIFT_LEFT), key(0x56), up(SHIFT_LEFT)});
  EXPECT_EQ(biosShiftFlags(), SHIFT_LEFT);
  EXPECT_EQ(biosShiftFlags(), SHIFT_LEFT);  // the key went into the buffer; the release waits
  ASSERT_TRUE(biosKeyWaiting());
  EXPECT_EQ(biosShiftFlags(), SHIFT_LEFT);
  EXPECT_EQ(biosReadKey(), 0x5600);
  EXPECT_EQ(biosShiftFlags(), 0);

  // Unread, the tick counts from when the key entered the buffer, not from its arrival.
  clearInputTimeline();
  push({down(SHIFT_CTRL), key(0x67), up(SHIFT_CTRL)});
  advanceVirtualClock(500);
  EXPECT_EQ(biosShiftFlags(), SHIFT_CTRL);
  EXPECT_EQ(biosShiftFlags(), SHIFT_CTRL);
  advanceVirtualClock(54);
  EXPECT_EQ(biosShiftFlags(), SHIFT_CTRL);
  advanceVirtualClock(1);
  EXPECT_EQ(biosShiftFlags(), 0);
  EXPECT_EQ(biosReadKey(), 0x6700);  // the key stays in the buffer
}

TEST_F(KeyTimeline, KeyWaitingWaitsOnceOnlyWhenNothingIsPending) {
  EXPECT_FALSE(biosKeyWaiting());
  EXPECT_EQ(waits, 1);
  arriving = {key(0x1E, 'a')};
  EXPECT_TRUE(biosKeyWaiting());  // the key that came during the wait is taken in before answering
  EXPECT_EQ(waits, 2);
  EXPECT_TRUE(biosKeyWaiting());
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(biosReadKey(), 0x1E61);

  push({down(SHIFT_ALT), up(SHIFT_ALT)});  // changes for the flags poll that follows: no wait
  biosShiftFlags();
  EXPECT_FALSE(biosKeyWaiting());
  EXPECT_EQ(waits, 2);
}

TEST_F(KeyTimeline, AKeyLeftUnreadDoesNotMakeThePollSpin) {
  push({down(SHIFT_CTRL), key(0x67)});  // Ctrl held: the key reader leaves the key in the buffer
  for (int i = 0; i < 10; ++i) {
    biosShiftFlags();
    ASSERT_TRUE(biosKeyWaiting());
  }
  EXPECT_GE(waits, 8);  // from the third answer on, each poll waits for input or the next tick
}

TEST_F(KeyTimeline, KeysComeThroughToACallerThatNeverReadsTheFlags) {
  push({down(SHIFT_LEFT), key(0x1E, 'A'), up(SHIFT_LEFT), down(SHIFT_ALT), up(SHIFT_ALT)});
  EXPECT_EQ(biosReadKey(), 0x1E41);
  EXPECT_FALSE(biosKeyWaiting());
  EXPECT_EQ(biosShiftFlags(), 0);  // nothing left held
  EXPECT_EQ(pendingInputEvents(), 0);
}

// A burst longer than the PC's 32-word buffer (a pasted list) loses nothing: the keys the buffer
// cannot take yet wait in the timeline, in order, and a modifier change behind them keeps its place.
TEST_F(KeyTimeline, KeysBeyondTheThirtyTwoOfTheBufferWaitInTheTimeline) {
  for (int i = 0; i < 64; ++i) pushInputEvent(key(static_cast<uint8_t>(i), static_cast<uint8_t>(i)));
  push({down(SHIFT_LEFT), key(0x50), up(SHIFT_LEFT)});
  ASSERT_TRUE(biosKeyWaiting());
  EXPECT_EQ(pendingInputEvents(), 64 - 32 + 3);  // the buffer holds 32, the rest wait
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(biosShiftFlags(), 0) << i;  // the Shift press still comes after every key in front
    EXPECT_EQ(biosReadKey(), i << 8 | i) << i;
  }
  EXPECT_EQ(biosShiftFlags(), SHIFT_LEFT);
  EXPECT_EQ(biosReadKey(), 0x5000);
  EXPECT_EQ(biosShiftFlags(), 0);
  EXPECT_FALSE(biosKeyWaiting());
}

// While Ctrl is held the key reader reads no keys; a release behind more keys than the buffer holds
// still comes after a tick, and the keys follow it in order.
TEST_F(KeyTimeline, ACtrlReleaseBehindAFullBufferIsNotStuck) {
  pushInputEvent(down(SHIFT_CTRL));
  for (int i = 0; i < 40; ++i) pushInputEvent(key(0x3B));  // F1 auto-repeated
  pushInputEvent(up(SHIFT_CTRL));
  KeyReader reader;
  EXPECT_EQ(readerKey(reader), -5);
  EXPECT_EQ(readerCodes(40), std::vector<int16_t>(40, 1));
  EXPECT_EQ(pendingInputEvents(), 0);
}

TEST_F(KeyTimeline, FlushDropsTheKeysWaitingButNotThoseBehindAModifierChange) {
  for (int i = 0; i < 40; ++i) pushInputEvent(key(0x02, '1'));  // more than the buffer holds
  push({key(0x03, '2'), down(SHIFT_ALT), key(0x04, '3'), up(SHIFT_ALT)});
  biosFlushKeyboard();
  EXPECT_EQ(biosShiftFlags(), SHIFT_ALT);
  ASSERT_TRUE(biosKeyWaiting());
  EXPECT_EQ(biosReadKey(), 0x0433);
  EXPECT_EQ(biosShiftFlags(), 0);
}

TEST_F(KeyTimeline, AFloodOfKeysCannotLeaveAModifierHeld) {
  pushInputEvent(down(SHIFT_CTRL));
  for (int i = 0; i < 3000; ++i) pushInputEvent(key(0x1E, 'a'));
  pushInputEvent(up(SHIFT_CTRL));
  EXPECT_EQ(biosShiftFlags(), SHIFT_CTRL);
  int keys = 0;
  while (biosKeyWaiting()) {
    biosReadKey();
    ++keys;
  }
  EXPECT_EQ(keys, 1022);  // the timeline's 1,024 events: the press, the keys and the release
  EXPECT_EQ(biosShiftFlags(), 0);
}
