// The title screen names F12 as the substitute for a lone Alt where the console cannot report one.
#include "menu/title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "program_fixture.h"
#include "screen/text_screen.h"

TEST(TitleScreen, NamesF12ForAltOnlyWhereNoLoneAltCanBeReported) {
  for (bool reported : {true, false}) {
    startHeadlessProgram();
    consoleReportsLoneModifiers = reported;
    showTitleScreen();
    const std::string note = LONE_ALT_SUBSTITUTE_NOTE;
    const int column = (SCREEN_COLUMNS - static_cast<int>(note.size())) / 2;
    EXPECT_EQ(note.rfind("F12 = Alt", 0), 0u);
    if (reported) {
      EXPECT_EQ(screenText(1, 22, 78), std::string(78, ' '));
      continue;
    }
    EXPECT_EQ(screenText(column, 22, static_cast<int>(note.size())), note);
    // Inside the frame, in the title's own colours.
    EXPECT_GT(column, 0);
    EXPECT_LT(column + static_cast<int>(note.size()), 79);
    for (int c = column; c < column + static_cast<int>(note.size()); ++c)
      EXPECT_EQ(screenAttr(c, 22), roleAttr[DISPLAY_BACK]) << c;
    EXPECT_EQ(screenText(22, 20, 29), "      Press any key to start.");
  }
}

// The first frame is drawn before the terminal has told whether it reports a lone Alt, as for one
// that does; while the title waits, row 22 follows the answer: the note appears where no lone Alt
// can be reported, and never shows on a terminal that reports it.
TEST(TitleScreen, TheNoteFollowsWhatTheConsoleLearnsWhileTheTitleWaits) {
  for (bool learned : {true, false}) {
    SCOPED_TRACE(learned ? "reports a lone Alt" : "cannot report a lone Alt");
    startHeadlessProgram();
    consoleReportsLoneModifiers = true;  // the answer has not come yet
    showTitleScreen();
    const std::string blank(78, ' ');
    std::string before, after;
    scriptCall([&] {
      before = screenText(1, 22, 78);
      consoleReportsLoneModifiers = learned;
    });
    scriptCall([&] { after = screenText(1, 22, 78); });
    press(K_ENTER);
    waitOnTitleScreen();
    EXPECT_EQ(before, blank);
    if (learned) {
      EXPECT_EQ(after, blank);
    } else {
      EXPECT_NE(after.find(LONE_ALT_SUBSTITUTE_NOTE), std::string::npos) << after;
    }
    EXPECT_EQ(screenText(22, 20, 29), "      Press any key to start.");
    EXPECT_EQ(scriptItemsLeft(), 0);  // Enter ended the wait
  }
}
