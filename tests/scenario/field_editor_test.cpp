// The one-line field editor: starting keys, editing keys, results and the text left behind.
#include "screen/field_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "program_fixture.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/text_screen.h"

namespace {

struct Edit {
  int16_t result;
  int16_t key;
  std::string text;
};

// Runs one edit of `initial` in a field of the kind; the keys must be scripted before.
Edit runEdit(int16_t kind, int16_t maxLength, const char* initial) {
  char text[48];
  std::memset(text, 0, sizeof text);
  std::strncpy(text, initial, sizeof text - 1);
  int16_t r = editField(10, 5, 0x1F, maxLength, kind, text);
  return Edit{r, lastKey, std::string(text)};
}

class FieldEditor : public ::testing::Test {
 protected:
  void SetUp() override { startHeadlessProgramWithScreen(); }
};

TEST_F(FieldEditor, TypingClearsTheOldTextAndEnterReturnsTheLength) {
  typeLine("145.125");
  Edit e = runEdit(FIELD_DECIMAL, 9, "150.00000");
  EXPECT_EQ(e.result, 7);
  EXPECT_EQ(e.key, KEY_ENTER);
  EXPECT_EQ(e.text, "145.125");
  EXPECT_EQ(screenText(10, 5, 9), "145.125  ");
}

// A point cuts the text there: the digits after it are gone from the text and from the screen.
TEST_F(FieldEditor, APointCutsTheDigitsAfterIt) {
  struct Case {
    int16_t kind, maxLength;
    const char* typed;
    int lefts;
    const char* kept;
  } cases[] = {
      {FIELD_DECIMAL, 9, "162.125", 4, "162."},
      {FIELD_SIGNAL_CODE, 5, "123.4", 3, "12."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    type(c.typed);
    for (int i = 0; i < c.lefts; ++i) press(K_LEFT);
    type(".");
    std::string shownWhileEditing;
    scriptCall([&] { shownWhileEditing = screenText(10, 5, c.maxLength); });
    press(K_ENTER);
    Edit e = runEdit(c.kind, c.maxLength, "");
    const std::string field = std::string(c.kept) + std::string(c.maxLength - std::strlen(c.kept), ' ');
    EXPECT_EQ(e.text, c.kept);
    EXPECT_EQ(e.result, static_cast<int16_t>(std::strlen(c.kept)));
    EXPECT_EQ(shownWhileEditing, field);
    EXPECT_EQ(screenText(10, 5, c.maxLength), field);
  }
}

TEST_F(FieldEditor, AKeyThatDoesNotStartEditingLeavesTheText) {
  press(K_UP);
  Edit e = runEdit(FIELD_DECIMAL, 9, "150.00000");
  EXPECT_EQ(e.result, -1);
  EXPECT_EQ(e.key, KEY_UP);
  EXPECT_EQ(e.text, "150.00000");
}

TEST_F(FieldEditor, SignalCodeFieldTakesOnlyWhatACodeCanHold) {
  type("D02");
  type("8");  // not an octal digit
  type("3");
  type("x");
  type("N");
  press(K_ENTER);
  Edit e = runEdit(FIELD_SIGNAL_CODE, 5, "");
  EXPECT_EQ(e.text, "D023N");
  type("D023");
  type("4");  // no digit in the suffix place
  type("I");
  press(K_ENTER);
  EXPECT_EQ(runEdit(FIELD_SIGNAL_CODE, 5, "").text, "D023I");
  // F2 (not Space) ends a signal-code field with the cursor position.
  type("88");
  press(functionKey(2));
  Edit f = runEdit(FIELD_SIGNAL_CODE, 5, "");
  EXPECT_EQ(f.result, 2);
  EXPECT_EQ(f.key, KEY_F2);
}

TEST_F(FieldEditor, PathFieldOverwritesFromTheFirstCharacter) {
  typeLine("B");
  Edit e = runEdit(FIELD_PATH, 28, "A:\\ZEP71R\\DATA");
  EXPECT_EQ(e.text, "B:\\ZEP71R\\DATA");
  type("c");
  pressAlt();  // while a path is edited Alt is ignored
  press(K_ESC);
  Edit g = runEdit(FIELD_PATH, 28, "A:\\X");
  EXPECT_EQ(g.key, KEY_ESC);
  EXPECT_EQ(g.text, "C:\\X");
}

TEST_F(FieldEditor, CtrlF10PutsBackTheTextBeforeEditing) {
  type("99");
  pressWithCtrl(ctrlFunctionKey(10));
  Edit e = runEdit(FIELD_DECIMAL, 9, "150.0");
  EXPECT_EQ(e.key, KEY_CTRL_F10);
  EXPECT_EQ(e.result, 5);
  EXPECT_EQ(e.text, "150.0");
}

TEST_F(FieldEditor, AFortyCharacterFieldEditsThirtyNine) {
  type(std::string(45, 'A'));
  press(K_ENTER);
  Edit e = runEdit(FIELD_PATH, 40, "");
  EXPECT_EQ(e.result, 39);
  EXPECT_EQ(e.text.size(), 39u);
}

TEST_F(FieldEditor, InsertModeOpensAGapAndFallsBackWhenFull) {
  // Insert in the middle: "15" -> "1X5"... with digits: "15", Left, Ins, '4' -> "145".
  type("15");
  press(K_LEFT);
  press(K_INS);
  type("4");
  press(K_ENTER);
  Edit e = runEdit(FIELD_DECIMAL, 9, "");
  EXPECT_EQ(e.text, "145");
  // Ins at the end of the text beeps and is not entered.
  int before = headlessBeeps();
  press(K_INS);
  press(K_INS);
  press(K_ENTER);
  Edit f = runEdit(FIELD_DECIMAL, 3, "123");
  EXPECT_EQ(f.text, "123");
  EXPECT_GT(headlessBeeps(), before);
}

TEST_F(FieldEditor, DeleteAndBackspaceRemoveCharacters) {
  type("1234");
  press(K_HOME);  // no effect in the editor
  press(K_LEFT);
  press(K_BACKSPACE);  // removes '3'
  press(K_DEL);        // removes '4'
  press(K_ENTER);
  Edit e = runEdit(FIELD_DECIMAL, 9, "");
  EXPECT_EQ(e.text, "12");
  EXPECT_EQ(e.result, 2);
}

TEST_F(FieldEditor, SpaceEndsTheFieldAtOnceWhenTheCallerAsks) {
  spaceEndsField = 1;
  pressWithShift(K_SPACE);
  char text[8] = "12";
  // Shift's press is a key of its own; the field sees it first and does not start.
  int16_t r = editField(10, 5, 0x1F, 2, FIELD_NUMBER, text);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(lastKey, KEY_SHIFT);
  r = editField(10, 5, 0x1F, 2, FIELD_NUMBER, text);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(lastKey, KEY_SHIFT_F2);
  spaceEndsField = 0;
}

}  // namespace
