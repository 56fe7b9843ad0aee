// The window's keyboard: key presses, text and modifier states as the window system reports
// them, in; the PC keyboard's events, out.
#include "platform/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_events.h"

namespace {

// Plays lists of window-system reports to the window's keyboard and compares the PC keyboard
// events that come out, written as one string, with the expected string. Steps are made by small
// helpers, and run feeds them in order to a fresh WindowKeys, whose events arrive through capture.
// Results leave run two ways: the event string is its return value, while the window's own actions
// stay in a file-level vector until the next run clears it. The tests cover modifiers, characters,
// waiting for text, the window's own keys and the loss of focus.
std::vector<InputEvent> captured;
std::vector<WindowKeyAction> actions;  // the window's own actions the last run returned
// The callback gets the event and nothing else, so it has no place of its own to put it; that is
// why the list is at file level and run must empty it first.
void capture(const InputEvent& event) {
  captured.push_back(event);
}

constexpr uint16_t LSHIFT = WINDOW_MOD_LSHIFT, RSHIFT = WINDOW_MOD_RSHIFT, LCTRL = WINDOW_MOD_LCTRL,
                   LALT = WINDOW_MOD_LALT, NUM = WINDOW_MOD_NUM, CAPS = WINDOW_MOD_CAPS;
constexpr uint16_t ALTGR = 0x4000;  // SDL's KMOD_MODE: the layout's third level, no Alt

// A key without a character: its keycode is its scan code with the marker bit.
WindowKeyPress special(uint16_t scancode, uint16_t mods = 0) {
  return WindowKeyPress{scancode, scancode | WINDOW_KEYCODE_NOT_TEXT, mods, false};
}
// A key whose layout puts `ch` on it.
WindowKeyPress character(uint16_t scancode, char ch, uint16_t mods = 0) {
  // The cast goes through uint8_t because a plain char may be signed: a character above 0x7F would
  // otherwise become a negative keycode.
  return WindowKeyPress{scancode, static_cast<uint8_t>(ch), mods, false};
}
// Takes 'a' to 'z' only, since the scan code is counted on from the A key: 'y' is A + 24. Shift
// goes in mods and leaves the keycode lower case, as in letter('y', LSHIFT).
WindowKeyPress letter(char ch, uint16_t mods = 0) {
  return character(static_cast<uint16_t>(WINDOW_SCANCODE_A + (ch - 'a')), ch, mods);
}
WindowKeyPress functionKey(int n, uint16_t mods = 0) {
  // Counts from 1, hence the - 1: functionKey(1) is F1 itself and functionKey(10) is nine codes
  // further on.
  return special(static_cast<uint16_t>(WINDOW_SCANCODE_F1 + n - 1), mods);
}
// The window system's numbers for these keys, not the PC scan codes that stand in the expected
// strings.
constexpr uint16_t SC_LSHIFT = 225, SC_RSHIFT = 229, SC_LCTRL = 224, SC_LALT = 226;

// One step of what the window system reports.
struct Step {
  // The kind decides which field run reads: press for PRESS, text for TEXT, mods for MODS and none
  // for FOCUS_LOST. The helpers below leave the others empty or zero. There is no step for a key
  // going up; a modifier is let go by a MODS step without its bit.
  enum Kind { PRESS, TEXT, MODS, FOCUS_LOST } kind;
  WindowKeyPress press;
  // Only the pointer is kept, so the text must outlive the step; the cases pass string literals.
  const char* text;
  // The whole state after the change, not the difference: with both Shifts down, mods(RSHIFT) lets
  // go of the left one and mods(0) of the right one.
  uint16_t mods;
};
Step press(const WindowKeyPress& p) {
  return Step{Step::PRESS, p, nullptr, 0};
}
Step text(const char* t) {
  return Step{Step::TEXT, {}, t, 0};
}
Step mods(uint16_t m) {
  return Step{Step::MODS, {}, nullptr, m};
}
Step focusLost() {
  return Step{Step::FOCUS_LOST, {}, nullptr, 0};
}

// The steps of one call share one keyboard state, and nothing of it passes to the next call.
std::string run(const std::vector<Step>& steps) {
  WindowKeys keys;
  captured.clear();
  actions.clear();
  initWindowKeys(&keys, capture);
  for (const Step& s : steps) {
    // Set back for each step, because TEXT and FOCUS_LOST assign nothing here; an action kept from
    // the step before would be recorded twice.
    WindowKeyAction action = WINDOW_ACTION_NONE;
    if (s.kind == Step::PRESS) action = windowKeysPress(&keys, s.press);
    if (s.kind == Step::TEXT) windowKeysText(&keys, s.text);
    if (s.kind == Step::MODS) action = windowKeysModifiers(&keys, s.mods);
    if (s.kind == Step::FOCUS_LOST) windowKeysFocusLost(&keys);
    if (action != WINDOW_ACTION_NONE) actions.push_back(action);
  }
  // A character key is held back until its text comes. Without this, a list ending in such a
  // press, like the lone letter('q') that must give 1071, would lose its last event.
  windowKeysFlush(&keys);
  return describeInputEvents(captured);
}

}  // namespace

