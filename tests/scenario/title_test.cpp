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
