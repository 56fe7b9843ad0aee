// The help topics: the values of helpTopic, the page of the help file that F1 opens, or
// HELP_INDEX for the index of the help group that screenMode names. The help file holds its pages
// in this order.
#pragma once
#include <cstdint>

enum HelpTopic : int16_t {
  HELP_GENERAL = 0,   // "General Help", a long document
  HELP_KEYBOARD = 1,  // "Keyboard Help", a long document
  HELP_ABOUT = 2,
  HELP_FILE_NEW = 3,
  HELP_FILE_LOAD = 4,
  HELP_FILE_SAVE = 5,
  HELP_FILE_SAVE_AS = 6,
  HELP_FILE_DELETE = 7,
  HELP_FILE_PRINT = 8,
  HELP_GO_TO_DOS = 9,
  HELP_EXIT = 10,
  HELP_MODEL_TYPE = 11,
  HELP_RADIO_BAND = 12,
  HELP_MONI_KEY = 13,
  HELP_TIME_OUT_TIMER = 14,  // the first of the five Optional Feature fields, 14..18
  HELP_SQUELCH_LEVEL = 15,
  HELP_BEEP_TONE = 16,
  HELP_BATTERY_SAVE = 17,
  HELP_WIDE_NARROW = 18,
  HELP_TEST_FREQUENCY = 19,
  HELP_FREQUENCY = 20,    // the channel table's Rx and Tx cells
  HELP_SIGNAL_CODE = 21,  // the Dec and Enc cells
  HELP_BUSY_LOCKOUT = 22,
  HELP_BEAT_SHIFT = 23,
  HELP_DATA_COPY = 24,
  HELP_DATA_DELETE = 25,
  HELP_INSERT_ROW = 26,
  HELP_READ_RADIO = 27,
  HELP_WRITE_RADIO = 28,
  HELP_TEST_CHANNEL = 29,     // the test mode's frequency channel field
  HELP_TEST_SIGNALLING = 30,  // the test mode's signalling tone field
  HELP_TUNE_FREQUENCY = 31,   // the first of the tuning items, 31..40
  HELP_TUNE_RF_POWER = 32,
  HELP_TUNE_BATTERY = 33,
  HELP_TUNE_SQUELCH_TIGHT = 34,
  HELP_TUNE_SQUELCH_OPEN = 35,
  HELP_TUNE_SG_DEVIATION_WIDE = 36,
  HELP_TUNE_DSG_DEVIATION_WIDE = 37,
  HELP_TUNE_SG_DEVIATION_NARROW = 38,
  HELP_TUNE_DSG_DEVIATION_NARROW = 39,
  HELP_PRINT_TUNING_DATA = 40,
  HELP_COMMUNICATION_PORT = 41,
  HELP_BLACK_COLOR = 42,
  HELP_DISPLAY_BACK_COLOR = 43,  // the first of the eight colour roles of the editor, 43..50
  HELP_INPUT_DATA_COLOR = 44,
  HELP_FEATURE_HIGHLIGHT_COLOR = 45,
  HELP_BORDER_INFO_COLOR = 46,
  HELP_WINDOWS_MENU_COLOR = 47,
  HELP_GENERAL_MESSAGE_COLOR = 48,
  HELP_WINDOWS_COLOR = 49,
  HELP_HELP_WINDOW_COLOR = 50,
  HELP_HELP_PATH = 51,
  HELP_TUNING_PRINT = 104,  // F5 in the test mode prints the tuning data; no page of its own
  HELP_INDEX = 1000,        // the index of the help group of screenMode
};