TEST(WindowKeys, ModifiersFollowTheWindowSystemsStateAsAPcKeyboards) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // +A, *A and -A are Alt pressed, marked as used and let go; S, R and C stand for left Shift,
    // right Shift and Ctrl. Four hex digits are a key, scan code byte first and character byte
    // second: 1579 is scan code 15 with 'y' (79), and 5C00 has no character.
    const char* events;
  } cases[] = {
      {"lone Alt", {press(special(SC_LALT, LALT)), mods(0)}, "+A -A"},
      {"Shift held and let go", {press(special(SC_LSHIFT, LSHIFT)), mods(0)}, "+S -S"},
      {"right Shift", {press(special(SC_RSHIFT, RSHIFT)), mods(0)}, "+R -R"},
      {"both Shifts",
       {press(special(SC_LSHIFT, LSHIFT)), press(special(SC_RSHIFT, LSHIFT | RSHIFT)), mods(RSHIFT), mods(0)},
       "+S +R -S -R"},
      {"Ctrl+F10",
       {press(special(SC_LCTRL, LCTRL)), press(functionKey(10, LCTRL)), mods(LCTRL), mods(0)},
       "+C 6700 -C"},
      {"Alt+F7",
       {press(special(SC_LALT, LALT)), press(functionKey(7, LALT)), mods(LALT), mods(0)},
       "+A 6E00 -A"},
      {"Shift+F3", {press(special(SC_LSHIFT, LSHIFT)), press(functionKey(3, LSHIFT)), mods(0)}, "+S 5600 -S"},
      {"a state that skips the press", {press(functionKey(9, LSHIFT)), mods(0)}, "+S 5C00 -S"},
      {"Alt+X: the text the window system adds is dropped",
       {press(special(SC_LALT, LALT)), press(letter('x', LALT)), text("x"), mods(0)},
       "+A 2D00 -A"},
      {"Ctrl+A", {press(special(SC_LCTRL, LCTRL)), press(letter('a', LCTRL)), mods(0)}, "+C 1E01 -C"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.steps), c.events) << c.what;
}

// The two bytes come from different places. The scan code follows the character the layout puts on
// the key, and the character follows the text: the key with '&' that types "1" gives 08, the PC's
// 7 and & key, with 31. Text without a key has scan code 00 and is turned from UTF-8 into the PC's
// character, so C3 A9 becomes 82.
TEST(WindowKeys, KeysGiveThePcsScanCodesAndTheLayoutsCharacters) {
  constexpr uint16_t SC_1 = 30, SC_SPACE = 44, SC_ENTER = 40, SC_ESC = 41, SC_BACKSPACE = 42, SC_TAB = 43,
                     SC_PERIOD = 55, SC_KP_1 = WINDOW_SCANCODE_KP_1, SC_KP_PERIOD = 99, SC_KP_PLUS = 87,
                     SC_UP = 82, SC_DELETE = 76, SC_MENU = 101, SC_PRINT = 70;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* events;
  } cases[] = {
      {"a letter with its text", {press(letter('y')), text("y")}, "1579"},
      {"Shift+letter", {press(letter('y', LSHIFT)), text("Y"), mods(0)}, "+S 1559 -S"},
      // A layout whose letter on the Y position is z: the letter typed decides.
      {"another layout's letter", {press(character(29 /* Z */, 'y')), text("y")}, "1579"},
      {"a digit that needs Shift on this layout",
       {press(character(SC_1, '&', LSHIFT)), text("1"), mods(0)},
       "+S 0831 -S"},
      {"AltGr types the layout's character, no Alt", {press(letter('q', ALTGR)), text("@")}, "1040"},
      {"no text follows: the plain character", {press(letter('q'))}, "1071"},
      {"no text follows, Caps Lock on", {press(letter('q', CAPS))}, "1051"},
      {"a repeated key is typed again",
       {press(letter('a')), text("a"), press({4, 'a', 0, true}), text("a")},
       "1E61 1E61"},
      {"'.'", {press(character(SC_PERIOD, '.')), text(".")}, "342E"},
      {"Space", {press(character(SC_SPACE, ' ')), text(" ")}, "3920"},
      {"Enter", {press(special(SC_ENTER))}, "1C0D"},
      {"Esc", {press(special(SC_ESC))}, "011B"},
      {"Backspace", {press(special(SC_BACKSPACE))}, "0E08"},
      {"Tab and Shift+Tab",
       {press(special(SC_TAB)), press(special(SC_TAB, LSHIFT)), mods(0)},
       "0F09 +S 0F00 -S"},
      {"Up, Del", {press(special(SC_UP)), press(special(SC_DELETE))}, "4800 5300"},
      {"F1, F10", {press(functionKey(1)), press(functionKey(10))}, "3B00 4400"},
      {"F12 is a lone Alt, as in the terminals", {press(functionKey(12))}, "+A -A"},
      {"the Menu key is a lone Alt", {press(special(SC_MENU))}, "+A -A"},
      {"keypad 1 with Num Lock", {press(special(SC_KP_1, NUM)), text("1")}, "4F31"},
      {"keypad 1 without Num Lock is End", {press(special(SC_KP_1))}, "4F00"},
      {"keypad point without Num Lock is Del", {press(special(SC_KP_PERIOD))}, "5300"},
      {"keypad +: its text is not typed twice", {press(special(SC_KP_PLUS, NUM)), text("+")}, "4E2B"},
      {"text with no key (an input method)", {text("\xC3\xA9")}, "0082"},
      {"text a key already sent is not typed again", {press(special(SC_ENTER)), text("x")}, "1C0D"},
      {"a key that is no PC key", {press(special(SC_PRINT))}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.steps), c.events) << c.what;
}

