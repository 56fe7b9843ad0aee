// The menu mode: the six pull-down menus, moving between them and their items, hot letters, the
// remembered positions and the dispatch of the items to their commands.
#include "menu/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_state.h"
#include "menu/title.h"
#include "program_fixture.h"
#include "screen/hot_keys.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

namespace {

// What a recording command saw when it ran.
struct Run {
  // The id is fixed when the recorder is instantiated, so a wrong table entry shows up as a wrong
  // number here.
  int16_t command;
  // The two guard values have to be copied while the command runs: the menus clear them again once
  // the command returns, so a check after runMenuMode would only see 0.
  uint8_t activeHotKey;
  uint8_t hotKeyBusy;
  // The mode and the help topic in force when the command starts, which shows that the menus set
  // both before the call.
  int16_t screenMode;
  int16_t helpTopic;
};
// Shared by all recorders, because a plain function in the command table has nowhere else to leave
// its result. startWithRecorders empties it, so each case counts only its own runs.
std::vector<Run> runs;

// Taking the id as a template argument makes a separate function without parameters for each
// command, which is the form menuCommands holds. A lambda capturing the id would not convert to a
// function pointer.
template <MenuCommandId id>
void recordRun() {
  runs.push_back({id, activeHotKey, hotKeyBusy, screenMode, helpTopic});
}

// The fold expression writes one table entry per id, each pointing to the recorder made for that
// same id.
template <MenuCommandId... ids>
void installRecorders() {
  ((menuCommands[ids] = recordRun<ids>), ...);
}

// Every command that is not the exit question, the shell or the About box is a recorder.
void startWithRecorders() {
  startHeadlessProgramWithScreen();
  applyDefaultColorScheme();
  // A table of cases runs in one process: the menu positions start fresh for each case.
  menuState.menuIndex = menuState.fileMenuItem = menuState.editMenuItem = menuState.programMenuItem =
      menuState.setupMenuItem = menuState.helpMenuItem = 0;
  // The guarded test below leaves this at 1 after its blocked case; without the reset the next
  // case would find Save and Print refused.
  hotKeyBusy = 0;
  runs.clear();
  // A command missing from this list keeps its own entry, and a test choosing it gets no record in
  // runs.
  installRecorders<CMD_FILE_NEW, CMD_FILE_LOAD, CMD_FILE_SAVE, CMD_FILE_SAVE_AS, CMD_FILE_DELETE,
                   CMD_FILE_PRINT, CMD_MODEL_TYPE, CMD_KEY_ASSIGNMENT, CMD_OPTIONAL_FEATURE,
                   CMD_TEST_FREQUENCY, CMD_READ_RADIO, CMD_WRITE_RADIO, CMD_TEST_MODE, CMD_MEMORY_MAP,
                   CMD_CLEAR_EEPROM, CMD_COM_PORT, CMD_DISPLAY_COLOR, CMD_HELP_PATH>();
}

// The menu mode as the main loop runs it.
void runMenuMode() {
  // The screen is saved before the menus draw over it and put back afterwards, so checks made
  // after this function see the closed menu bar, such as "  File  " without its box.
  saveScreen(0);
  runMenus();
  restoreScreen(0);
}

// Looked up at each call rather than kept in a constant, so the value is the one from the colour
// scheme that startWithRecorders has applied.
const uint8_t& highlight() {
  return roleAttr[FEATURE_HIGHLIGHT];
}

// The six menus have the indexes 0 to 5. Right from 5 gives 0 and Left from 0 gives 5; the other
// rows are single steps between neighbours.
TEST(Menus, LeftAndRightMoveBetweenMenusAndWrap) {
  struct Case {
    int16_t start;
    PcKey key;
    int16_t expected;
    const char* titleBox;  // the title box of the menu opened
    int16_t titleColumn;
  } cases[] = {
      {5, K_RIGHT, 0, "\xB3 File \xB3", 0},    {0, K_LEFT, 5, "\xB3 F1=Help \xB3", 68},
      {0, K_RIGHT, 1, "\xB3 Model \xB3", 6},   {2, K_RIGHT, 3, "\xB3 Program \xB3", 19},
      {4, K_LEFT, 3, "\xB3 Program \xB3", 19}, {3, K_RIGHT, 4, "\xB3 Setup \xB3", 28},
      {2, K_LEFT, 1, "\xB3 Model \xB3", 6},
  };
  for (const Case& c : cases) {
    startWithRecorders();
    menuState.menuIndex = c.start;
    press(c.key);
    // The keys and this check are only queued here and are played while runMenuMode runs.
    // Capturing c by reference is sound because that happens within the same pass of the loop.
    scriptCall([&c] {
      EXPECT_EQ(screenText(c.titleColumn, 0, static_cast<int>(std::string(c.titleBox).size())), c.titleBox)
          << "from menu " << c.start;
    });
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(menuState.menuIndex, c.expected) << "from menu " << c.start;
    // Moving between menus must not start an item.
    EXPECT_TRUE(runs.empty());
  }
}

// Separator lines are not counted as items: in the File menu Down from 4 (Delete) gives 5 (Print)
// although a line lies between them. The Program menu has three items, or five with the service
// items, so Up from 0 gives 2 or 4.
TEST(Menus, UpAndDownWrapInsideAMenu) {
  struct Case {
    int16_t menu;
    uint8_t serviceItems;
    // Each menu keeps its own position, so the case names the field it starts from and checks
    // afterwards.
    int16_t* item;
    int16_t start;
    PcKey key;
    int16_t expected;
  } cases[] = {
      {0, 0, &menuState.fileMenuItem, 0, K_UP, 7},      {0, 0, &menuState.fileMenuItem, 7, K_DOWN, 0},
      {0, 0, &menuState.fileMenuItem, 4, K_DOWN, 5},    {3, 0, &menuState.programMenuItem, 0, K_UP, 2},
      {3, 1, &menuState.programMenuItem, 0, K_UP, 4},   {3, 0, &menuState.programMenuItem, 2, K_DOWN, 0},
      {3, 1, &menuState.programMenuItem, 2, K_DOWN, 3}, {5, 0, &menuState.helpMenuItem, 2, K_DOWN, 0},
      {2, 0, &menuState.editMenuItem, 0, K_UP, 2},
  };
  for (const Case& c : cases) {
    startWithRecorders();
    memoryMapEnabled = c.serviceItems;
    // The menu and item positions are set after startWithRecorders, which puts them all back to 0.
    menuState.menuIndex = c.menu;
    *c.item = c.start;
    press(c.key);
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(*c.item, c.expected) << "menu " << c.menu << " from item " << c.start;
  }
}

// The same letter can mean different items in different menus: 't' is Test frequency in menu 2 and
// Test mode in menu 3. The letters 'm' and 'c' work in menu 3 only while the service items are
// enabled.
TEST(Menus, HotLettersRunTheirItem) {
  struct Case {
    int16_t menu;
    uint8_t serviceItems;
    char letter;
    int16_t command;  // -1: nothing runs
    int16_t mode;
    int16_t topic;
  } cases[] = {
      {0, 0, 'n', CMD_FILE_NEW, 10, 3},
      {0, 0, 'l', CMD_FILE_LOAD, 10, 4},
      {0, 0, 'a', CMD_FILE_SAVE_AS, 10, 6},
      {0, 0, 'd', CMD_FILE_DELETE, 10, 7},
      {0, 0, 'q', -1, 0, 0},
      {2, 0, 'k', CMD_KEY_ASSIGNMENT, 120, 1000},
      {2, 0, 'o', CMD_OPTIONAL_FEATURE, 121, 1000},
      {2, 0, 't', CMD_TEST_FREQUENCY, 12, 19},
      {3, 0, 'r', CMD_READ_RADIO, 13, 27},
      {3, 0, 'w', CMD_WRITE_RADIO, 13, 28},
      {3, 0, 't', CMD_TEST_MODE, 132, 1000},
      {3, 0, 'm', -1, 0, 0},
      {3, 0, 'c', -1, 0, 0},
      {3, 1, 'm', CMD_MEMORY_MAP, 13, 1000},
      {3, 1, 'c', CMD_CLEAR_EEPROM, 13, 1000},
      {4, 0, 'c', CMD_COM_PORT, 14, 41},
      {4, 0, 'd', CMD_DISPLAY_COLOR, 141, 1000},
      {4, 0, 'h', CMD_HELP_PATH, 14, 51},
  };
  for (const Case& c : cases) {
    startWithRecorders();
    memoryMapEnabled = c.serviceItems;
    menuState.menuIndex = c.menu;
    press(charKey(c.letter));
    press(K_ESC);  // the recorders leave the menu open
    runMenuMode();
    if (c.command < 0) {
      EXPECT_TRUE(runs.empty()) << c.letter;
      continue;
    }
    // ASSERT leaves the test here if nothing was recorded; going on would read runs[0] of an empty
    // vector.
    ASSERT_EQ(runs.size(), 1u) << c.letter;
    EXPECT_EQ(runs[0].command, c.command) << c.letter;
    EXPECT_EQ(runs[0].screenMode, c.mode) << c.letter;
    EXPECT_EQ(runs[0].helpTopic, c.topic) << c.letter;
    // Ordinary items run without a hot-key guard; Save and Print are the exceptions, tested next.
    EXPECT_EQ(runs[0].activeHotKey, 0) << c.letter;
  }
}

TEST(Menus, SaveAndPrintRunGuardedLikeTheirHotKeys) {
  struct Case {
    char letter;
    int16_t command;
    // The hot-key number expected in activeHotKey during the command: 4 for Save, as for F4, and 5
    // for Print, as for F5.
    uint8_t guard;
  } cases[] = {{'s', CMD_FILE_SAVE, 4}, {'p', CMD_FILE_PRINT, 5}};
  for (const Case& c : cases) {
    startWithRecorders();
    press(charKey(c.letter));
    press(K_ESC);
    runMenuMode();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].command, c.command);
    EXPECT_EQ(runs[0].activeHotKey, c.guard);
    EXPECT_EQ(runs[0].hotKeyBusy, 1);
    // Both guards must be released after the command, or later hot keys would stay blocked.
    EXPECT_EQ(activeHotKey, 0);
    EXPECT_EQ(hotKeyBusy, 0);

