// The menu bar, the six pull-down menus with their items and keys, and the dispatch of the chosen
// command through the menu table.
#include "menu/menus.h"

#include <cstdio>

#include "core/program_state.h"
#include "screen/buffer_numbers.h"
#include "screen/help_topics.h"
#include "screen/hot_keys.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/text_screen.h"

MenuCommand menuCommands[MENU_COMMAND_COUNT] = {};
const char* const MENU_BAR_TEXT =
    "  File  Model  Edit  Program  Setup                                   F1=Help";
MenuState menuState = {0, 0, 0, 0, 0, 0, 0, 3};

static const char* const MENU_HINTS = "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main";

// How an item runs its command.
enum MenuItemKind : uint8_t {
  ITEM_COMMAND,  // menuCommands[command]
  ITEM_GUARDED,  // the same, only when no hot-key action runs, with activeHotKey = guard around it
  ITEM_LEAVE,    // the same, then the menus close (lastKey = Esc)
  ITEM_HELP      // the help viewer at the item's topic, as the F1 hot key opens it (no command)
};

// One item of a pull-down menu.
struct MenuItem {
  const char* text;       // the item text between the frame sides
  int16_t row;            // screen row of the item
  int16_t hotColumn;      // column of the hot letter
  uint8_t hotLetter;      // the hot letter, as lastChar gives it
  ScreenMode mode;        // screenMode while the item is selected
  HelpTopic topic;        // helpTopic while the item is selected
  MenuItemKind kind;      // how the item runs
  MenuCommandId command;  // the command it runs
  uint8_t guard;          // activeHotKey of a guarded item
};

// The layout of one pull-down menu.
struct MenuLayout {
  const char* title;    // the title text of the framed title box on row 0
  int16_t titleColumn;  // left column of the title box
  int16_t left;         // left column of the menu
  int16_t width;        // width of the menu
  uint8_t edgeLeft;     // first character of row 1
  uint8_t edgeRight;    // last character of row 1
  int16_t joinColumn;   // column of the join with the title box on row 1
  const MenuItem* items;
};

