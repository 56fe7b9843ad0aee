#include "menu/menus.h"

#include "screen/keyboard.h"
#include "screen/text_screen.h"

MenuCommand menuCommands[MENU_COMMAND_COUNT] = {};
const char* const MENU_BAR_TEXT = "  File  Model  Edit  Program  Setup                                   F1=Help";
int16_t menuIndex = 0;

void drawMenuBar(int16_t buffer) {
  setAttrRun(buffer, 0, 0, roleAttr[BORDER_INFO], 80);
  putTextWidth(buffer, 0, 0, 80, MENU_BAR_TEXT);
}

// Until the pull-down menus exist the menu mode only waits for Esc or Alt to leave it again.
void runMenus() {
  for (;;) {
    getKey();
    if (lastKey == KEY_ESC || lastKey == KEY_ALT) return;
  }
}
