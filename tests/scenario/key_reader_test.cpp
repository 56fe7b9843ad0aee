// The key reader: key codes, the modifier tracking and the hot keys, from scripted PC key events.
#include "screen/key_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program_state.h"
#include "program_fixture.h"
#include "screen/hot_keys.h"
#include "screen/key_codes.h"

namespace {

std::vector<int16_t> readKeys(int count, std::vector<uint8_t>* chars = nullptr) {
  std::vector<int16_t> keys;
  for (int i = 0; i < count; ++i) {
    getKey();
    keys.push_back(lastKey);
    if (chars) chars->push_back(lastChar);
  }
  return keys;
}

using Keys = std::vector<int16_t>;

TEST(KeyReader, ModifierKeysGiveTheirOwnCodes) {
  startHeadlessProgram();
  pressAlt();
  EXPECT_EQ(readKeys(1), Keys({KEY_ALT}));
  pressWithAlt(charKey('f'));  // a key while Alt is down, then the release
  EXPECT_EQ(readKeys(2), Keys({KEY_NONE, KEY_NONE}));
  pressWithAlt(altFunctionKey(7));
  EXPECT_EQ(readKeys(2), Keys({KEY_ALT_F7, KEY_NONE}));
  pressWithShift(shiftFunctionKey(3));
  EXPECT_EQ(readKeys(3), Keys({KEY_SHIFT, KEY_SHIFT_F3, KEY_SHIFT}));
  pressWithShift(K_SPACE);
  EXPECT_EQ(readKeys(3), Keys({KEY_SHIFT, KEY_SHIFT_F2, KEY_SHIFT}));
  pressWithCtrl(ctrlFunctionKey(10));
  EXPECT_EQ(readKeys(2), Keys({KEY_CTRL, KEY_CTRL_F10}));
}

// A key the window takes for itself (Alt+Enter), or the focus going while Alt is held, marks the
// Alt as used: its release is no lone Alt, and the next Alt is lone again.
TEST(KeyReader, AnAltUsedByAKeyTheProgramNeverSeesIsNoLoneAlt) {
  startHeadlessProgram();
  scriptEvents({InputEvent{EVENT_MOD_DOWN, 0, 0, SHIFT_ALT}, InputEvent{EVENT_MOD_USED, 0, 0, SHIFT_ALT},
                InputEvent{EVENT_MOD_UP, 0, 0, SHIFT_ALT}});
  pressAlt();
  EXPECT_EQ(readKeys(2), Keys({KEY_NONE, KEY_ALT}));
  // A mark that nobody took goes with the Alt's release.
  scriptEvents({InputEvent{EVENT_MOD_DOWN, 0, 0, SHIFT_ALT}, InputEvent{EVENT_MOD_USED, 0, 0, SHIFT_ALT},
                InputEvent{EVENT_MOD_UP, 0, 0, SHIFT_ALT}});
  waitAnyKey();
  pressAlt();
  EXPECT_EQ(readKeys(1), Keys({KEY_ALT}));
}

TEST(KeyReader, ScanCodesAndCharactersMapToKeyCodes) {
  struct Case {
    PcKey key;
    int16_t code;
    uint8_t ch;
  } cases[] = {
      {{0x4C, '5'}, KEY_DIGIT, '5'},  // keypad 5 with Num Lock on
      {{0x53, '.'}, KEY_DOT, '.'},    // keypad Del with Num Lock on
      {{0x48, '8'}, KEY_DIGIT, '8'},  // keypad Up with Num Lock on is a digit
      {{0x48, 0}, KEY_UP, 0},
      {{0x52, 0}, KEY_INS, 0},
      {{0x53, 0}, KEY_DEL, 0},
      {charKey('y'), KEY_Y, 'Y'},
      {charKey('q'), KEY_LETTER, 'Q'},
      {charKey('-'), KEY_NONE, '-'},
      {K_BACKSPACE, KEY_NONE, 8},
      {K_TAB, KEY_TAB, 9},
      {{0x0F, 0}, KEY_BACKTAB, 0},
      {K_SPACE, KEY_F2, ' '},
      {K_ENTER, KEY_ENTER, 0x0D},
      {functionKey(10), KEY_F10, 0},
      {{0x5D, 0}, -20, 0},
      {K_PGDN, KEY_PGDN, 0},
      {charKey('.'), KEY_DOT, '.'},
  };
  startHeadlessProgram();
  for (const Case& c : cases) {
    press(c.key);
    getKey();
    EXPECT_EQ(lastKey, c.code) << std::hex << int(c.key.scan) << "/" << int(c.key.ch);
    EXPECT_EQ(lastChar, c.ch) << std::hex << int(c.key.scan);
  }
}

int16_t saveCalls = 0;
void countingSave() {
  ++saveCalls;
  getKey();  // the save dialog reads one key
}

TEST(KeyReader, HotKeysRunTheirActionAndReportHandled) {
  startHeadlessProgram();
  hotKeyActions.saveData = countingSave;
  screenMode = 123;
  helpTopic = 20;
  press(functionKey(4));
  press(K_ENTER);  // read by the save action
  getKey();
  EXPECT_EQ(saveCalls, 1);
  EXPECT_EQ(lastKey, KEY_HANDLED);
  EXPECT_EQ(screenMode, 123);  // given back after the action
  EXPECT_EQ(helpTopic, 20);
  // An action that ended with Esc hands Esc to the caller.
  press(functionKey(4));
  press(K_ESC);
  getKey();
  EXPECT_EQ(lastKey, KEY_ESC);
  // Inside a running action F4 is an ordinary key.
  activeHotKey = 5;
  press(functionKey(4));
  getKey();
  EXPECT_EQ(lastKey, KEY_F4);
  EXPECT_EQ(saveCalls, 2);
}

TEST(KeyReader, ConfirmedExitTurnsTheKeyIntoEsc) {
  startHeadlessProgramWithScreen();
  press(functionKey(3));
  press(K_ENTER);  // Ok is preselected in the exit question
  getKey();
  EXPECT_EQ(exitRequested, 1);
  EXPECT_EQ(lastKey, KEY_ESC);
}

TEST(KeyReader, WaitAnyKeyEndsOnAModifierPressAndRelease) {
  startHeadlessProgram();
  pressModifier(SHIFT_ALT);
  waitAnyKey();
  EXPECT_EQ(scriptItemsLeft(), 0);
  press(charKey('a'));
  waitAnyKey();
  EXPECT_EQ(lastChar, 0);
}

}  // namespace
