// The title screen shown at start-up and the About box of the Help menu.
#pragma once

extern const char* const MAKER_NOTICE[2];      // the maker's two-line notice
extern const char LONE_ALT_SUBSTITUTE_NOTE[];  // "F12 = Alt ...", shown where no lone Alt can be reported

void showTitleScreen();  // draw and show the title screen; does not wait
void showAboutBox();     // the About box over the current screen; waits for any key
