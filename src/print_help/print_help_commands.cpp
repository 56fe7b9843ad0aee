// File -> Print in the menu table, and the F1 and F5 hot keys' actions.
#include "print_help/print_help_commands.h"

#include "menu/menus.h"
#include "print_help/help_viewer.h"
#include "print_help/printout.h"
#include "screen/buffer_numbers.h"
#include "screen/hot_keys.h"

// File -> Print(=F5): the edit data, as F5 prints them.
static void printEditDataCommand() {
  printDocument(PRINT_BUFFER, PRINT_KIND_EDIT_DATA, 0);
}

// F5 (edit data, or the tuning data in the test mode) and the test mode's Print Tuning Data.
static void printFromHotKey(int16_t buffer, PrintKind kind) {
  printDocument(buffer, kind, 0);
}

void registerPrintHelpCommands() {
  menuCommands[CMD_FILE_PRINT] = printEditDataCommand;
  hotKeyActions.showHelp = openHelp;
  hotKeyActions.printData = printFromHotKey;
  hotKeyActions.printScreen = printScreenCommand;
}
