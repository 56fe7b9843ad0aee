// The numbered screen buffers: saved, drawn into and shown as a whole page.
#include "screen/screen_buffers.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/video.h"
#include "screen/key_reader.h"
#include "screen/speaker_cursor.h"

// Keeps heap copies of the text page in numbered slots, where null marks an empty slot. saveScreen
// fills a slot from the visible page, drawing code changes the bytes through bufferBytes, and
// restoreScreen shows the result and frees the slot, so a save is paired with one restore or
// discard. A save into a full slot or a restore from an empty one is reported and leaves the slots
// as they were.
static uint8_t* slots[SCREEN_BUFFER_SLOTS] = {};

// A console report of a buffer fault: text at the cursor, then a wait for any key.
static void report(int beeps, bool atTopLeft, const char* text) {
  if (beeps) beep(static_cast<int16_t>(beeps));
  if (atTopLeft) setCursorPos(1, 1);
  writeConsoleText(text);
  waitAnyKey();
}

static bool validNumber(int16_t n) {
  return n >= 0 && n < SCREEN_BUFFER_SLOTS;
}

void saveScreen(int16_t n) {
  if (!validNumber(n)) return;
  char text[80];
  // Overwriting an occupied slot would leak its block and lose a page still waiting to be
  // restored.
  if (slots[n]) {
    std::snprintf(text, sizeof text, "Error: Can not save(%d)...", n);
    report(2, false, text);
    return;
  }
  hideCursor();
  uint8_t* block = new (std::nothrow) uint8_t[SCREEN_BUFFER_BYTES];
  if (!block) {
    std::snprintf(text, sizeof text, "Error: No memory(%d)...\nCan not run ZEP-71R.\nPress any key.", n);
    report(2, false, text);
    return;
  }
  std::memcpy(block, videoPage, SCREEN_BUFFER_BYTES);
  slots[n] = block;
}

void restoreScreen(int16_t n) {
  if (!validNumber(n)) return;
  hideCursor();
  if (!slots[n]) {
    char text[80];
    std::snprintf(text, sizeof text, "Error: Can not load(%d)...", n);
    report(2, false, text);
    return;
  }
  std::memcpy(videoPage, slots[n], SCREEN_BUFFER_BYTES);
  delete[] slots[n];
  slots[n] = nullptr;
  videoChanged();
}

void discardScreen(int16_t n) {
  if (!validNumber(n)) return;
  if (!slots[n]) {
    char text[80];
    std::snprintf(text, sizeof text, "Error: Can not cancel(%d)...", n);
    report(0, false, text);
    return;
  }
  delete[] slots[n];
  slots[n] = nullptr;
}

void copyScreen(int16_t dst, int16_t src) {
  if (!validNumber(dst) || !validNumber(src) || !slots[dst] || !slots[src]) return;
  std::memcpy(slots[dst], slots[src], SCREEN_BUFFER_BYTES);
}

// Empty slots need no test, since deleting null does nothing, and nulling each slot makes a second
// call harmless.
void releaseAllScreens() {
  for (auto& slot : slots) {
    delete[] slot;
    slot = nullptr;
  }
}

bool requireBuffer(int16_t n) {
  if (validNumber(n) && slots[n]) return true;
  char text[40];
  std::snprintf(text, sizeof text, "Error: Unsaving %d ", n);
  report(2, true, text);
  return false;
}

// endOffset is one past the last byte written: a full bottom row ends at 2 * (24 * 80 + 80) = 4000
// and passes, while 4012 is reported and refused.
bool checkFits(int16_t n, int32_t endOffset) {
  if (endOffset <= SCREEN_BUFFER_BYTES) return true;
  char text[48];
  std::snprintf(text, sizeof text, "Error: Overflow %d(%d) ", static_cast<int>(endOffset), n);
  report(2, true, text);
  return false;
}

// The pointer is valid only until the slot is restored, discarded or released.
uint8_t* bufferBytes(int16_t n) {
  return validNumber(n) ? slots[n] : nullptr;
}

bool bufferOwned(int16_t n) {
  return validNumber(n) && slots[n] != nullptr;
}