    // While another hot-key action runs the item does nothing and the menu stays.
    startWithRecorders();
    // Set after startWithRecorders, which clears it, and before the menus run, so the item finds
    // the guard already taken.
    hotKeyBusy = 1;
    press(charKey(c.letter));
    scriptCall([] { EXPECT_EQ(screenText(0, 0, 8), "\xB3 File \xB3"); });
    press(K_ESC);
    runMenuMode();
    EXPECT_TRUE(runs.empty());
  }
}

TEST(Menus, AnEmptyEntryLeavesTheMenuOpen) {
  startWithRecorders();
  // This replaces the recorder just installed, so Enter on Load meets an entry with no command.
  menuCommands[CMD_FILE_LOAD] = nullptr;
  menuState.fileMenuItem = 1;
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(screenText(0, 3, 14), "\xB3 Load       \xB3");
    EXPECT_EQ(screenAttr(2, 3), highlight());
  });
  press(K_DOWN);
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(menuState.fileMenuItem, 2);  // the Down after Enter still moved in the File menu
}

TEST(Menus, ExitItemAsksAndCancelKeepsTheFileMenu) {
  startWithRecorders();
  press(charKey('x'));
  scriptCall([] { EXPECT_TRUE(screenContains("Return to Dos !")); });
  press(K_RIGHT);  // Ok is preselected: move to Cancel
  press(K_ENTER);
  scriptCall([] {
    EXPECT_FALSE(screenContains("Return to Dos !"));
    // Items 0 to 4 stand on rows 2 to 6, Print on row 8 and Go to dos on row 10, with separators
    // on rows 7 and 9. Item 7 is therefore on row 11.
    EXPECT_EQ(screenText(0, 11, 14), "\xB3 eXit (=F3) \xB3");
    // Columns 2 and 11 are the two ends of the bar, so together they show that it was redrawn over
    // its full width; row 2 must not be highlighted as well.
    EXPECT_EQ(screenAttr(2, 11), highlight());
    EXPECT_EQ(screenAttr(11, 11), highlight());
    EXPECT_NE(screenAttr(2, 2), highlight());
  });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(exitRequested, 0);
  EXPECT_EQ(menuState.fileMenuItem, 7);
  EXPECT_EQ(screenText(0, 0, 8), "  File  ");  // the menus are closed
}

