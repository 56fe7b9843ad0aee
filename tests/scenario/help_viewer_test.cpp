// The help viewer on the headless console: context help from the screens, climbing through the
// indexes, the topic window, the full-screen long pages with their paging and printing, and the
// help file's load failures and faulty files.
#include "print_help/help_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "editors/options.h"
#include "files_fixture.h"
#include "help_fixture.h"
#include "menu/menus.h"
#include "platform/drive_map.h"
#include "print_help/help_file.h"
#include "printer_capture.h"
#include "program_fixture.h"
#include "screen/clock.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/text_screen.h"
#include "screen_fixture.h"
#include "table_fixture.h"

namespace {

bool shows(int column, int row, const std::string& text) {
  return screenText(column, row, static_cast<int>(text.size())) == text;
}

// The row (0..7) of the index window whose entry has the bar; -1 when none.
int selectedRow() {
  int found = -1;
  for (int k = 0; k < 8; ++k)
    if (screenAttr(24, 9 + k) == roleAttr[FEATURE_HIGHLIGHT] &&
        screenAttr(56, 9 + k) == roleAttr[FEATURE_HIGHLIGHT])
      found = found < 0 ? k : 99;
  return found;
}

// Checks, when the script gets there, that the index `title` is shown with `entry` under the bar.
void expectIndex(const std::string& title, const std::string& entry, int row) {
  scriptCall([=] {
    EXPECT_TRUE(shows(24, 8, title)) << title << " / " << screenRow(8);
    EXPECT_EQ(selectedRow(), row) << title;
    EXPECT_EQ(trimmed(screenText(24, 9 + row, 33)), entry) << title;
  });
}

void expectTopic(const std::string& title, const std::string& firstLine) {
  scriptCall([=] {
    EXPECT_TRUE(shows(5, 8, "< " + title + " >")) << screenRow(8);
    EXPECT_EQ(trimmed(screenText(4, 9, 69)), firstLine);
    EXPECT_TRUE(shows(2, 24, "\x18\x19,Space,F2:Move  F1:Help Index  Alt:Abort  Esc:Main"));
  });
}

// A separator row of a long page, cut to the 76 columns of the viewer's text area.
std::string separator(int n) {
  std::string row =
      "----------------------------------< " + std::to_string(n) + " >--------------------------------------";
  return row.substr(0, 76);
}

void startWithHelp(const std::vector<int>& lines = {}) {
  startHeadlessProgramWithScreen();
  installSampleHelpFile(lines);
}

// Runs the keys scripted so far as a screen with this context pair would: F1 opens the help.
void runContext(int16_t mode, int16_t topic) {
  screenMode = mode;
  helpTopic = topic;
  while (scriptItemsLeft() > 0) getKey();
}

TEST(HelpViewer, F1OnTheChannelTableClimbsFromTheCellsPageToTheGeneralIndex) {
  startTableWithModel(MODEL_RV4410);
  installSampleHelpFile({});
  const std::string table = screenRow(8);
  press(functionKey(1));
  expectTopic("Frequency Receive/Transmit", "Page 20 line 1");
  press(functionKey(1));
  expectIndex("< Channel Information Index >", "Frequency Receive/Transmit", 0);
  press(functionKey(1));
  expectIndex("< Edit Index >", "Channel Information", 3);
  press(functionKey(1));
  expectIndex("< General Index >", "Edit", 2);
  scriptCall([] { EXPECT_TRUE(shows(2, 24, "\x18\x19,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main")); });
  press(functionKey(1));  // the General Index is the top
  expectIndex("< General Index >", "Edit", 2);
  press(K_ESC);
  scriptCall([&table] {
    EXPECT_EQ(screenRow(8), table) << "the help leaves the screen as it found it";
    EXPECT_EQ(screenMode, MODE_CHANNEL_TABLE);
    EXPECT_EQ(helpTopic, HELP_FREQUENCY);
  });
  pressAlt();
  channelTableLoop();
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(HelpViewer, EnterDescendsAndTheIndexScrollsWithItsMarks) {
  startWithHelp({});
  press(functionKey(1));
  press(K_END);  // the Test Mode index has 12 entries
  expectIndex("< Test Mode Index >", "Print Tuning Data", 7);
  scriptCall([] {
    EXPECT_EQ(screenText(58, 9, 1), "\x1E");
    EXPECT_EQ(screenText(58, 16, 1), " ");
  });
  press(K_HOME);
  expectIndex("< Test Mode Index >", "Frequency Channel", 0);
  scriptCall([] { EXPECT_EQ(screenText(58, 16, 1), "\x1F"); });
  for (int i = 0; i < 9; ++i) press(K_DOWN);
  expectIndex("< Test Mode Index >", "SG Deviation (Narrow)", 7);  // entry 9: the list scrolled by two
  press(K_ENTER);
  expectTopic("SG Deviation (Narrow)", "Page 38 line 1");
  press(functionKey(1));
  expectIndex("< Test Mode Index >", "SG Deviation (Narrow)", 5);  // an entry beyond row 8: top = count - 8
  press(K_ESC);
  runContext(MODE_TEST_MODE, HELP_INDEX);
  press(functionKey(1));
  press(K_ENTER);  // File in the General Index
  expectIndex("< File Index >", "New", 0);
  press(K_ESC);
  runContext(MODE_GENERAL_INDEX, HELP_INDEX);
}

TEST(HelpViewer, TopicWindowScrollsItsLinesAndShowsItsMarks) {
  startWithHelp({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 5, 5, 5, 5, 5, 10});
  const struct {
    PcKey key;
    std::string first;
    const char* up;
    const char* down;
  } steps[] = {
      {K_DOWN, "Page 20 line 2", "\x1E", "\x1F"},  {K_END, "Page 20 line 5", "\x1E", " "},
      {K_DOWN, "Page 20 line 5", "\x1E", " "},     {K_UP, "Page 20 line 4", "\x1E", "\x1F"},
      {K_HOME, "Page 20 line 1", " ", "\x1F"},     {K_UP, "Page 20 line 1", " ", "\x1F"},
      {K_SPACE, "Page 20 line 2", "\x1E", "\x1F"},
  };
  press(functionKey(1));
  for (const auto& s : steps) {
    press(s.key);
    scriptCall([&s] {
      EXPECT_EQ(trimmed(screenText(4, 9, 69)), s.first);
      EXPECT_EQ(screenText(75, 9, 1), s.up) << s.first;
      EXPECT_EQ(screenText(75, 14, 1), s.down) << s.first;
    });
  }
  press(K_ESC);
  runContext(MODE_CHANNEL_TABLE, HELP_FREQUENCY);
  // End on a topic of 3 lines keeps the top at 0.
  press(functionKey(1));
  press(K_END);
  scriptCall([] {
    EXPECT_EQ(trimmed(screenText(4, 9, 69)), "Page 14 line 1");
    EXPECT_EQ(trimmed(screenText(4, 12, 69)), "");
    EXPECT_EQ(screenText(75, 14, 1), " ");
  });
  press(K_ESC);
  runContext(MODE_OPTIONAL_FEATURE, HELP_TIME_OUT_TIMER);
}

TEST(HelpViewer, GeneralHelpPagesThroughItsScreensWithSeparators) {
  startWithHelp({45});
  menuState.menuIndex = 5;
  press(charKey('g'));
  scriptCall([] {
    EXPECT_TRUE(shows(0, 1, "\xC9\xCD\xCD\xCD< General Help >\xCD"));
    EXPECT_TRUE(shows(0, 23, "\xC8\xCD"));
    EXPECT_EQ(screenAttr(0, 1), roleAttr[HELP_WINDOW]);
    EXPECT_EQ(trimmed(screenText(2, 2, 76)), "Page 0 line 1");
    EXPECT_EQ(screenText(2, 22, 76), separator(1));
    EXPECT_TRUE(shows(2, 24, "\x18\x19:Move  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main"));
  });
  // Positions: the long page has 47 rows, so its last screen starts at row 42.
  const struct {
    PcKey key;
    int32_t position;
    std::string top;  // the first text row shown
  } steps[] = {
      {K_PGDN, 21, "Page 0 line 21"}, {K_PGDN, 42, "Page 0 line 41"},
      {K_PGDN, 42, "Page 0 line 41"}, {K_UP, 41, "----"},
      {K_PGUP, 21, "Page 0 line 21"}, {K_PGUP, 0, "Page 0 line 1"},
      {K_PGUP, 0, "Page 0 line 1"},   {K_END, 42, "Page 0 line 41"},
      {K_DOWN, 42, "Page 0 line 41"}, {K_HOME, 0, "Page 0 line 1"},
      {K_DOWN, 1, "Page 0 line 2"},   {K_PGDN, 21, "Page 0 line 21"},
      {K_PGUP, 0, "Page 0 line 1"},
  };
  for (const auto& s : steps) {
    press(s.key);
    scriptCall([&s] {
      EXPECT_EQ(helpViewer.position, s.position);
      EXPECT_EQ(trimmed(screenText(2, 2, 76)).substr(0, s.top.size()), s.top) << s.position;
    });
  }
  press(K_END);
  scriptCall([] {
    EXPECT_EQ(trimmed(screenText(2, 6, 76)), "Page 0 line 45");
    EXPECT_EQ(trimmed(screenText(2, 7, 76)), "");
    EXPECT_EQ(screenText(2, 22, 76), separator(3));
    EXPECT_TRUE(shows(2, 24, "\x18\x19:Move  PgUp:Page Up  F5:Print  Alt:Abort  Esc:Main"));
  });
  press(K_ESC);  // leaves the help and the menus
  runMenuMode();
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(HelpViewer, F5InTheLongPagePrintsItAndF1GoesToTheHelpIndex) {
  startWithHelp({45, 30});
  installPrinterCapture();
  menuState.menuIndex = 5;
  press(charKey('g'));
  press(functionKey(5));
  scriptCall([] { EXPECT_TRUE(screenContains("Help file print out.")); });
  press(K_ENTER);
  scriptCall([] { EXPECT_TRUE(screenContains("Print out complete.")); });
  press(K_SPACE);
  scriptCall([] {
    EXPECT_EQ(trimmed(screenText(2, 2, 76)), "Page 0 line 1") << "back in the viewer";
    EXPECT_EQ(printedFormFeeds(), 1u);
    EXPECT_EQ(printedLine(3), std::string(8, ' ') + "General Help");
    EXPECT_EQ(printedLine(49), "Page 0 line 45");
  });
  press(functionKey(1));
  expectIndex("< Help Index >", "General Help", 0);
  press(K_DOWN);
  press(K_ENTER);  // Keyboard Help, full-screen
  scriptCall([] { EXPECT_TRUE(shows(4, 1, "< Keyboard Help >")); });
  press(functionKey(1));
  expectIndex("< Help Index >", "Keyboard Help", 1);
  press(K_DOWN);
  press(K_ENTER);
  expectTopic("About ZEP-71R Help", "Page 2 line 1");
  pressAlt();  // leaves the help: back in the Help menu
  scriptCall([] { EXPECT_TRUE(shows(62, 2, "\xB3 General help")); });
  press(K_ESC);
  runMenuMode();
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(HelpViewer, ContextsTheTableLacksShowTheNearestIndex) {
  // Key Assignment: from the Moni Key page to its own index, then the Edit index.
  startWithHelp({});
  press(functionKey(1));
  expectTopic("Moni Key", "Page 13 line 1");
  press(functionKey(1));
  expectIndex("< Key Assignment Index >", "Moni Key", 0);
  press(functionKey(1));
  expectIndex("< Edit Index >", "Key Assignment", 0);
  press(K_ESC);  // Esc leaves the help and the dialog
  keyAssignmentDialog();
  EXPECT_EQ(scriptItemsLeft(), 0);

  // F5's print dialog in the test mode names topic 104: the Test Mode index, then the Program index.
  installPrinterCapture();
  press(functionKey(5));
  scriptCall([] { EXPECT_TRUE(screenContains("Tuning data print out.")); });
  press(functionKey(1));
  expectIndex("< Test Mode Index >", "Frequency Channel", 0);
  press(functionKey(1));
  expectIndex("< Program Index >", "Test Mode", 2);
  pressAlt();  // Alt leaves the help, not the print dialog
  scriptCall([] { EXPECT_TRUE(screenContains("Tuning data print out.")) << "back in the print dialog"; });
  press(K_ENTER);
  press(K_SPACE);  // "Print out complete."
  runContext(MODE_TEST_MODE, HELP_TEST_CHANNEL);
  EXPECT_NE(printedBytes.find("Tuning Mode"), std::string::npos);
  EXPECT_EQ(screenMode, MODE_TEST_MODE);
  EXPECT_EQ(helpTopic, HELP_TEST_CHANNEL);

  // A mode no index has.
  press(functionKey(1));
  expectIndex("< General Index >", "File", 0);
  press(K_ESC);
  runContext(999, HELP_INDEX);
}

TEST(HelpViewer, AMissingOrEmptyHelpFileIsReportedAndTriedAgainAtTheNextF1) {
  startHeadlessProgramWithScreen();
  const std::string path = driveHostDirectory('A') + "/ZEP71R/ZEP71R.HLP";
  const std::string before = screenRow(10);
  const struct {
    const char* what;
    const char* helpPath;
    std::string file;  // "-" for none
    const char* message;
  } cases[] = {
      {"no help file", "A:\\ZEP71R", "-", "Help file not found. Press any key."},
      {"an empty help file", "A:\\ZEP71R", "", "Help file not found. Press any key."},
      {"a help file of Ctrl-Z", "A:\\ZEP71R", "\x1A", "Help file not found. Press any key."},
      {"a help path on a drive without a disk", "B:\\", "-", "Disk not inserted. Press any key."},
  };
  for (const auto& c : cases) {
    std::snprintf(helpDirectory, sizeof helpDirectory, "%s", c.helpPath);
    if (c.file == "-")
      std::remove(path.c_str());
    else
      writeBytes(path, c.file);
    press(functionKey(1));
    scriptCall([&c] { EXPECT_TRUE(screenContains(c.message)) << c.what; });
    press(K_SPACE);
    runContext(MODE_GENERAL, HELP_FILE_NEW);
    EXPECT_EQ(helpText.loaded, 0) << c.what;
    EXPECT_EQ(screenRow(10), before) << c.what << ": the screen comes back";
  }
  setDefaultPaths();
  installSampleHelpFile({});
  press(functionKey(1));
  scriptCall([] { EXPECT_TRUE(screenContains("< New >")); });
  press(K_ESC);
  runContext(MODE_GENERAL, HELP_FILE_NEW);
  EXPECT_EQ(helpText.loaded, 1);
}

TEST(HelpViewer, FaultyHelpFilesNeverHurtTheScreenOrTheData) {
  startHeadlessProgramWithScreen();
  const std::string path = driveHostDirectory('A') + "/ZEP71R/ZEP71R.HLP";
  auto pagesOf = [](int count, const std::string& title, const std::string& text) {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::string(1, '\0') + title + "\n\n" + text;
    return out;
  };
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"no NUL", "General Help\nsome text\n"},
      {"200 pages", pagesOf(200, "Title", "line\n")},
      {"titles of 100 characters", pagesOf(52, std::string(100, 'T'), "line\n")},
      {"70,000 bytes", pagesOf(52, "Title", std::string(1400, 'x') + "\n")},
      {"CR LF", pagesOf(52, "Title\r", "one\r\ntwo\r\n")},
      {"bare CR", pagesOf(52, "Title\rmore", "one\rtwo\r")},
      {"a Ctrl-Z in the middle", pagesOf(10, "Title", "line\n") + "\x1A" + pagesOf(42, "Late", "x\n")},
      {"lines far wider than the windows", pagesOf(52, "Wide", std::string(300, 'w') + "\t\t\tx\n")},
  };
  RadioImage data = editImage;
  std::vector<std::string> screen;
  for (int r = 0; r < 25; ++r) screen.push_back(screenRow(r));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path, c.file);
    helpText.loaded = 0;
    press(functionKey(1));  // the topic window
    press(K_END);
    press(functionKey(1));  // its index
    press(K_END);
    press(K_ESC);
    runContext(MODE_CHANNEL_TABLE, HELP_SIGNAL_CODE);
    menuState.menuIndex = 5;
    press(charKey('k'));  // the long viewer
    press(K_END);
    press(K_PGDN);
    press(K_ESC);
    runMenuMode();
    EXPECT_EQ(helpText.loaded, 1);
    EXPECT_LE(helpText.size, HELP_BUFFER_SIZE);
    EXPECT_EQ(std::memcmp(data.bytes, editImage.bytes, IMAGE_SIZE), 0);
    for (int r = 0; r < 25; ++r) {
      if (r == CLOCK_ROW) continue;  // the clock moves on; the rest of the screen must come back
      EXPECT_EQ(screenRow(r), screen[r]) << "row " << r;
    }
  }
}

}  // namespace
