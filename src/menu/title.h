// The title screen shown at start-up and the About box of the Help menu.
#pragma once

extern const char LONE_ALT_SUBSTITUTE_NOTE[];  // "F12 = Alt ...", shown where no lone Alt can be reported

void showTitleScreen();  // draw and show the title screen; does not wait
// Wait on the title screen for any key, as waitAnyKey does; the note on row 22 follows what the
// console learns meanwhile about lone modifiers (a terminal answers its keyboard query after the
// first frame, or never).
void waitOnTitleScreen();
void showAboutBox();  // the About box over the current screen; waits for any key