// Order is what counts here. In the second run the waiting letter must go out while Shift is still
// down, with the character that Shift gives it (41, not 61); sent after -S it would reach the
// program as a key typed without Shift.
TEST(WindowKeys, AKeyWaitsForItsTextOnlyUntilTheNextEvent) {
  // The text of the first key never came: it goes with its plain character before the next key.
  EXPECT_EQ(run({press(letter('a')), press(letter('b')), text("b")}), "1E61 3062");
  // A modifier change sends the waiting key first, then the change.
  EXPECT_EQ(run({press(letter('a', LSHIFT)), mods(0)}), "+S 1E41 -S");
}

// The program sees nothing of the window's own key, so Alt+Enter would look like +A -A, the lone
// Alt that F12 also gives. The *A between them prevents that. Alt+Minus needs no mark, as its key
// event 8200 already stands between.
TEST(WindowKeys, TheWindowsOwnKeysNeverReachTheProgramAndTheirAltOrCtrlCountsAsUsed) {
  constexpr uint16_t SC_EQUALS = WINDOW_SCANCODE_EQUALS, SC_MINUS = WINDOW_SCANCODE_MINUS,
                     SC_ENTER = WINDOW_SCANCODE_RETURN;
  const Step altDown = press(special(SC_LALT, LALT)), ctrlDown = press(special(SC_LCTRL, LCTRL));
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* events;
    // The actions in the order returned. An empty list demands that no step gave one, since run
    // leaves out WINDOW_ACTION_NONE.
    std::vector<WindowKeyAction> actions;
  } cases[] = {
      {"Alt+Enter: full screen, and the Alt is no lone Alt",
       {altDown, press(special(SC_ENTER, LALT)), mods(0)},
       "+A *A -A",
       {WINDOW_ACTION_FULL_SCREEN}},
      {"Alt+Enter held: its repeats do nothing",
       {altDown, press(special(SC_ENTER, LALT)),
        press({SC_ENTER, SC_ENTER | WINDOW_KEYCODE_NOT_TEXT, LALT, true}), mods(0)},
       "+A *A *A -A",
       {WINDOW_ACTION_FULL_SCREEN}},
      {"F11", {press(functionKey(11))}, "", {WINDOW_ACTION_FULL_SCREEN}},
      {"Ctrl+Plus as Shift and '=', its text dropped",
       {ctrlDown, press(character(SC_EQUALS, '=', LCTRL | LSHIFT)), text("+"), mods(0)},
       "+C +S *C -S -C",
       {WINDOW_ACTION_SCALE_UP}},
      {"Ctrl+Plus of a layout with its own Plus key",
       {ctrlDown, press(character(48, '+', LCTRL)), mods(0)},
       "+C *C -C",
       {WINDOW_ACTION_SCALE_UP}},
      {"Ctrl+keypad Plus",
       {ctrlDown, press(special(WINDOW_SCANCODE_KP_PLUS, LCTRL)), mods(0)},
       "+C *C -C",
       {WINDOW_ACTION_SCALE_UP}},
      {"Ctrl+Minus",
       {ctrlDown, press(character(SC_MINUS, '-', LCTRL)), mods(0)},
       "+C *C -C",
       {WINDOW_ACTION_SCALE_DOWN}},
      {"Ctrl+Shift+C",
       {ctrlDown, press(letter('c', LCTRL | LSHIFT)), mods(0)},
       "+C +S *C -S -C",
       {WINDOW_ACTION_COPY}},
      {"Print Screen", {press(special(WINDOW_SCANCODE_PRINTSCREEN))}, "", {WINDOW_ACTION_PRINT_SCREEN}},
      // Keys beside them stay the program's.
      {"Ctrl+C without Shift", {ctrlDown, press(letter('c', LCTRL)), mods(0)}, "+C 2E03 -C", {}},
      {"Enter", {press(special(SC_ENTER))}, "1C0D", {}},
      {"Alt+Minus", {altDown, press(character(SC_MINUS, '-', LALT)), mods(0)}, "+A 8200 -A", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.steps), c.events) << c.what;
    // Must come after the call to run above, which fills this list anew for each case.
    EXPECT_EQ(actions, c.actions) << c.what;
  }
}

