// The help groups with their titles and entries, and how the viewer climbs and descends them.
#include "print_help/help_index.h"

// Holds the help menu tree as constant tables and works out each move through it without keeping
// any state. A place goes in and a new place comes out: a screen's mode and topic become a first
// place, and climbing or descending derives the next one from the group number and the selected
// entry. Moves that end on an index go through one helper, which replaces an unknown group or
// entry by one that exists, so callers can use the result to look up the tables directly.
static const HelpEntry GENERAL_ENTRIES[] = {
    {"File", MODE_GENERAL, 1},         {"Model", MODE_MODEL_MENU, 1}, {"Edit", MODE_EDIT_MENU, 1},
    {"Program", MODE_PROGRAM_MENU, 1}, {"Setup", MODE_SETUP_MENU, 1}, {"Help", MODE_HELP_MENU, 1},
};
// These belong to MODE_GENERAL, so a screen in that mode without a listed topic opens this list,
// not the General Index above it.
static const HelpEntry FILE_ENTRIES[] = {
    {"New", HELP_FILE_NEW, 0},         {"Load", HELP_FILE_LOAD, 0},     {"Save", HELP_FILE_SAVE, 0},
    {"Save As", HELP_FILE_SAVE_AS, 0}, {"Delete", HELP_FILE_DELETE, 0}, {"Print", HELP_FILE_PRINT, 0},
    {"Go to DOS", HELP_GO_TO_DOS, 0},  {"Exit", HELP_EXIT, 0},
};
static const HelpEntry MODEL_ENTRIES[] = {
    {"Model Type", HELP_MODEL_TYPE, 0},
    {"Radio Band", HELP_RADIO_BAND, 0},
};
// climbHelp takes the last digit of a sub-group's number as its entry here. Channel Information
// stands at index 3, so its mode number has to end in 3; inserting a row above it would select the
// wrong entry on the way back.
static const HelpEntry EDIT_ENTRIES[] = {
    {"Key Assignment", MODE_KEY_ASSIGNMENT, 1},
    {"Optional Feature", MODE_OPTIONAL_FEATURE, 1},
    {"Test Frequency", HELP_TEST_FREQUENCY, 0},
    {"Channel Information", MODE_CHANNEL_TABLE, 1},
};
static const HelpEntry KEY_ASSIGNMENT_ENTRIES[] = {
    {"Moni Key", HELP_MONI_KEY, 0},
};
static const HelpEntry OPTIONAL_FEATURE_ENTRIES[] = {
    {"Time Out Timer", HELP_TIME_OUT_TIMER, 0}, {"Squelch Level", HELP_SQUELCH_LEVEL, 0},
    {"Beep Tone", HELP_BEEP_TONE, 0},           {"Battery Save", HELP_BATTERY_SAVE, 0},
    {"Wide/Narrow", HELP_WIDE_NARROW, 0},
};
static const HelpEntry CHANNEL_ENTRIES[] = {
    {"Frequency Receive/Transmit", HELP_FREQUENCY, 0},
    {"SG/DSG", HELP_SIGNAL_CODE, 0},
    {"Busy Channel Lockout", HELP_BUSY_LOCKOUT, 0},
    {"Beat Shift", HELP_BEAT_SHIFT, 0},
    {"Data Copy", HELP_DATA_COPY, 0},
    {"Data Delete", HELP_DATA_DELETE, 0},
    {"Inserting Blank Row", HELP_INSERT_ROW, 0},
};
static const HelpEntry PROGRAM_ENTRIES[] = {
    {"Read From Radio", HELP_READ_RADIO, 0},
    {"Write To Radio", HELP_WRITE_RADIO, 0},
    {"Test Mode", MODE_TEST_MODE, 1},
};
// With twelve entries this list is longer than the eight rows of the index window, so it scrolls.
static const HelpEntry TEST_MODE_ENTRIES[] = {
    {"Frequency Channel", HELP_TEST_CHANNEL, 0},
    {"Signalling Tone", HELP_TEST_SIGNALLING, 0},
    {"Frequency Tune", HELP_TUNE_FREQUENCY, 0},
    {"RF Power", HELP_TUNE_RF_POWER, 0},
    {"Battery", HELP_TUNE_BATTERY, 0},
    {"Squelch (Tight)", HELP_TUNE_SQUELCH_TIGHT, 0},
    {"Squelch (Open)", HELP_TUNE_SQUELCH_OPEN, 0},
    {"SG Deviation (Wide)", HELP_TUNE_SG_DEVIATION_WIDE, 0},
    {"DSG Deviation (Wide)", HELP_TUNE_DSG_DEVIATION_WIDE, 0},
    {"SG Deviation (Narrow)", HELP_TUNE_SG_DEVIATION_NARROW, 0},
    {"DSG Deviation (Narrow)", HELP_TUNE_DSG_DEVIATION_NARROW, 0},
    {"Print Tuning Data", HELP_PRINT_TUNING_DATA, 0},
};
static const HelpEntry SETUP_ENTRIES[] = {
    {"Communication Port", HELP_COMMUNICATION_PORT, 0},
    {"Display Color", MODE_DISPLAY_COLOR, 1},
    {"Help Path", HELP_HELP_PATH, 0},
};
static const HelpEntry DISPLAY_COLOR_ENTRIES[] = {
    {"Color Color", MODE_COLOR_EDITOR, 1},
    {"Black Color", HELP_BLACK_COLOR, 0},
};
static const HelpEntry COLOR_EDITOR_ENTRIES[] = {
    {"Display Back Color", HELP_DISPLAY_BACK_COLOR, 0},
    {"Input Data Color", HELP_INPUT_DATA_COLOR, 0},
    {"Feature Highlight Color", HELP_FEATURE_HIGHLIGHT_COLOR, 0},
    {"Screen Bordor Inf. Color", HELP_BORDER_INFO_COLOR, 0},
    {"Windows Menu Color", HELP_WINDOWS_MENU_COLOR, 0},
    {"General Messege Color", HELP_GENERAL_MESSAGE_COLOR, 0},
    {"Windows Color", HELP_WINDOWS_COLOR, 0},
    {"Help Window Color", HELP_HELP_WINDOW_COLOR, 0},
};
// The viewer compares the selected index itself with HELP_GENERAL and HELP_KEYBOARD, so those two
// rows must stand at the indexes equal to their page numbers.
static const HelpEntry HELP_ENTRIES[] = {
    {"General Help", HELP_GENERAL, 0},
    {"Keyboard Help", HELP_KEYBOARD, 0},
    {"About ZEP-71R Help", HELP_ABOUT, 0},
};

