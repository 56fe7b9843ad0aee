// The PC's BIOS keyboard (interrupt 16h) on top of one ordered timeline of input events.
//
// The input decoder (or a test script) appends events in arrival order: modifier pressed,
// modifier released, key pressed. The BIOS calls below turn that timeline into what a PC shows:
// a key buffer of (scan code, character) words and the shift flags, kept apart.
//  - biosKeyWaiting moves the key presses at the head of the timeline into the key buffer while it
//    has room; the rest wait in the timeline, so a burst longer than the buffer loses nothing.
//  - biosShiftFlags does the same, then applies at most one modifier change; a change that came
//    after a key press waits until that key was read or one tick passed since it was buffered.
#pragma once
#include <cstdint>

// Shift flag bits as the BIOS reports them (function 02h).
constexpr uint8_t SHIFT_RIGHT = 0x01;
constexpr uint8_t SHIFT_LEFT = 0x02;
constexpr uint8_t SHIFT_CTRL = 0x04;
constexpr uint8_t SHIFT_ALT = 0x08;

// EVENT_MOD_USED: the modifiers held were used by a key that the program never sees (a key the
// window takes for itself, or the focus going elsewhere), so their release is no lone modifier.
enum InputEventType : uint8_t { EVENT_KEY = 0, EVENT_MOD_DOWN = 1, EVENT_MOD_UP = 2, EVENT_MOD_USED = 3 };

struct InputEvent {
  InputEventType type;
  uint8_t scan;      // EVENT_KEY: PC scan code (the BIOS's, e.g. 0x56 for Shift+F3)
  uint8_t ch;        // EVENT_KEY: the character (code page 437), 0 for keys without one
  uint8_t modifier;  // EVENT_MOD_DOWN / EVENT_MOD_UP: one of the SHIFT_* bits; EVENT_MOD_USED: any of them
};

void pushInputEvent(const InputEvent& event);  // append one event to the timeline
void clearInputTimeline();                     // drop every event, the key buffer and the shift state
int pendingInputEvents();                      // events not yet moved into the key buffer or flags

bool biosKeyWaiting();     // function 01h: a key is in the buffer (may block briefly when idle)
uint16_t biosReadKey();    // function 00h: wait for a key; scan code in the high byte, character low
uint8_t biosShiftFlags();  // function 02h: the SHIFT_* bits now held
void biosFlushKeyboard();  // drop every key waiting in the buffer (DOS function 0Ch)
// The SHIFT_* bits that an EVENT_MOD_USED marked since the last call, among those still held; a
// modifier's release forgets its mark. Each mark is given once.
uint8_t biosTakeUsedModifiers();