// *CA appears as soon as both are down, whichever came first, but the release is reported only
// once they are let go, and once even when they go up in two steps. Another key or a Shift in
// between cancels it for that round; a fresh round after mods(0) counts again. With both held F1
// gives 6800, the code with Alt, not the one with Ctrl.
TEST(WindowKeys, CtrlAndAltLetGoTogetherWithNoOtherKeyGiveTheKeyboardBack) {
  const Step ctrlDown = press(special(SC_LCTRL, LCTRL)), altDown = press(special(SC_LALT, LALT));
  const Step bothDownCtrlFirst = press(special(SC_LALT, LCTRL | LALT));
  const Step bothDownAltFirst = press(special(SC_LCTRL, LCTRL | LALT));
  const std::vector<WindowKeyAction> released = {WINDOW_ACTION_RELEASE_KEYBOARD};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* events;
    std::vector<WindowKeyAction> actions;
  } cases[] = {
      {"Ctrl, then Alt", {ctrlDown, bothDownCtrlFirst, mods(LCTRL), mods(0)}, "+C +A *CA -A -C", released},
      {"Alt, then Ctrl", {altDown, bothDownAltFirst, mods(LALT), mods(0)}, "+A +C *CA -C -A", released},
      {"a key between: no release, the Alt still used",
       {ctrlDown, bothDownCtrlFirst, press(functionKey(1, LCTRL | LALT)), mods(0)},
       "+C +A *CA 6800 -C -A",
       {}},
      {"with Shift as well",
       {ctrlDown, bothDownCtrlFirst, press(special(SC_LSHIFT, LCTRL | LALT | LSHIFT)), mods(0)},
       "+C +A *CA +S -S -C -A",
       {}},
      {"Ctrl alone", {ctrlDown, mods(0)}, "+C -C", {}},
      {"after a round with another key, a new round counts",
       {ctrlDown, press(letter('a', LCTRL)), mods(0), ctrlDown, bothDownCtrlFirst, mods(0)},
       "+C 1E01 -C +C +A *CA -C -A",
       released},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.steps), c.events) << c.what;
    EXPECT_EQ(actions, c.actions) << c.what;
  }
}

// The key may go up while another window has the focus, so it is let go here at once, and marked
// as used first so that +A -A does not pass for a lone Alt. Shift has no such meaning and gets no
// mark. A letter still waiting for its text is sent, not lost.
TEST(WindowKeys, LosingTheFocusUsesTheAltOrCtrlStillHeld) {
  EXPECT_EQ(run({press(special(SC_LALT, LALT)), focusLost()}), "+A *A -A");
  EXPECT_EQ(run({press(special(SC_LCTRL, LCTRL)), focusLost()}), "+C *C -C");
  EXPECT_EQ(run({press(special(SC_LSHIFT, LSHIFT)), focusLost()}), "+S -S");
  EXPECT_EQ(run({press(letter('a')), focusLost()}), "1E61");
  // Alt and Ctrl held when the focus goes give no keyboard release afterwards.
  EXPECT_EQ(
      run({press(special(SC_LCTRL, LCTRL)), press(special(SC_LALT, LCTRL | LALT)), focusLost(), mods(0)}),
      "+C +A *CA *CA -C -A");
  // Speaks of the last run alone, because each run clears the list. Its second *CA comes from the
  // focus loss, and the mods(0) after it finds both keys already let go.
  EXPECT_TRUE(actions.empty());
}
