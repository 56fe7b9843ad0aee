/*
 * Turns a list of input events into one string, in their order, so that a test can compare a whole
 * key sequence at once.
 */
#include "input_events.h"

#include <cstdio>

std::string describeInputEvents(const std::vector<InputEvent>& events) {
  std::string out;
  for (const InputEvent& e : events) {
    if (!out.empty()) out += ' ';
    char text[8];
    if (e.type == EVENT_KEY) {
      std::snprintf(text, sizeof text, "%02X%02X", e.scan, e.ch);
    } else if (e.type == EVENT_MOD_USED) {
      // One used event can carry several modifier bits, so its letters go straight into out; the
      // continue then skips the final append, as text was not filled here.
      out += '*';
      if (e.modifier & (SHIFT_LEFT | SHIFT_RIGHT)) out += 'S';
      if (e.modifier & SHIFT_CTRL) out += 'C';
      if (e.modifier & SHIFT_ALT) out += 'A';
      continue;
    } else {
      char name = e.modifier == SHIFT_LEFT    ? 'S'
                  : e.modifier == SHIFT_RIGHT ? 'R'
                  : e.modifier == SHIFT_CTRL  ? 'C'
                  : e.modifier == SHIFT_ALT   ? 'A'
                                              : '?';
      char sign = e.type == EVENT_MOD_DOWN ? '+' : e.type == EVENT_MOD_UP ? '-' : '*';
      std::snprintf(text, sizeof text, "%c%c", sign, name);
    }
    out += text;
  }
  return out;
}