static const MenuItem FILE_ITEMS[] = {
    {"New", 2, 2, 'N', MODE_GENERAL, HELP_FILE_NEW, ITEM_COMMAND, CMD_FILE_NEW, HOT_KEY_NONE},
    {"Load", 3, 2, 'L', MODE_GENERAL, HELP_FILE_LOAD, ITEM_COMMAND, CMD_FILE_LOAD, HOT_KEY_NONE},
    {"Save(=F4)", 4, 2, 'S', MODE_GENERAL, HELP_FILE_SAVE, ITEM_GUARDED, CMD_FILE_SAVE, HOT_KEY_SAVE},
    {"save As", 5, 7, 'A', MODE_GENERAL, HELP_FILE_SAVE_AS, ITEM_COMMAND, CMD_FILE_SAVE_AS, HOT_KEY_NONE},
    {"Delete", 6, 2, 'D', MODE_GENERAL, HELP_FILE_DELETE, ITEM_COMMAND, CMD_FILE_DELETE, HOT_KEY_NONE},
    {"Print(=F5)", 8, 2, 'P', MODE_GENERAL, HELP_FILE_PRINT, ITEM_GUARDED, CMD_FILE_PRINT, HOT_KEY_PRINT},
    {"Go to dos", 10, 2, 'G', MODE_GENERAL, HELP_GO_TO_DOS, ITEM_LEAVE, CMD_GO_TO_DOS, HOT_KEY_NONE},
    {"eXit (=F3)", 11, 3, 'X', MODE_GENERAL, HELP_EXIT, ITEM_COMMAND, CMD_EXIT, HOT_KEY_NONE},
};
static const MenuItem MODEL_ITEMS[] = {
    {"Model Type Setup", 2, 0, 0, MODE_MODEL_MENU, HELP_INDEX, ITEM_COMMAND, CMD_MODEL_TYPE, HOT_KEY_NONE},
};
static const MenuItem EDIT_ITEMS[] = {
    {"Key assignment", 2, 15, 'K', MODE_KEY_ASSIGNMENT, HELP_INDEX, ITEM_COMMAND, CMD_KEY_ASSIGNMENT,
     HOT_KEY_NONE},
    {"Optional feature", 3, 15, 'O', MODE_OPTIONAL_FEATURE, HELP_INDEX, ITEM_COMMAND, CMD_OPTIONAL_FEATURE,
     HOT_KEY_NONE},
    {"Test frequency", 4, 15, 'T', MODE_EDIT_MENU, HELP_TEST_FREQUENCY, ITEM_COMMAND, CMD_TEST_FREQUENCY,
     HOT_KEY_NONE},
};
static const MenuItem PROGRAM_ITEMS[] = {
    {"Read from radio", 2, 21, 'R', MODE_PROGRAM_MENU, HELP_READ_RADIO, ITEM_COMMAND, CMD_READ_RADIO,
     HOT_KEY_NONE},
    {"Write to radio", 3, 21, 'W', MODE_PROGRAM_MENU, HELP_WRITE_RADIO, ITEM_COMMAND, CMD_WRITE_RADIO,
     HOT_KEY_NONE},
    {"Test mode", 4, 21, 'T', MODE_TEST_MODE, HELP_INDEX, ITEM_COMMAND, CMD_TEST_MODE, HOT_KEY_NONE},
    {"Memory map", 5, 21, 'M', MODE_PROGRAM_MENU, HELP_INDEX, ITEM_COMMAND, CMD_MEMORY_MAP, HOT_KEY_NONE},
    {"Clear EEPROM", 6, 21, 'C', MODE_PROGRAM_MENU, HELP_INDEX, ITEM_COMMAND, CMD_CLEAR_EEPROM, HOT_KEY_NONE},
};
static const MenuItem SETUP_ITEMS[] = {
    {"Communication port", 2, 30, 'C', MODE_SETUP_MENU, HELP_COMMUNICATION_PORT, ITEM_COMMAND, CMD_COM_PORT,
     HOT_KEY_NONE},
    {"Display color", 3, 30, 'D', MODE_DISPLAY_COLOR, HELP_INDEX, ITEM_COMMAND, CMD_DISPLAY_COLOR,
     HOT_KEY_NONE},
    {"Help path", 4, 30, 'H', MODE_SETUP_MENU, HELP_HELP_PATH, ITEM_COMMAND, CMD_HELP_PATH, HOT_KEY_NONE},
};
static const MenuItem HELP_ITEMS[] = {
    {"General help", 2, 64, 'G', MODE_HELP_MENU, HELP_GENERAL, ITEM_HELP, CMD_ABOUT, HOT_KEY_NONE},
    {"Keyboard help", 3, 64, 'K', MODE_HELP_MENU, HELP_KEYBOARD, ITEM_HELP, CMD_ABOUT, HOT_KEY_NONE},
    {"About ZEP-71R", 4, 64, 'A', MODE_HELP_MENU, HELP_ABOUT, ITEM_LEAVE, CMD_ABOUT, HOT_KEY_NONE},
};

static const MenuLayout FILE_MENU = {"File", 0, 0, 14, 0xC3, 0xBF, 7, FILE_ITEMS};
static const MenuLayout MODEL_MENU = {"Model", 6, 6, 20, 0xC3, 0xBF, 14, MODEL_ITEMS};
static const MenuLayout EDIT_MENU = {"Edit", 13, 13, 20, 0xC3, 0xBF, 20, EDIT_ITEMS};
static const MenuLayout PROGRAM_MENU = {"Program", 19, 19, 27, 0xC3, 0xBF, 29, PROGRAM_ITEMS};
static const MenuLayout SETUP_MENU = {"Setup", 28, 28, 22, 0xC3, 0xBF, 36, SETUP_ITEMS};
static const MenuLayout HELP_MENU = {"F1=Help", 68, 62, 17, 0xDA, 0xB4, 68, HELP_ITEMS};

