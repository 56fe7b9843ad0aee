// The Program menu's radio commands in the dispatch table, each on the one link the menu commands
// share: a command opens it on the port chosen in Setup and closes it before it returns.
#include "radio/radio_commands.h"

#include "menu/menus.h"
#include "radio/memory_map.h"
#include "radio/radio_link.h"
#include "radio/test_mode.h"
#include "radio/transfer.h"

static RadioLink menuLink;

static void readFromRadio() {
  readWriteCommand(menuLink, TRANSFER_READ);
}
static void writeToRadio() {
  readWriteCommand(menuLink, TRANSFER_WRITE);
}
static void runTestMode() {
  testModeCommand(menuLink);
}
static void clearEeprom() {
  clearEepromCommand(menuLink);
}

void registerRadioCommands() {
  menuCommands[CMD_READ_RADIO] = readFromRadio;
  menuCommands[CMD_WRITE_RADIO] = writeToRadio;
  menuCommands[CMD_TEST_MODE] = runTestMode;
  menuCommands[CMD_MEMORY_MAP] = memoryMapCommand;
  menuCommands[CMD_CLEAR_EEPROM] = clearEeprom;
}
