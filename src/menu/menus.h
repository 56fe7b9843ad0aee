// The menu bar on row 0, the six pull-down menus and the dispatch of every menu command.
#pragma once
#include <cstdint>

// The commands the menus run; start-up fills the table, an empty entry does nothing.
enum MenuCommandId : int16_t {
  CMD_FILE_NEW,
  CMD_FILE_LOAD,
  CMD_FILE_SAVE,
  CMD_FILE_SAVE_AS,
  CMD_FILE_DELETE,
  CMD_FILE_PRINT,
  CMD_GO_TO_DOS,
  CMD_EXIT,
  CMD_MODEL_TYPE,
  CMD_KEY_ASSIGNMENT,
  CMD_OPTIONAL_FEATURE,
  CMD_TEST_FREQUENCY,
  CMD_READ_RADIO,
  CMD_WRITE_RADIO,
  CMD_TEST_MODE,
  CMD_MEMORY_MAP,
  CMD_CLEAR_EEPROM,
  CMD_COM_PORT,
  CMD_DISPLAY_COLOR,
  CMD_HELP_PATH,
  CMD_ABOUT,
  MENU_COMMAND_COUNT
};

using MenuCommand = void (*)();
extern MenuCommand menuCommands[MENU_COMMAND_COUNT];

extern const char* const MENU_BAR_TEXT;  // "  File  Model  Edit  Program  Setup ... F1=Help"

// Where the menus stand: the menu used last and the item each menu had selected when it was last
// left, kept for the whole run, so the menu mode reopens them as they were.
struct MenuState {
  int16_t menuIndex;             // 0 File .. 5 Help, the menu used last
  int16_t fileMenuItem;          // 0 New .. 7 eXit
  int16_t modelMenuItem;         // the Model menu's single item
  int16_t editMenuItem;          // 0 Key assignment .. 2 Test frequency
  int16_t programMenuItem;       // 0 Read from radio .. programMenuItemCount - 1
  int16_t setupMenuItem;         // 0 Communication port .. 2 Help path
  int16_t helpMenuItem;          // 0 General help .. 2 About
  int16_t programMenuItemCount;  // 5 with the service items, else 3; set when the menu opens
};

extern MenuState menuState;

void drawMenuBar(int16_t buffer);  // the menu bar text on row 0 in BORDER_INFO (into an open buffer)
void runMenus();                   // the menu mode of the main loop

// The menu handlers: each returns when its menu is to close, with the reason in lastKey.
void fileMenu();
void modelMenu();
void editMenu();
void programMenu();
void setupMenu();
void helpMenu();

// The menu pictures: buffer := main screen picture (buffer 0) with the menu and the selected item
// drawn over it, then shown (the buffer is released).
void drawFileMenu(int16_t buffer, int16_t item);
void drawModelMenu(int16_t buffer, int16_t item);
void drawEditMenu(int16_t buffer, int16_t item);
void drawProgramMenu(int16_t buffer, int16_t item);
void drawSetupMenu(int16_t buffer, int16_t item);
void drawHelpMenu(int16_t buffer, int16_t item);
