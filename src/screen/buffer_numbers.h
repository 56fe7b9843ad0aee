// Every screen buffer number the program uses, with the module that owns it. A screen or dialog
// draws through a fixed number; a two-button dialog handed number n for the picture under it also
// draws through n + 1, so n + 1 is taken as well. Two modules share a number only where they can
// never hold it at the same time, and the line says why. Every number is below
// BUFFER_NUMBER_LIMIT.
#pragma once
#include <cstdint>

// 0: the main screen picture. app/program draws it at start-up, keeps it through the menu mode and
// clears it at shutdown; menu/title draws the title screen in it before that. While the menus are
// open, the menus, editors/model_type, editors/options and setup/setup_screens draw over it or
// into it.
constexpr int16_t MAIN_SCREEN_BUFFER = 0;

constexpr int16_t MENU_BUFFER = 1;         // menu/menus: the pull-down menus
constexpr int16_t MESSAGE_BOX_BUFFER = 5;  // screen/dialogs: the message boxes; menu/title: the About box
constexpr int16_t FIELD_BUFFER = 6;        // screen/field_editor: the field being edited
constexpr int16_t HOT_KEY_BUFFER = 7;      // screen/hot_keys: the picture kept while F3, F4 or F5 runs
constexpr int16_t CTRL_HELD_BUFFER = 9;    // screen/key_reader: the picture kept while Ctrl is held

// editors/channel_table and its cells. app/program redraws the table through 10 after the menus.
constexpr int16_t TABLE_BUFFER = 10;                 // the table's redraws
constexpr int16_t COPY_DIALOG_BUFFER = 11;           // the Data Copy box being drawn
constexpr int16_t COPY_BACK_BUFFER = 12;             // the table under the Data Copy box
constexpr int16_t TABLE_ERROR_BACK_BUFFER = 13;      // the table under a cell's error box
constexpr int16_t SIGNAL_PICKER_WINDOW_BUFFER = 18;  // editors/signal_cell: the SG/DSG picker being drawn
constexpr int16_t SIGNAL_PICKER_BACK_BUFFER = 19;    // editors/signal_cell: the screen under the picker

// editors/options repaints the Edit menu behind the Optional Feature dialog through 11 as well:
// that dialog runs from the menus and the Data Copy box from the channel table, and the main loop
// runs the two one after the other, never together.
constexpr int16_t EDIT_MENU_REPAINT_BUFFER = 11;

// editors/model_type.
constexpr int16_t MODEL_ENTRY_BUFFER = 20;     // the screen found when the dialog opened
constexpr int16_t MODEL_DIALOG_BUFFER = 21;    // the dialog being drawn
constexpr int16_t MODEL_SHOW_BUFFER = 22;      // the entry picture shown again
constexpr int16_t MODEL_QUESTION_BUFFER = 28;  // "All data will be initialized." (and 29)

// 30 and 31: editors/options and editors/test_frequencies, both Edit menu dialogs. Each takes 30
// when it opens and gives it back when it ends, and neither can be opened from inside the other.
constexpr int16_t OPTIONS_ENTRY_BUFFER = 30;          // the screen found when a dialog opened
constexpr int16_t OPTIONS_DIALOG_BUFFER = 31;         // the Key Assignment or Optional Feature box
constexpr int16_t TEST_FREQUENCY_ENTRY_BUFFER = 30;   // the screen found when the window opened
constexpr int16_t TEST_FREQUENCY_WINDOW_BUFFER = 31;  // the window, and the screen under a message

// files/file_commands. The Save command also runs from the F4 hot key on top of the other file
// commands' boxes and questions and on top of the test mode's dialogs, so its question has numbers
// of its own (88 below).
constexpr int16_t PATH_BACK_BUFFER = 40;              // the screen behind the drive-and-path box
constexpr int16_t PATH_DRAW_BUFFER = 41;              // the drive-and-path box being drawn
constexpr int16_t DIRECTORY_PICKER_BACK_BUFFER = 42;  // the screen behind the directory picker
constexpr int16_t DIRECTORY_PICKER_DRAW_BUFFER = 43;  // the directory picker being drawn
constexpr int16_t SAVE_AS_NAME_BACK_BUFFER = 44;      // the screen behind the Save As name box
constexpr int16_t SAVE_AS_NAME_DRAW_BUFFER = 45;      // the name box being drawn
constexpr int16_t FILE_QUESTION_BUFFER = 46;          // Ok/Cancel of New, Load, Save As, Delete (and 47)