// Cancel returns to the File menu, but Esc and Ok both unwind the menus and leave KEY_ESC in
// lastKey. Only Ok sets exitRequested.
TEST(Menus, ExitQuestionLeftWithEscOrOkClosesTheMenus) {
  struct Case {
    PcKey answer;
    uint8_t exit;
  } cases[] = {{K_ESC, 0}, {K_ENTER, 1}};
  for (const Case& c : cases) {
    startWithRecorders();
    press(charKey('x'));
    press(c.answer);
    runMenuMode();  // no further key: the menus must have closed by themselves
    EXPECT_EQ(exitRequested, c.exit);
    EXPECT_EQ(lastKey, KEY_ESC);
    EXPECT_EQ(scriptItemsLeft(), 0);
  }
}

// Three runs share one start, so the positions carry over from run to run. Edit goes from item 0
// to 2 in the first, Program from 0 to 1 in the second, and the third opens Program with item 1
// still selected.
TEST(Menus, PositionsAreRememberedAfterLeaving) {
  startWithRecorders();
  menuState.menuIndex = 2;
  press(K_DOWN);
  press(K_DOWN);
  pressAlt();
  runMenuMode();
  EXPECT_EQ(screenText(13, 0, 8), "  Edit  ");
  press(K_RIGHT);
  press(K_DOWN);
  press(K_LEFT);  // back to the Edit menu: still on Test frequency
  scriptCall([] {
    EXPECT_EQ(screenText(13, 0, 8), "\xB3 Edit \xB3");
    // Item 2 of the Edit menu is on row 4, since the first item is on row 2.
    EXPECT_EQ(screenAttr(15, 4), highlight());
    EXPECT_NE(screenAttr(15, 2), highlight());
  });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(menuState.menuIndex, 2);
  EXPECT_EQ(menuState.editMenuItem, 2);
  EXPECT_EQ(menuState.programMenuItem, 1);
  press(K_RIGHT);
  scriptCall([] {
    EXPECT_EQ(screenText(19, 0, 11), "\xB3 Program \xB3");
    // The Program box starts at column 19 and its bar two columns further on; item 1 is on row 3.
    EXPECT_EQ(screenAttr(21, 3), highlight());
  });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(menuState.menuIndex, 3);
}

