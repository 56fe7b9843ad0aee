// The BIOS keyboard on top of the ordered input timeline.
//
// The decoder appends events in the order the terminal reported them. A PC keeps two things apart:
// the key buffer (scan code and character words, read one at a time) and the shift flags (the
// modifier keys held now). Here both are fed from the one timeline:
//  - asking whether a key is waiting moves the key presses at the head of the timeline into the
//    key buffer while it has room (the others wait in the timeline: nothing typed is lost);
//  - reading the shift flags does the same and then applies at most one modifier change, so a press
//    and a release that arrived together are still seen one poll apart;
//  - a modifier change that came after a key press waits until that key has been read or one tick
//    has passed since it entered the buffer, so the key is read with the modifiers it was typed
//    with and nothing can wait forever on a release behind a key nobody reads (behind a full
//    buffer the first change goes ahead of the keys still waiting once that tick has passed).
// A caller that asks for keys twice in a row without reading the flags in between does not look
// at them: for it the modifier changes in front of the next key are applied at once.
#include "platform/bios_keyboard.h"

#include "platform/console.h"
#include "platform/pc_clock.h"

static constexpr int TIMELINE_SIZE = 1024;   // events not yet taken into the buffer or the flags
static constexpr int KEY_BUFFER_WORDS = 32;  // the BIOS type-ahead buffer
static constexpr uint64_t TICK_MILLIS = 55;  // one timer tick (1000 / 18.2065 ms), rounded up

static InputEvent timeline[TIMELINE_SIZE];
static int timelineHead = 0;
static int timelineCount = 0;

static uint16_t keyBuffer[KEY_BUFFER_WORDS];
static int keyHead = 0;
static int keyCount = 0;
static uint64_t lastKeyBufferedAt = 0;  // clock time at which the newest buffered key entered the buffer

static uint8_t shiftState = 0;     // the SHIFT_* bits held now
static uint8_t usedModifiers = 0;  // held bits an EVENT_MOD_USED marked, not yet taken
static int unreadReports = 0;      // answers "a key is waiting" given since a key was last read
static bool flagsPolled = false;   // biosShiftFlags ran since the last biosKeyWaiting

static InputEvent& timelineAt(int index) {
  return timeline[(timelineHead + index) % TIMELINE_SIZE];
}

static void dropTimelineHead() {
  timelineHead = (timelineHead + 1) % TIMELINE_SIZE;
  --timelineCount;
}

void pushInputEvent(const InputEvent& event) {
  if (timelineCount < TIMELINE_SIZE) {
    timelineAt(timelineCount) = event;
    ++timelineCount;
    return;
  }
  // Full (a thousand events unread): keys are dropped like a PC's, but a modifier change must not
  // be lost or the modifier
  // would stay held. It takes the place of the newest key; a release that meets its own press
  // at the tail cancels it.
  if (event.type == EVENT_KEY) return;
  InputEvent& tail = timelineAt(timelineCount - 1);
  if (tail.type == EVENT_KEY) {
    tail = event;
  } else if (event.type == EVENT_MOD_UP && tail.type == EVENT_MOD_DOWN && tail.modifier == event.modifier) {
    --timelineCount;
  }
}

void clearInputTimeline() {
  timelineHead = timelineCount = 0;
  keyHead = keyCount = 0;
  lastKeyBufferedAt = 0;
  shiftState = 0;
  usedModifiers = 0;
  unreadReports = 0;
  flagsPolled = false;
}

int pendingInputEvents() {
  return timelineCount;
}

// Move the key presses at the head of the timeline into the key buffer while it has room; the
// others wait in the timeline, so nothing typed is lost.
static void moveKeysToBuffer() {
  while (timelineCount > 0 && timelineAt(0).type == EVENT_KEY && keyCount < KEY_BUFFER_WORDS) {
    const InputEvent& key = timelineAt(0);
    keyBuffer[(keyHead + keyCount) % KEY_BUFFER_WORDS] = static_cast<uint16_t>(key.scan << 8 | key.ch);
    ++keyCount;
    lastKeyBufferedAt = clockMillis();
    dropTimelineHead();
  }
}

