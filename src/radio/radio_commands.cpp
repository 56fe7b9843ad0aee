/*
 * Puts the radio operations into the shared menuCommands table; the two wrappers exist because a
 * table entry takes no argument and readWriteCommand needs the transfer direction.
 */
#include "radio/radio_commands.h"

#include "menu/menus.h"
#include "radio/memory_map.h"
#include "radio/test_mode.h"
#include "radio/transfer.h"

static void readFromRadio() {
  readWriteCommand(TRANSFER_READ);
}
static void writeToRadio() {
  readWriteCommand(TRANSFER_WRITE);
}

void registerRadioCommands() {
  menuCommands[CMD_READ_RADIO] = readFromRadio;
  menuCommands[CMD_WRITE_RADIO] = writeToRadio;
  menuCommands[CMD_TEST_MODE] = testModeCommand;
  menuCommands[CMD_MEMORY_MAP] = memoryMapCommand;
  menuCommands[CMD_CLEAR_EEPROM] = clearEepromCommand;
}