static const int16_t MENU_COUNT = 6;  // File, Model, Edit, Program, Setup, Help
static const int16_t FILE_COUNT = 8;
static const int16_t EDIT_COUNT = 3;
static const int16_t SETUP_COUNT = 3;
static const int16_t HELP_COUNT = 3;

// The Program menu shows Memory map and Clear EEPROM only when the program was started for service.
static int16_t programItemCount() {
  return memoryMapEnabled ? 5 : 3;
}

void drawMenuBar(int16_t buffer) {
  setAttrRun(buffer, 0, 0, roleAttr[BORDER_INFO], 80);
  putTextWidth(buffer, 0, 0, 80, MENU_BAR_TEXT);
}

// Draws a menu with `count` items and `item` selected over the main screen picture, and shows it.
static void drawMenu(const MenuLayout& m, int16_t count, int16_t buffer, int16_t item) {
  const uint8_t a = roleAttr[WINDOWS_MENU];
  char line[84];
  saveScreen(buffer);
  copyScreen(buffer, MAIN_SCREEN_BUFFER);

  std::snprintf(line, sizeof line, "\xB3 %s \xB3", m.title);
  putTextAttr(buffer, m.titleColumn, 0, a, line);
  for (int16_t i = 0; i < m.width; ++i) line[i] = '\xC4';
  line[0] = static_cast<char>(m.edgeLeft);
  line[m.width - 1] = static_cast<char>(m.edgeRight);
  line[m.joinColumn - m.left] = '\xC1';
  line[m.width] = '\0';
  putTextAttr(buffer, m.left, 1, a, line);

  for (int16_t i = 0; i < count; ++i) {
    const MenuItem& it = m.items[i];
    // A gap between two items' rows holds a separator line.
    if (i > 0 && it.row > m.items[i - 1].row + 1)
      putFrameLineAttr(buffer, m.left, static_cast<int16_t>(it.row - 1), a, m.width, SINGLE_DIVIDER);
    std::snprintf(line, sizeof line, "\xB3 %-*s\xB3", m.width - 3, it.text);
    putTextAttr(buffer, m.left, it.row, a, line);
  }
  for (int16_t i = 0; i < count; ++i) {
    const MenuItem& it = m.items[i];
    if (it.hotLetter != 0) putHotLetter(buffer, it.hotColumn, it.row, a, it.hotLetter);
  }
  const int16_t bottom = static_cast<int16_t>(m.items[count - 1].row + 1);
  putFrameLineAttr(buffer, m.left, bottom, a, m.width, SINGLE_BOTTOM);
  if (item >= 0 && item < count)
    setAttrRun(buffer, static_cast<int16_t>(m.left + 2), m.items[item].row, roleAttr[FEATURE_HIGHLIGHT],
               static_cast<int16_t>(m.width - 4));
  drawShadow(buffer, m.left, 1, m.width, bottom);
  showKeyHints(buffer, MENU_HINTS, "");
  restoreScreen(buffer);
}

void drawFileMenu(int16_t buffer, int16_t item) {
  drawMenu(FILE_MENU, FILE_COUNT, buffer, item);
}
void drawModelMenu(int16_t buffer, int16_t item) {
  drawMenu(MODEL_MENU, 1, buffer, item);
}
void drawEditMenu(int16_t buffer, int16_t item) {
  drawMenu(EDIT_MENU, EDIT_COUNT, buffer, item);
}
void drawProgramMenu(int16_t buffer, int16_t item) {
  drawMenu(PROGRAM_MENU, programItemCount(), buffer, item);
}
void drawSetupMenu(int16_t buffer, int16_t item) {
  drawMenu(SETUP_MENU, SETUP_COUNT, buffer, item);
}
void drawHelpMenu(int16_t buffer, int16_t item) {
  drawMenu(HELP_MENU, HELP_COUNT, buffer, item);
}