TEST(Menus, FileMenuLayout) {
  startWithRecorders();
  scriptCall([] {
    const uint8_t menu = roleAttr[WINDOWS_MENU];
    EXPECT_EQ(screenText(0, 0, 8), "\xB3 File \xB3");
    EXPECT_EQ(screenText(8, 0, 6), "Model ");  // the rest of the menu bar stays
    // The title box is 8 cells wide and the menu 14, so the title's right edge at column 7 meets
    // the top line in a tee, and the menu's own corner follows at column 13.
    EXPECT_EQ(screenText(0, 1, 14), "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xBF");
    const char* rows[] = {"New       ", "Load      ", "Save(=F4) ", "save As   ", "Delete    "};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(screenText(2, 2 + i, 10), rows[i]);
    EXPECT_EQ(screenText(0, 7, 14), "\xC3" + std::string(12, '\xC4') + "\xB4");
    EXPECT_EQ(screenText(0, 8, 14), "\xB3 Print(=F5) \xB3");
    EXPECT_EQ(screenText(0, 9, 14), "\xC3" + std::string(12, '\xC4') + "\xB4");
    EXPECT_EQ(screenText(0, 10, 14), "\xB3 Go to dos  \xB3");
    EXPECT_EQ(screenText(0, 12, 14), "\xC0" + std::string(12, '\xC4') + "\xD9");
    // Column 5 of row 3 is the "d" of Load, an ordinary letter in the plain menu colour; its hot
    // letter L at column 2 must differ.
    EXPECT_EQ(screenAttr(5, 3), menu);
    // Hot letters: "save As" has its letter on the A, "eXit" on the X.
    EXPECT_NE(screenAttr(7, 5), menu);
    EXPECT_EQ(screenAttr(2, 5), menu);
    EXPECT_NE(screenAttr(3, 11), menu);
    EXPECT_NE(screenAttr(2, 3), menu);
    // New is selected: its bar of 10 cells from column 2.
    EXPECT_EQ(screenAttr(2, 2), highlight());
    EXPECT_EQ(screenAttr(11, 2), highlight());
    EXPECT_EQ(screenAttr(12, 2), menu);
    // The shadow: right of the menu from row 2, under it on row 13.
    EXPECT_EQ(screenAttr(14, 2), roleAttr[SHADOW]);
    // The menu covers columns 0 to 13 and ends on row 12, so column 14 and row 13 are the first
    // cells outside it.
    EXPECT_EQ(screenAttr(14, 12), roleAttr[SHADOW]);
    EXPECT_EQ(screenAttr(1, 13), roleAttr[SHADOW]);
    EXPECT_EQ(screenText(2, 24, 46), "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main");
  });
  press(K_ESC);
  runMenuMode();
}

