// Message boxes and the two-button dialogs: their rows, colours, keys and results.
#include "screen/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

namespace {

// Lets the tests compare a message without fixing how it is centred. A row of blanks has no first
// character to find and returns an empty string, since substr from npos would throw.
std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

class Dialogs : public ::testing::Test {
 protected:
  // Runs before each test, so each one starts on a new screen with the colours that the attribute
  // checks compare against.
  void SetUp() override {
    startHeadlessProgramWithScreen();
    applyDefaultColorScheme();
  }
};

TEST_F(Dialogs, ChoiceBoxGrowsForASecondLine) {
  // Neither of the two results, so the check cannot pass on the starting value.
  int16_t answer = -1;
  scriptCall([] {
    EXPECT_EQ(screenText(23, 8, 1), "\xC9");
    EXPECT_EQ(screenText(23, 13, 1), "\xC8");
    EXPECT_EQ(trimmed(screenText(24, 10, 34)), "Return to Dos !");
    EXPECT_EQ(screenText(23, 12, 36), "\xBA       [ Ok ]    [ Cancel ]       \xBA");
    EXPECT_EQ(screenAttr(43, 12), roleAttr[FEATURE_HIGHLIGHT]);  // Cancel preselected
  });
  press(K_ENTER);
  // The last argument picks the button Enter will take: 0 for Cancel, 1 for Ok. The result uses
  // the same numbers.
  answer = askChoice(40, roleAttr[WINDOWS], "Return to Dos !", "", 0);
  EXPECT_EQ(answer, 0);

  scriptCall([] {
    // With a second line the frame runs from row 7 to row 14 instead of 8 to 13: one row more
    // above and one below, so the box stays centred.
    EXPECT_EQ(screenText(23, 7, 1), "\xC9");
    EXPECT_EQ(screenText(23, 14, 1), "\xC8");
    EXPECT_EQ(trimmed(screenText(24, 9, 34)), "Warning !!");
    EXPECT_EQ(trimmed(screenText(24, 11, 34)), "All data will be initialized.");
    EXPECT_EQ(screenAttr(33, 13), roleAttr[FEATURE_HIGHLIGHT]);  // Ok preselected
  });
  press(K_ENTER);
  EXPECT_EQ(askChoice(40, errorAttr, "Warning !!", "All data will be initialized.", 1), 1);
}

TEST_F(Dialogs, ChoiceKeys) {
  // The box opens on Cancel each time. The letters O and C answer without Enter, Left moves to Ok,
  // and two Spaces go to Ok and back again.
  struct Case {
    std::vector<PcKey> keys;
    int16_t expected;
  } cases[] = {
      {{charKey('o')}, 1},
      {{charKey('c')}, 0},
      {{K_LEFT, K_ENTER}, 1},
      {{K_SPACE, K_SPACE, K_ENTER}, 0},
      {{charKey('y'), charKey('n'), K_ENTER}, 0},  // Y and N do nothing
  };
  for (const Case& c : cases) {
    for (PcKey k : c.keys) press(k);
    EXPECT_EQ(askChoice(40, roleAttr[WINDOWS], "Question", "", 0), c.expected);
    EXPECT_FALSE(bufferOwned(40));
    // The box is opened with number 40 only, yet 41 is checked as well: neither may remain taken
    // once the question is answered.
    EXPECT_FALSE(bufferOwned(41));
  }
}

TEST_F(Dialogs, HelpTopicsOfLoadPrintAndExitPreselectOk) {
  // The help topic outranks the last argument: 0 would preselect Cancel, yet Enter returns 1.
  helpTopic = 10;
  press(K_ENTER);
  EXPECT_EQ(askChoice(40, roleAttr[WINDOWS], "Return to Dos !", "", 0), 1);
}

TEST_F(Dialogs, EscLeavesTheDialogDrawnAndAltRemovesIt) {
  std::string before = screenRow(10);
  press(K_ESC);
  EXPECT_EQ(askChoice(40, roleAttr[WINDOWS], "Question", "", 1), 0);
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(trimmed(screenText(24, 10, 34)), "Question");
  pressAlt();
  // Opened on top of the box that Esc left standing, so removing this one must bring Question back
  // and not an empty screen.
  EXPECT_EQ(askChoice(42, roleAttr[WINDOWS], "Other", "", 1), 0);
  // Alt is also reported as KEY_ESC, so a caller cannot tell the two keys apart by lastKey.
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(trimmed(screenText(24, 10, 34)), "Question");  // the picture under it is back
  EXPECT_FALSE(bufferOwned(42));
}

TEST_F(Dialogs, RetryInTheErrorStyle) {
  scriptCall([] {
    EXPECT_EQ(trimmed(screenText(21, 8, 40)), "Error !!");
    EXPECT_EQ(trimmed(screenText(21, 10, 40)), "Check connection. Retry or Cancel ?");
    EXPECT_EQ(screenText(20, 12, 42), "\xBA        [ Retry ]     [ Cancel ]        \xBA");
    EXPECT_EQ(screenAttr(22, 10), errorAttr);
    EXPECT_EQ(screenAttr(31, 12), roleAttr[FEATURE_HIGHLIGHT]);
  });
  press(K_ENTER);
  EXPECT_EQ(askRetry(52, ERROR_STYLE, "Error !!", "Check connection. Retry or Cancel ?", 1), 1);
  pressAlt();
  // Alt means Cancel even though Retry is preselected; in the next call the letter R means Retry
  // although the last argument is 0.
  EXPECT_EQ(askRetry(52, ERROR_STYLE, "Error !!", "Check connection. Retry or Cancel ?", 1), 0);
  press(charKey('r'));
  EXPECT_EQ(askRetry(52, roleAttr[GENERAL_MESSAGE], "Error !!", "Check radio type. Retry or Cancel ?", 0), 1);
}

TEST_F(Dialogs, ErrorBoxes) {
  // No key is queued: these calls return with their box still drawn, which is why the checks can
  // follow directly instead of running from the script.
  errorNoCom2();
  EXPECT_EQ(trimmed(screenText(21, 9, 38)), "Error !!");
  EXPECT_EQ(trimmed(screenText(21, 10, 38)), "There is no COM2 port.");
  EXPECT_EQ(trimmed(screenText(21, 11, 38)), "COM1 port now selected.");
  EXPECT_EQ(trimmed(screenText(21, 12, 38)), "Press any key.");
  EXPECT_EQ(screenAttr(21, 9), errorAttr);
  EXPECT_EQ(headlessBeeps(), 2);
  for (int16_t code : {2, 3}) {
    errorDiskAccess(code);
    EXPECT_EQ(trimmed(screenText(21, 11, 38)), "Disk not inserted. Press any key.");
  }
  errorDiskAccess(1);
  EXPECT_EQ(trimmed(screenText(21, 11, 38)), "Write Protect. Press any key.");
  // 39 characters is one more than the 38 cells between the side frames.
  showError(std::string(39, 'x').c_str(), 0);  // too long to centre: an empty line
  EXPECT_EQ(trimmed(screenText(21, 11, 38)), "");
  errorDriveOrPath("Q:\\NOWHERE");
  EXPECT_EQ(screenText(20, 12, 40), "\xBA        Drive or Path not found.      \xBA");
  EXPECT_EQ(screenText(26, 14, 10), "Q:\\NOWHERE");
  EXPECT_EQ(screenText(20, 15, 1), "\xC8");
}

TEST_F(Dialogs, NoticeBlinksAndWarningWaits) {
  showNotice("Please wait for loading", "the Help file from disk.");
  EXPECT_EQ(trimmed(screenText(21, 10, 38)), "Please wait for loading");
  // Adding 0x80 sets the top bit of the text attribute, which makes it blink. The cast brings the
  // int sum back to the one byte the screen holds.
  EXPECT_EQ(screenAttr(30, 10), static_cast<uint8_t>(roleAttr[WINDOWS] + 0x80));
  EXPECT_EQ(screenText(20, 13, 1), "\xC8");
  // Queued only now because the notice returns by itself, while the warning waits for a key; the
  // empty script afterwards proves that it took this one.
  press(K_ENTER);
  showWarning("Done reading the radio data.", "Press any key.");
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(trimmed(screenText(21, 10, 38)), "Done reading the radio data.");
}

}  // namespace