// Runs the dispatch entry of a command; false when the entry is empty.
static bool runCommand(MenuCommandId id) {
  if (menuCommands[id] == nullptr) return false;
  menuCommands[id]();
  return true;
}

static void runItem(const MenuItem& it) {
  switch (it.kind) {
    case ITEM_COMMAND:
      runCommand(it.command);
      break;
    case ITEM_GUARDED:
      // Like its hot key: not while another hot-key action runs.
      runAsHotKey(it.guard, menuCommands[it.command]);
      break;
    case ITEM_LEAVE:
      if (runCommand(it.command)) lastKey = KEY_ESC;
      break;
    case ITEM_HELP:
      helpTopic = it.topic;
      lastKey = KEY_F1;
      handleHotKeys();
      break;
  }
}

// The screen mode and help topic of a menu item.
static void selectItem(const MenuLayout& m, int16_t item) {
  screenMode = m.items[item].mode;
  helpTopic = m.items[item].topic;
}

// The loop of one pull-down menu, drawn by its drawing routine; *selected is the remembered item.
static void runMenu(const MenuLayout& m, int16_t count, int16_t* selected,
                    void (*draw)(int16_t buffer, int16_t item)) {
  if (*selected < 0 || *selected >= count) *selected = 0;
  for (;;) {
    const MenuItem* items = m.items;
    selectItem(m, *selected);
    draw(MENU_BUFFER, *selected);
    getKey();
    for (int16_t i = 0; i < count; ++i) {
      if (items[i].hotLetter != 0 && lastChar == items[i].hotLetter) {
        *selected = i;
        lastKey = KEY_ENTER;
        break;
      }
    }
    switch (lastKey) {
      case KEY_UP:
        *selected = static_cast<int16_t>((*selected + count - 1) % count);
        break;
      case KEY_DOWN:
        *selected = static_cast<int16_t>((*selected + 1) % count);
        break;
      case KEY_ENTER:
        // A hot letter may have chosen another item than the one the menu was drawn with.
        selectItem(m, *selected);
        draw(MENU_BUFFER, *selected);
        runItem(items[*selected]);
        if (lastKey == KEY_ESC) return;
        break;
      case KEY_ESC:
      case KEY_ALT:
      case KEY_LEFT:
      case KEY_RIGHT:
        return;
      default:
        break;
    }
  }
}

void fileMenu() {
  runMenu(FILE_MENU, FILE_COUNT, &menuState.fileMenuItem, drawFileMenu);
}
void modelMenu() {
  runMenu(MODEL_MENU, 1, &menuState.modelMenuItem, drawModelMenu);
}
void editMenu() {
  runMenu(EDIT_MENU, EDIT_COUNT, &menuState.editMenuItem, drawEditMenu);
}
void programMenu() {
  menuState.programMenuItemCount = programItemCount();
  runMenu(PROGRAM_MENU, menuState.programMenuItemCount, &menuState.programMenuItem, drawProgramMenu);
}
void setupMenu() {
  runMenu(SETUP_MENU, SETUP_COUNT, &menuState.setupMenuItem, drawSetupMenu);
}
void helpMenu() {
  runMenu(HELP_MENU, HELP_COUNT, &menuState.helpMenuItem, drawHelpMenu);
}

void runMenus() {
  static void (*const handlers[MENU_COUNT])() = {fileMenu,    modelMenu, editMenu,
                                                 programMenu, setupMenu, helpMenu};
  for (;;) {
    handlers[menuState.menuIndex]();
    if (lastKey == KEY_ESC || lastKey == KEY_ALT) return;
    if (lastKey == KEY_LEFT)
      menuState.menuIndex = static_cast<int16_t>((menuState.menuIndex + MENU_COUNT - 1) % MENU_COUNT);
    if (lastKey == KEY_RIGHT)
      menuState.menuIndex = static_cast<int16_t>((menuState.menuIndex + 1) % MENU_COUNT);
  }
}
