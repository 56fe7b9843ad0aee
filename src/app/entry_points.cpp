// Start-up's wiring: each subsystem's commands put into the menu table and the hot keys' actions,
// through which the lower layers reach them.
#include "app/entry_points.h"

#include "core/settings.h"
#include "editors/editor_commands.h"
#include "files/file_commands.h"
#include "menu/menus.h"
#include "menu/title.h"
#include "platform/console.h"
#include "print_help/print_help_commands.h"
#include "radio/radio_commands.h"
#include "screen/hot_keys.h"
#include "setup/dos_shell.h"
#include "setup/setup_screens.h"

void wireEntryPoints() {
  hotKeyActions.confirmExit = confirmExit;
  consoleDocumentName = dataFileName;  // the window's title names it
  registerMenuCommands();
}

void registerMenuCommands() {
  menuCommands[CMD_GO_TO_DOS] = shellToDos;
  menuCommands[CMD_EXIT] = confirmExitCommand;
  registerTitleCommands();
  registerMenuEditorCommands();
  registerRadioCommands();
  registerFileCommands();
  registerSetupCommands();
  registerPrintHelpCommands();
}
