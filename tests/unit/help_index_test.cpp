// The help index: climbing from every index and every page, descending into every entry, and the
// nearest existing index where a screen names a topic, group or entry the table lacks.
#include "print_help/help_index.h"

#include <gtest/gtest.h>

#include <string>

#include "print_help/help_pages.h"

namespace {

// All three numbers go into one string, so a single failed comparison prints the whole place:
// {1234, 5, 0} becomes "group 1234 topic 5 entry 0".
std::string text(const HelpPlace& p) {
  return "group " + std::to_string(p.group) + " topic " + std::to_string(p.topic) + " entry " +
         std::to_string(p.entry);
}

// Both sides go through text(), and the check is EXPECT rather than ASSERT, so a table-driven loop
// goes on after a bad row and reports each one under its own `what`.
void expectPlace(const HelpPlace& got, int16_t group, int16_t topic, int16_t entry, const std::string& what) {
  EXPECT_EQ(text(got), text(HelpPlace{group, topic, entry})) << what;
}

// Checks the title, the entry count, the climb and the opening place of each group. A group's own
// position among its parent's entries is what the climb must select: the Test Mode index is entry
// 2 of the three in the Program index, so F1 there returns to that line.
TEST(HelpIndex, EveryIndexClimbsToItsParentWithItsOwnEntrySelected) {
  const struct {
    int16_t group;
    const char* title;
    int16_t count;
    // The index the climb lands on, and the entry selected there, counted from 0.
    int16_t parent, entry;
  } cases[] = {
      {MODE_GENERAL_INDEX, "< General Index >", 6, MODE_GENERAL_INDEX, 0},  // F1 there does nothing
      {MODE_GENERAL, "< File Index >", 8, MODE_GENERAL_INDEX, 0},
      {MODE_MODEL_MENU, "< Model Type Setup Index >", 2, MODE_GENERAL_INDEX, 1},
      {MODE_EDIT_MENU, "< Edit Index >", 4, MODE_GENERAL_INDEX, 2},
      {MODE_KEY_ASSIGNMENT, "< Key Assignment Index >", 1, MODE_EDIT_MENU, 0},
      {MODE_OPTIONAL_FEATURE, "< Optional Feature Index >", 5, MODE_EDIT_MENU, 1},
      {MODE_CHANNEL_TABLE, "< Channel Information Index >", 7, MODE_EDIT_MENU, 3},
      {MODE_PROGRAM_MENU, "< Program Index >", 3, MODE_GENERAL_INDEX, 3},
      {MODE_TEST_MODE, "< Test Mode Index >", 12, MODE_PROGRAM_MENU, 2},
      {MODE_SETUP_MENU, "< Setup Index >", 3, MODE_GENERAL_INDEX, 4},
      {MODE_DISPLAY_COLOR, "< Display Color Index >", 2, MODE_SETUP_MENU, 1},
      {MODE_COLOR_EDITOR, "< Display Color Index >", 8, MODE_DISPLAY_COLOR, 0},
      {MODE_HELP_MENU, "< Help Index >", 3, MODE_GENERAL_INDEX, 5},
  };
  // Ties the table's size to the 13 rows above: a group added to the help table fails here until
  // it gets a row of its own.
  EXPECT_EQ(HELP_GROUP_COUNT, 13);
  for (const auto& c : cases) {
    const HelpGroup* g = findHelpGroup(c.group);
    // Fatal on purpose, because g is dereferenced in the lines that follow.
    ASSERT_NE(g, nullptr) << c.group;
    EXPECT_STREQ(g->title, c.title);
    EXPECT_EQ(g->count, c.count) << c.title;
    expectPlace(climbHelp(HelpPlace{c.group, HELP_INDEX, 0}), c.parent, HELP_INDEX,
                c.group == MODE_GENERAL_INDEX ? 0 : c.entry, c.title);
    // The index F1 opens for a screen of that mode, at its first entry.
    expectPlace(openHelpPlace(c.group, HELP_INDEX), c.group, HELP_INDEX, 0, c.title);
  }
}

// Opens each page from its own group, then climbs once. The expected entry is worked out from the
// page's distance to the start of its range, so the order of the pages within a group is checked
// as well.
TEST(HelpIndex, EveryPageClimbsToItsGroupsIndexWithItsEntrySelected) {
  // Pages first..last of a group are its entries from `entry` on (the offsets of the page table).
  const struct {
    // A page's entry is entry + page - first: page 7 of the File group gives 0 + 7 - 3 = 4. Where
    // a sub-group sits among the pages, the range starts later or is split: the Setup group has
    // page 41 as entry 0, the Display Color sub-group as entry 1 and page 51 as entry 2.
    int16_t group, first, last, entry;
  } ranges[] = {
      {MODE_GENERAL, 3, 10, 0},           {MODE_MODEL_MENU, 11, 12, 0},    {MODE_KEY_ASSIGNMENT, 13, 13, 0},
      {MODE_OPTIONAL_FEATURE, 14, 18, 0}, {MODE_EDIT_MENU, 19, 19, 2},     {MODE_CHANNEL_TABLE, 20, 26, 0},
      {MODE_PROGRAM_MENU, 27, 28, 0},     {MODE_TEST_MODE, 29, 40, 0},     {MODE_SETUP_MENU, 41, 41, 0},
      {MODE_SETUP_MENU, 51, 51, 2},       {MODE_DISPLAY_COLOR, 42, 42, 1}, {MODE_COLOR_EDITOR, 43, 50, 0},
      {MODE_HELP_MENU, 0, 2, 0},
  };
  int pagesSeen = 0;
  for (const auto& r : ranges) {
    for (int16_t page = r.first; page <= r.last; ++page) {
      ++pagesSeen;
      const std::string what = "page " + std::to_string(page);
      EXPECT_TRUE(helpPageListed(page)) << what;
      const HelpPlace shown = openHelpPlace(r.group, page);
      // A page its group lists must open as itself, not fall back to the index; otherwise the
      // climb below would start from the wrong place.
      expectPlace(shown, r.group, page, 0, what);
      expectPlace(climbHelp(shown), r.group, HELP_INDEX, static_cast<int16_t>(r.entry + page - r.first),
                  what);
    }
  }
  // The ranges do not overlap and run from page 0 to page 51, so the count of 52 shows that no
  // page was left out. A new page needs its range extended and this number raised.
  EXPECT_EQ(pagesSeen, 52);
}

// Covers both kinds of entry: one that names a sub-group changes the group and shows its index,
// while one that names a page stays in the group and changes only the topic.
TEST(HelpIndex, EnterOpensTheEntrysPageOrSubGroup) {
  const struct {
    int16_t group, entry;
    int16_t toGroup, toTopic;
  } cases[] = {
      {MODE_GENERAL_INDEX, 0, MODE_GENERAL, HELP_INDEX},
      {MODE_GENERAL_INDEX, 5, MODE_HELP_MENU, HELP_INDEX},
      {MODE_GENERAL, 5, MODE_GENERAL, HELP_FILE_PRINT},
      {MODE_EDIT_MENU, 0, MODE_KEY_ASSIGNMENT, HELP_INDEX},
      {MODE_EDIT_MENU, 1, MODE_OPTIONAL_FEATURE, HELP_INDEX},
      {MODE_EDIT_MENU, 2, MODE_EDIT_MENU, HELP_TEST_FREQUENCY},
      {MODE_EDIT_MENU, 3, MODE_CHANNEL_TABLE, HELP_INDEX},
      {MODE_PROGRAM_MENU, 2, MODE_TEST_MODE, HELP_INDEX},
      {MODE_TEST_MODE, 11, MODE_TEST_MODE, HELP_PRINT_TUNING_DATA},
      {MODE_SETUP_MENU, 1, MODE_DISPLAY_COLOR, HELP_INDEX},
      {MODE_DISPLAY_COLOR, 0, MODE_COLOR_EDITOR, HELP_INDEX},
      {MODE_DISPLAY_COLOR, 1, MODE_DISPLAY_COLOR, HELP_BLACK_COLOR},
      {MODE_COLOR_EDITOR, 7, MODE_COLOR_EDITOR, HELP_HELP_WINDOW_COLOR},
      {MODE_HELP_MENU, 2, MODE_HELP_MENU, HELP_ABOUT},
  };
  for (const auto& c : cases) {
    const std::string what = "group " + std::to_string(c.group) + " entry " + std::to_string(c.entry);
    // The selected entry of the starting place picks the target, and the new place always begins
    // at entry 0.
    expectPlace(descendHelp(HelpPlace{c.group, HELP_INDEX, c.entry}), c.toGroup, c.toTopic, 0, what);
  }
  // Every entry descends and climbs back to itself.
  for (int16_t i = 0; i < HELP_GROUP_COUNT; ++i) {
    const HelpGroup& g = helpGroups[i];
    for (int16_t e = 0; e < g.count; ++e) {
      // The group's own number goes into the place, not i, which is only its position in
      // helpGroups.
      const HelpPlace from{g.number, HELP_INDEX, e};
      // A page climbs to the index of its group and a sub-group's index climbs to its parent, so
      // both kinds come back to entry e. Two entries leading to the same place could not both
      // pass, since their climbs would start alike.
      expectPlace(climbHelp(descendHelp(from)), g.number, HELP_INDEX, e,
                  g.title + std::string(" ") + g.entries[e].name);
    }
  }
}

// An index lists each page under the title the page table gives it.
TEST(HelpIndex, EveryPageEntryIsNamedAsItsPageIsTitled) {
  for (int16_t i = 0; i < HELP_GROUP_COUNT; ++i) {
    const HelpGroup& g = helpGroups[i];
    for (int16_t e = 0; e < g.count; ++e) {
      // Only a page entry's target is a subscript of helpPageTitles, so entries that open a
      // sub-group are passed over.
      if (g.entries[e].isGroup) continue;
      // Stops before a target beyond the table is used as a subscript in the next line.
      ASSERT_LT(g.entries[e].target, HELP_PAGE_COUNT) << g.title;
      EXPECT_STREQ(g.entries[e].name, helpPageTitles[g.entries[e].target]) << g.title;
    }
  }
}

// Feeds places the table does not hold to both functions and expects an index that exists. Two
// climbing rows still select entry 2: the one from the test mode's index, which is a known place,
// and the one from group 1232.
TEST(HelpIndex, WhatTheTableLacksShowsTheNearestIndexAtItsFirstEntry) {
  const struct {
    const char* what;
    HelpPlace from;
    bool climb;  // F1 inside the help; else what F1 opens
    int16_t group, topic, entry;
  } cases[] = {
      {"F5's print dialog in the test mode (topic 104)",
       {MODE_TEST_MODE, HELP_TUNING_PRINT, 0},
       false,
       MODE_TEST_MODE,
       HELP_INDEX,
       0},
      {"and F1 again from there", {MODE_TEST_MODE, HELP_INDEX, 0}, true, MODE_PROGRAM_MENU, HELP_INDEX, 2},
      {"a page its group does not list (Moni Key in the Edit group)",
       {MODE_EDIT_MENU, HELP_MONI_KEY, 0},
       true,
       MODE_EDIT_MENU,
       HELP_INDEX,
       0},
      {"Moni Key in its own group",
       {MODE_KEY_ASSIGNMENT, HELP_MONI_KEY, 0},
       true,
       MODE_KEY_ASSIGNMENT,
       HELP_INDEX,
       0},
      {"an unknown sub-group's index", {1234, HELP_INDEX, 0}, false, MODE_CHANNEL_TABLE, HELP_INDEX, 0},
      {"a page of an unknown sub-group",
       {1232, HELP_BUSY_LOCKOUT, 0},
       true,
       MODE_CHANNEL_TABLE,
       HELP_INDEX,
       2},
      {"a mode with no ancestor in the table",
       {999, HELP_INDEX, 0},
       false,
       MODE_GENERAL_INDEX,
       HELP_INDEX,
       0},
      {"a negative mode", {-7, HELP_FILE_NEW, 0}, true, MODE_GENERAL_INDEX, HELP_INDEX, 0},
      {"a page number past the page table", {MODE_GENERAL, 52, 0}, false, MODE_GENERAL, HELP_INDEX, 0},
      {"a negative topic", {MODE_SETUP_MENU, -1, 0}, false, MODE_SETUP_MENU, HELP_INDEX, 0},
      {"an entry past the parent's entries", {129, HELP_INDEX, 0}, true, MODE_EDIT_MENU, HELP_INDEX, 0},
  };
  for (const auto& c : cases) {
    // Opening takes only a group and a topic, so the entry in `from` matters to the climbing rows
    // alone.
    const HelpPlace got = c.climb ? climbHelp(c.from) : openHelpPlace(c.from.group, c.from.topic);
    expectPlace(got, c.group, c.topic, c.entry, c.what);
  }
}

// Follows the longest chain step by step, with each climb starting from the place the last one
// returned: page, colour editor, Display Color, Setup, General Index.
TEST(HelpIndex, ColourEditorClimbsThroughBothColourIndexesToTheGeneralIndex) {
  for (int16_t role = 0; role < 8; ++role) {
    // Relies on the eight colour topics being numbered in a row, in the order of the editor's
    // entries.
    HelpPlace p = openHelpPlace(MODE_COLOR_EDITOR, static_cast<int16_t>(HELP_DISPLAY_BACK_COLOR + role));
    p = climbHelp(p);
    expectPlace(p, MODE_COLOR_EDITOR, HELP_INDEX, role, "role");
    p = climbHelp(p);
    // The place climbed from has entry `role` selected, yet the result is entry 0 for all eight
    // roles: the climb goes by the group, not by the line selected in it.
    expectPlace(p, MODE_DISPLAY_COLOR, HELP_INDEX, 0, "Color Color");
    p = climbHelp(p);
    expectPlace(p, MODE_SETUP_MENU, HELP_INDEX, 1, "Display Color");
    p = climbHelp(p);
    expectPlace(p, MODE_GENERAL_INDEX, HELP_INDEX, 4, "Setup");
  }
}

}  // namespace