// Fills two fields of a HelpGroup, the entries pointer and the count. The argument must be the
// array itself, since sizeof on a pointer would give a wrong count.
#define ENTRIES(list) list, static_cast<int16_t>(sizeof list / sizeof list[0])

const HelpGroup helpGroups[] = {
    {MODE_GENERAL_INDEX, "< General Index >", ENTRIES(GENERAL_ENTRIES)},
    {MODE_GENERAL, "< File Index >", ENTRIES(FILE_ENTRIES)},
    {MODE_MODEL_MENU, "< Model Type Setup Index >", ENTRIES(MODEL_ENTRIES)},
    {MODE_EDIT_MENU, "< Edit Index >", ENTRIES(EDIT_ENTRIES)},
    {MODE_KEY_ASSIGNMENT, "< Key Assignment Index >", ENTRIES(KEY_ASSIGNMENT_ENTRIES)},
    {MODE_OPTIONAL_FEATURE, "< Optional Feature Index >", ENTRIES(OPTIONAL_FEATURE_ENTRIES)},
    {MODE_CHANNEL_TABLE, "< Channel Information Index >", ENTRIES(CHANNEL_ENTRIES)},
    {MODE_PROGRAM_MENU, "< Program Index >", ENTRIES(PROGRAM_ENTRIES)},
    {MODE_TEST_MODE, "< Test Mode Index >", ENTRIES(TEST_MODE_ENTRIES)},
    {MODE_SETUP_MENU, "< Setup Index >", ENTRIES(SETUP_ENTRIES)},
    {MODE_DISPLAY_COLOR, "< Display Color Index >", ENTRIES(DISPLAY_COLOR_ENTRIES)},
    {MODE_COLOR_EDITOR, "< Display Color Index >", ENTRIES(COLOR_EDITOR_ENTRIES)},
    {MODE_HELP_MENU, "< Help Index >", ENTRIES(HELP_ENTRIES)},
};
// Other files see helpGroups without its size, so the count has to be taken here.
const int16_t HELP_GROUP_COUNT = static_cast<int16_t>(sizeof helpGroups / sizeof helpGroups[0]);

