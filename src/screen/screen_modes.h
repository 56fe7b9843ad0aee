// The screen modes: the values of screenMode, the id of the screen being shown. The key reader's
// F5 and the field editor look at it, and F1 opens the help group of the same number, so a mode
// is also a help group: a sub-group's number is its parent's number x 10 + its entry.
#pragma once
#include <cstdint>

enum ScreenMode : int16_t {
  MODE_GENERAL_INDEX = 1,       // help group 1, the general index; no screen sets it
  MODE_GENERAL = 10,            // the main screen, the File menu and the hot keys' boxes (help: File)
  MODE_MODEL_MENU = 11,         // the Model menu and the Model Type Setup dialog
  MODE_EDIT_MENU = 12,          // the Edit menu's Test Frequency window
  MODE_PROGRAM_MENU = 13,       // the Program menu's radio commands
  MODE_SETUP_MENU = 14,         // the Setup menu's communication port and help path
  MODE_HELP_MENU = 15,          // the F1=Help menu
  MODE_KEY_ASSIGNMENT = 120,    // the Edit menu's Key assignment item and its dialog
  MODE_OPTIONAL_FEATURE = 121,  // the Optional Feature dialog
  MODE_CHANNEL_TABLE = 123,     // the channel table (help: Channel Information)
  MODE_TEST_MODE = 132,         // the test mode
  MODE_DISPLAY_COLOR = 141,     // the display mode box with Black & White selected
  MODE_COLOR_EDITOR = 1410,     // the display mode box with Color selected, and the colour editor
};