// Every key still in the buffer came before the next modifier change; the change waits while the
// newest of them is unread and younger than one tick.
static bool headChangeBlocked() {
  return keyCount > 0 && clockMillis() - lastKeyBufferedAt < TICK_MILLIS;
}

// The place in the timeline of the modifier change that goes next, or -1. Normally that is the
// head. While the buffer is full, keys wait in front of it; a caller that reads no keys for a tick
// (the key reader while Ctrl is held) would then never see the release it waits for, so the first
// change behind those keys goes next.
static int nextChangeIndex() {
  if (timelineCount == 0) return -1;
  if (timelineAt(0).type != EVENT_KEY) return 0;
  if (keyCount < KEY_BUFFER_WORDS) return -1;
  for (int i = 1; i < timelineCount; ++i)
    if (timelineAt(i).type != EVENT_KEY) return i;
  return -1;
}

// Apply the next modifier change, when there is one and it may go.
static bool applyHeadChange() {
  const int index = nextChangeIndex();
  if (index < 0 || headChangeBlocked()) return false;
  const InputEvent change = timelineAt(index);
  if (change.type == EVENT_MOD_DOWN) {
    shiftState |= change.modifier;
  } else if (change.type == EVENT_MOD_USED) {
    usedModifiers |= static_cast<uint8_t>(change.modifier & shiftState);
  } else {
    shiftState &= static_cast<uint8_t>(~change.modifier);
    usedModifiers &= shiftState;
  }
  for (int i = index; i > 0; --i) timelineAt(i) = timelineAt(i - 1);  // the keys in front keep their order
  dropTimelineHead();
  return true;
}

// Bring keys into the buffer. A caller that does not look at the flags would never take the
// modifier changes in front of a key, so for it they are applied at once (a PC, too, shows only
// the modifiers held at the moment its flags are read).
static void settleKeys(bool watchingFlags) {
  moveKeysToBuffer();
  if (watchingFlags) return;
  while (keyCount == 0 && applyHeadChange()) moveKeysToBuffer();
}

bool biosKeyWaiting() {
  bool watchingFlags = flagsPolled;
  flagsPolled = false;
  consoleOps.pumpInput();
  settleKeys(watchingFlags);
  // Wait once for input when there is nothing at all, and also when the caller has been told
  // twice about a key it leaves unread (the key reader holds keys back while Ctrl is down): its
  // loop must not spin while a release behind that key waits for its tick.
  bool keyIgnored = keyCount > 0 && unreadReports >= 2;
  if ((keyCount == 0 && timelineCount == 0) || keyIgnored) {
    if (keyIgnored && nextChangeIndex() >= 0 && headChangeBlocked())
      requestWakeAt(lastKeyBufferedAt + TICK_MILLIS);
    platformIdleForKeys();
    consoleOps.pumpInput();
    settleKeys(watchingFlags);
  }
  if (keyCount == 0) return false;
  if (unreadReports < 2) ++unreadReports;
  return true;
}

uint16_t biosReadKey() {
  while (keyCount == 0 && !biosKeyWaiting()) {
  }
  uint16_t word = keyBuffer[keyHead];
  keyHead = (keyHead + 1) % KEY_BUFFER_WORDS;
  --keyCount;
  unreadReports = 0;
  return word;
}

uint8_t biosShiftFlags() {
  consoleOps.pumpInput();
  moveKeysToBuffer();
  if (applyHeadChange()) unreadReports = 0;  // the caller's view changed: it may read keys again
  flagsPolled = true;
  return shiftState;
}

void biosFlushKeyboard() {
  consoleOps.pumpInput();
  // Keys waiting in the timeline for room in the buffer were typed before the flush as well.
  do {
    keyHead = keyCount = 0;
    moveKeysToBuffer();
  } while (keyCount > 0);
  unreadReports = 0;
}

uint8_t biosTakeUsedModifiers() {
  uint8_t used = usedModifiers;
  usedModifiers = 0;
  return used;
}