#undef ENTRIES

const HelpGroup* findHelpGroup(int16_t group) {
  for (int16_t i = 0; i < HELP_GROUP_COUNT; ++i)
    if (helpGroups[i].number == group) return &helpGroups[i];
  return nullptr;
}

int16_t nearestHelpGroup(int16_t group) {
  // Dropping the last digit gives the parent: an unlisted 123 is tried as 12, then as 1. A number
  // that runs out without a match becomes the General Index, whose row must therefore stay in the
  // table.
  while (group > MODE_GENERAL_INDEX && findHelpGroup(group) == nullptr)
    group = static_cast<int16_t>(group / 10);
  return findHelpGroup(group) != nullptr ? group : static_cast<int16_t>(MODE_GENERAL_INDEX);
}

int16_t helpEntryOfPage(int16_t group, int16_t page) {
  const HelpGroup* g = findHelpGroup(group);
  if (g == nullptr) return -1;
  // Sub-group entries are skipped because their target is a screen mode, which could equal a page
  // number.
  for (int16_t e = 0; e < g->count; ++e)
    if (!g->entries[e].isGroup && g->entries[e].target == page) return e;
  return -1;
}

bool helpPageListed(int16_t page) {
  for (int16_t i = 0; i < HELP_GROUP_COUNT; ++i)
    if (helpEntryOfPage(helpGroups[i].number, page) >= 0) return true;
  return false;
}

bool isLongHelpPage(const HelpPlace& place) {
  return place.group == MODE_HELP_MENU && (place.topic == HELP_GENERAL || place.topic == HELP_KEYBOARD);
}

// The index of a group that exists, with an entry it has (else the first).
static HelpPlace indexPlace(int16_t group, int16_t entry) {
  const int16_t shown = nearestHelpGroup(group);
  const HelpGroup* g = findHelpGroup(shown);
  // An entry belongs to the group asked for, so it is dropped when another group is shown. This
  // also turns the -1 of helpEntryOfPage into the first entry.
  if (shown != group || entry < 0 || entry >= g->count) entry = 0;
  return HelpPlace{shown, HELP_INDEX, entry};
}

HelpPlace openHelpPlace(int16_t mode, int16_t topic) {
  // The mode is kept as the group even if the table lacks it; climbHelp finds the nearest group
  // when the user leaves the page.
  if (topic != HELP_INDEX && helpPageListed(topic)) return HelpPlace{mode, topic, 0};
  return indexPlace(mode, 0);
}

HelpPlace climbHelp(const HelpPlace& place) {
  if (place.topic != HELP_INDEX) {
    // From a page to its group's index, with the page's entry selected.
    const int16_t group = nearestHelpGroup(place.group);
    return indexPlace(group, helpEntryOfPage(group, place.topic));
  }
  if (place.group == MODE_GENERAL_INDEX) return place;
  // Group 132 climbs to group 13 with entry 2 selected. One digit holds the entry, so a sub-group
  // must be among its parent's first ten entries.
  return indexPlace(static_cast<int16_t>(place.group / 10), static_cast<int16_t>(place.group % 10));
}

HelpPlace descendHelp(const HelpPlace& place) {
  const HelpGroup* g = findHelpGroup(place.group);
  // On a page, in an unknown group or with an entry out of range the place comes back unchanged.
  if (place.topic != HELP_INDEX || g == nullptr || place.entry < 0 || place.entry >= g->count) return place;
  const HelpEntry& e = g->entries[place.entry];
  if (e.isGroup) return indexPlace(e.target, 0);
  return HelpPlace{place.group, e.target, 0};
}
