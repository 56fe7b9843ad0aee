// The headless console of the tests: scripted keys and modifiers, the page read back, beeps
// counted, a virtual clock, and a stop instead of a hang when the script runs dry.
#include "platform/headless_console.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/console.h"
#include "platform/console_requests.h"
#include "platform/pc_clock.h"
#include "platform/shell.h"
#include "platform/video.h"

namespace {
// The kind says which field of a ScriptItem counts: events for ITEM_EVENTS, action for ITEM_CALL,
// ticks for ITEM_WAIT. The others stay empty or 0.
enum ScriptItemKind { ITEM_EVENTS, ITEM_CALL, ITEM_WAIT };
struct ScriptItem {
  ScriptItemKind kind;
  std::vector<InputEvent> events;
  std::function<void()> action;
  int ticks;
};
}  // namespace

static std::deque<ScriptItem> script;
static int beeps = 0;
static int presents = 0;
static int shellRuns = 0;
static int shellResult = 0;
static uint64_t waitingSince = 0;  // virtual time of the last delivery
static uint64_t waitUntil = 0;     // a scripted wait holds input back until then

constexpr uint64_t STARVED_MILLIS = 10u * 60u * 1000u;

static void headlessPresent() {
  ++presents;
}
static void headlessPump() {}
static void headlessBell() {
  ++beeps;
}
static void headlessSuspend() {}

// The script must not be empty. The item is moved out and popped before it is acted on, so an
// action may itself script more items or wait for a key without meeting its own item again.
static void deliverNext() {
  ScriptItem item = std::move(script.front());
  script.pop_front();
  switch (item.kind) {
    case ITEM_EVENTS:
      for (const InputEvent& e : item.events) pushInputEvent(e);
      break;
    case ITEM_CALL:
      item.action();
      break;
    case ITEM_WAIT:
      waitUntil = clockMillis() + tickStartMillis(static_cast<uint64_t>(item.ticks));
      break;
  }
  // Read after the action has run, since an action that waits moves the clock.
  waitingSince = clockMillis();
}

// Moves the clock to untilMillis first, then hands over at most one script item, and only in a
// wait for keys with no input pending and no scripted wait running.
static void headlessWait(uint64_t untilMillis) {
  uint64_t now = clockMillis();
  if (untilMillis > now) advanceVirtualClock(untilMillis - now);
  if (!idleIsForKeys || pendingInputEvents() > 0 || clockMillis() < waitUntil) return;
  if (!script.empty()) {
    deliverNext();
    return;
  }
  // With the last delivery at 5000, a wait ending at 605000 still returns; one ending at 605001
  // aborts.
  if (clockMillis() - waitingSince > STARVED_MILLIS) {
    std::fprintf(stderr, "headless console: the program waits for a key but the script is empty\n");
    std::fflush(stderr);
    std::abort();
  }
}

void installHeadlessConsole() {
  useVirtualClock(1000, DosDateTime{2026, 12, 22, 10, 0, 0});
  consoleOps =
      ConsoleOps{headlessPresent, headlessPump, headlessWait, headlessBell, headlessSuspend, headlessSuspend};
  script.clear();
  beeps = presents = shellRuns = 0;
  shellResult = 0;
  // Needs the virtual clock set above, or the starvation count would start from another clock's
  // time.
  waitingSince = clockMillis();
  waitUntil = 0;
  commandInterpreterHook = headlessRunShell;
  clearConsoleRequests();
}

void scriptEvents(const std::vector<InputEvent>& events) {
  script.push_back(ScriptItem{ITEM_EVENTS, events, {}, 0});
}
void scriptCall(std::function<void()> action) {
  script.push_back(ScriptItem{ITEM_CALL, {}, std::move(action), 0});
}
void scriptWaitTicks(int ticks) {
  script.push_back(ScriptItem{ITEM_WAIT, {}, {}, ticks});
}
int scriptItemsLeft() {
  return static_cast<int>(script.size());
}

int headlessBeeps() {
  return beeps;
}
int headlessPresents() {
  return presents;
}
int headlessShellRuns() {
  return shellRuns;
}
void setHeadlessShellResult(int result) {
  shellResult = result;
}
int headlessRunShell() {
  ++shellRuns;
  return shellResult;
}

// A cell is two bytes, character then attribute: with 80 columns, column 10 of row 2 is at offset
// 340. Text runs on into the next row and ends early at the page's end.
std::string screenText(int column, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    int offset = 2 * (column + i + VIDEO_COLUMNS * row);
    if (offset < 0 || offset >= VIDEO_PAGE_BYTES) break;
    char c = static_cast<char>(videoPage[offset]);
    out.push_back(c == 0 ? ' ' : c);
  }
  return out;
}

std::string screenRow(int row) {
  return screenText(0, row, VIDEO_COLUMNS);
}

uint8_t screenAttr(int column, int row) {
  return videoPage[2 * (column + VIDEO_COLUMNS * row) + 1];
}

// Rows are searched singly, so text that wraps onto the next row is not found.
bool screenContains(const std::string& text) {
  for (int r = 0; r < VIDEO_ROWS; ++r)
    if (screenRow(r).find(text) != std::string::npos) return true;
  return false;
}