// 40 to 43 and 46 to 48: radio/test_mode and radio/tuning, the Program menu's test mode. The File
// commands above run only from the File menu, never inside the test mode; the hot keys that do run
// inside it use none of these numbers (F3: 7, 71, 72; F4: 7, 88, 89; F5: 7, 90 to 93), and the help
// viewer that F1 opens there must keep clear of them too.
constexpr int16_t TEST_ENTRY_BUFFER = 40;       // the screen found when the test mode began
constexpr int16_t TEST_SCREEN_BUFFER = 41;      // the test channel box being drawn
constexpr int16_t TUNING_BACK_BUFFER = 42;      // the screen under the Tuning Mode menu
constexpr int16_t TUNING_MENU_BUFFER = 43;      // the menu and its Caution box being drawn
constexpr int16_t ADJUST_BACK_BUFFER = 46;      // the screen under the level box
constexpr int16_t ADJUST_BOX_BUFFER = 47;       // the level box being drawn, then the RX/TX marks
constexpr int16_t TEST_ERROR_BACK_BUFFER = 48;  // the screen under a connection dialog

// 50 to 55: radio/transfer (Read from radio, Write to radio), radio/memory_map (Clear EEPROM) and
// radio/test_mode, all Program menu commands that run to their end before the menu takes a key
// again. The test mode asks its connection questions through radio/transfer's (52 to 55).
constexpr int16_t TRANSFER_CONFIRM_BUFFER = 50;   // radio/transfer: the Ok/Cancel question (and 51)
constexpr int16_t TRANSFER_PROGRESS_BUFFER = 51;  // radio/transfer: the progress box
constexpr int16_t TRANSFER_RETRY_BUFFER = 52;     // radio/transfer: the Retry/Cancel dialogs (and 53)
constexpr int16_t LINK_REASON_KEEP_BUFFER = 54;   // radio/transfer: the picture without the reason line
constexpr int16_t LINK_REASON_DRAW_BUFFER = 55;   // radio/transfer: the reason line being drawn
constexpr int16_t EEPROM_WARNING_BUFFER = 50;     // radio/memory_map: the warning (and 51), then the hints
constexpr int16_t EEPROM_WORK_BUFFER = 52;        // radio/memory_map: the screen during the erase (and 53)
constexpr int16_t MEMORY_MAP_BUFFER = 57;         // radio/memory_map: the memory map
constexpr int16_t TEST_RETRY_BUFFER = 52;         // radio/test_mode, radio/tuning: Retry/Cancel (and 53)

// setup/setup_screens.
constexpr int16_t SETUP_BACK_BUFFER = 60;    // the screen behind a setup box
constexpr int16_t SETUP_DRAW_BUFFER = 61;    // a setup box being drawn
constexpr int16_t SETUP_MENU_BUFFER = 62;    // the Setup menu repainted in new colours
constexpr int16_t COLOR_EDITOR_BUFFER = 63;  // the colour editor being drawn

// setup/dos_shell.
constexpr int16_t SHELL_BUFFER = 70;          // the shell banner and its error box
constexpr int16_t EXIT_QUESTION_BUFFER = 71;  // "Return to Dos !" (and 72)

constexpr int16_t MODEL_WARNING_BUFFER = 80;  // radio/protocol: "Model type is wrong. Overwrite ?" (and 81)

constexpr int16_t SAVE_QUESTION_BUFFER = 88;  // files/file_commands: Ok/Cancel of Save (and 89)

// print_help/help_viewer. The help opens on top of any screen, the F3, F4 and F5 actions' dialogs
// included (F1 inside the help does nothing), so its numbers are its own.
constexpr int16_t HELP_NOTICE_BACK_BUFFER = 82;  // the screen under "Please wait for loading"
constexpr int16_t HELP_BACK_BUFFER = 83;         // the screen under the index and topic windows
constexpr int16_t HELP_BOX_BUFFER = 84;          // an index or topic window being drawn
constexpr int16_t HELP_LIST_BUFFER = 85;         // the entries or text lines being drawn
constexpr int16_t HELP_LONG_BACK_BUFFER = 86;    // the screen under the full-screen viewer
constexpr int16_t HELP_LONG_DRAW_BUFFER = 87;    // the full-screen viewer being drawn

// The print dialogs of print_help/printout (n for the screen behind them; n + 1 and n + 2 for the
// Ok/Cancel questions and the notices; n + 3 for the picture without the printer's reason while
// "Printer not ready." shows it): the F5 hot key of screen/hot_keys, File -> Print and the test
// mode's Print Tuning Data hand 90; the help viewer, which may run inside F5's dialogs, hands 94.
constexpr int16_t PRINT_BUFFER = 90;       // and 91, 92, 93
constexpr int16_t HELP_PRINT_BUFFER = 94;  // and 95, 96, 97
// print_help/printout: the Print Screen key's "Printer not ready." (and 75, and 76 for the picture
// without the printer's reason); it may come while any screen waits for a key, the dialogs of F3,
// F4, F5 and the help included, so its numbers are its own.
constexpr int16_t PRINT_SCREEN_BUFFER = 74;

constexpr int16_t BUFFER_NUMBER_LIMIT =
    100;  // every number above is below it (the clock keeps 0..99 current)
