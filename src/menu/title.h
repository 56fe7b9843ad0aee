// The title screen shown at start-up and the About box of the Help menu.
#pragma once

extern const char* const MAKER_NOTICE[2];  // the maker's two-line notice

void showTitleScreen();  // draw and show the title screen; does not wait
void showAboutBox();     // the About box over the current screen; waits for any key
