// The help viewer: the F1 action of every screen and the Help menu's General help and Keyboard
// help. It loads the help file once per run, shows the index of a help group in a small window,
// a topic page in a wider one, and the two long documents (pages 0 and 1) full-screen with page
// separators, paging keys and printing. Inside the help F1 arrives as KEY_HANDLED and climbs to
// the index above; Esc and Alt leave the help.
#pragma once
#include <cstdint>

#include "print_help/help_index.h"

constexpr int16_t HELP_INDEX_ROWS = 8;  // entries the index window shows
constexpr int16_t HELP_TOPIC_ROWS = 6;  // text lines the topic window shows

// Where the viewer is and what it shows.
struct HelpViewer {
  HelpPlace place;   // group, page (or HELP_INDEX) and selected entry
  int16_t top;       // the index entry on the window's first row
  int32_t topicTop;  // the text line on the topic window's first row
  int32_t position;  // the long viewer's first display row
};

extern HelpViewer helpViewer;

int16_t loadHelpFile();  // 0 loaded; 1 no help buffer; 2 disk error, 3 not found, 4 empty (each reported)
void openHelp();         // the F1 action: the help at screenMode/helpTopic; lastKey Esc or Alt at the end
int16_t viewLongPage(int16_t page);   // full-screen viewer; KEY_ESC, KEY_ALT or KEY_F1 (to the Help index)
int16_t navigateHelp(int16_t entry);  // Enter descends, KEY_HANDLED climbs; the entry to select

int32_t longPageLastStart(int16_t page);    // the first row of the long viewer's last screen
constexpr int16_t LONG_PAGE_ROW_SIZE = 96;  // bytes of a separator row's text
// Display row `row` of a long page: a separator every 21st row, a text line, or "" (out holds
// LONG_PAGE_ROW_SIZE bytes).
const char* longPageRow(int16_t page, int32_t row, char* out);

void drawIndexBox();                                 // the index window of the group, over the saved screen
void drawIndexList(int16_t top, int16_t cursorRow);  // its eight rows, the bar and the scroll marks
void drawTopicBox(const char* title);                // the topic window, over the saved screen
void drawTopicText(int16_t page, int32_t top);       // its six rows and the scroll marks
void drawLongPageLines(int16_t page, int32_t firstRow);  // the long viewer's 21 rows and its key hints
