// The help index: the help groups with their index titles and entries, and how the viewer moves
// between them. A group is a screen mode (screen/screen_modes.h); a sub-group's number is its
// parent's number x 10 + its entry, which is how the viewer climbs back. No drawing here.
//
// Where a screen names a topic, a group or an entry that the table does not have, the viewer
// shows the nearest index that does exist (the group's parent, at last the General Index) with
// its first entry selected.
#pragma once
#include <cstdint>

#include "screen/help_topics.h"
#include "screen/screen_modes.h"

// One entry of an index: a page of the help file or a sub-group.
struct HelpEntry {
  const char* name;  // as the index lists it
  int16_t target;    // a HelpTopic page, or the ScreenMode of the sub-group
  uint8_t isGroup;   // 1: target is a sub-group
};

// One help group.
struct HelpGroup {
  ScreenMode number;
  const char* title;  // "< General Index >" ...
  const HelpEntry* entries;
  int16_t count;
};

extern const HelpGroup helpGroups[];
extern const int16_t HELP_GROUP_COUNT;

// Where the viewer is: the group shown, the page (a HelpTopic page, or HELP_INDEX for the index
// of the group) and the entry selected in the index.
struct HelpPlace {
  int16_t group;  // screenMode while the viewer is there
  int16_t topic;  // helpTopic while the viewer is there
  int16_t entry;
};

const HelpGroup* findHelpGroup(int16_t group);         // null when the table has no such group
int16_t nearestHelpGroup(int16_t group);               // the group, or its nearest ancestor in the table
bool helpPageListed(int16_t page);                     // some index lists the page
int16_t helpEntryOfPage(int16_t group, int16_t page);  // the page's entry in the group, -1 none
bool isLongHelpPage(const HelpPlace& place);           // the Help index's General or Keyboard help

HelpPlace openHelpPlace(int16_t mode, int16_t topic);  // what F1 shows for the screen's context pair
HelpPlace climbHelp(const HelpPlace& place);           // F1 inside the help: the index above
HelpPlace descendHelp(const HelpPlace& place);         // Enter on the selected entry of an index