// The Help menu opens to the left of its title: the title covers columns 68 to 78 and the box 62
// to 78, so they share the right edge. The bottom line of the Program menu moves from row 5 to row
// 7 when the service items are shown.
TEST(Menus, MenuEdgesAndProgramMenuSize) {
  struct Case {
    int16_t menu;
    uint8_t serviceItems;
    int16_t column;
    int16_t row;
    std::string text;
  } cases[] = {
      {5, 0, 68, 0, "\xB3 F1=Help \xB3"},
      {5, 0, 62, 1, "\xDA\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4"},
      {5, 0, 62, 4, "\xB3 About ZEP-71R \xB3"},
      {1, 0, 6, 2, "\xB3 Model Type Setup \xB3"},
      {1, 0, 6, 3, "\xC0" + std::string(18, '\xC4') + "\xD9"},
      {4, 0, 28, 1,
       "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
      {4, 0, 28, 2, "\xB3 Communication port \xB3"},
      {3, 0, 19, 5, "\xC0" + std::string(25, '\xC4') + "\xD9"},
      {3, 1, 19, 5, "\xB3 Memory map              \xB3"},
      {3, 1, 19, 6, "\xB3 Clear EEPROM            \xB3"},
      {3, 1, 19, 7, "\xC0" + std::string(25, '\xC4') + "\xD9"},
  };
  for (const Case& c : cases) {
    startWithRecorders();
    memoryMapEnabled = c.serviceItems;
    menuState.menuIndex = c.menu;
    scriptCall([&c] {
      EXPECT_EQ(screenText(c.column, c.row, static_cast<int>(c.text.size())), c.text)
          << "menu " << c.menu << " row " << c.row;
    });
    press(K_ESC);
    runMenuMode();
  }
}

TEST(Menus, HelpItemsOpenTheHelpViewerAtTheirTopic) {
  // Static so that the lambda below can reach it without a capture, which it needs to be stored as
  // a plain function. It outlives each pass of the loop and is therefore cleared for each letter.
  static std::vector<int16_t> topics;
  for (char letter : {'g', 'k'}) {
    startWithRecorders();
    topics.clear();
    hotKeyActions.showHelp = [] {
      // The viewer runs under the guard of hot key 1 even when opened from the menu, and the guard
      // is back at 0 after the run.
      EXPECT_EQ(activeHotKey, 1);
      topics.push_back(helpTopic);
    };
    menuState.menuIndex = 5;
    press(charKey(letter));
    press(K_ESC);  // the help viewer's return leaves the menu open
    runMenuMode();
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0], letter == 'g' ? 0 : 1);
    EXPECT_EQ(activeHotKey, 0);
  }
}

TEST(Menus, AboutAndGoToDosCloseTheMenus) {
  startWithRecorders();
  registerTitleCommands();
  menuState.menuIndex = 5;
  press(charKey('a'));
  scriptCall([] {
    EXPECT_EQ(screenText(46, 9, 4), "3.20");
    EXPECT_EQ(screenText(59, 9, 1), "\xBA");
  });
  pressModifier(SHIFT_LEFT);  // any key, a modifier included, leaves the About box
  runMenuMode();
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(scriptItemsLeft(), 0);
  // The box must be gone from the restored screen as well, not just left by the key.
  EXPECT_FALSE(screenContains("Press any key"));

  startWithRecorders();
  press(charKey('g'));
  runMenuMode();
  EXPECT_EQ(headlessShellRuns(), 1);
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(screenText(0, 0, 8), "  File  ");
}

// F3 is pressed with the Program menu open, not on the File menu's exit item, so the hot key
// itself has to make the menus close once Ok is given.
TEST(Menus, HotKeyInsideTheMenusUnwindsOnConfirmedExit) {
  startWithRecorders();
  menuState.menuIndex = 3;
  press(functionKey(3));
  press(K_ENTER);  // Ok: the menus close without another key
  runMenuMode();
  EXPECT_EQ(exitRequested, 1);
  EXPECT_EQ(scriptItemsLeft(), 0);
}

}  // namespace
