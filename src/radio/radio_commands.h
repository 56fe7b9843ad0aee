// The radio link's entries in the menu dispatch table, and the one link the menu commands share.
#pragma once

void registerRadioCommands();  // fill CMD_READ_RADIO, CMD_WRITE_RADIO, CMD_TEST_MODE, CMD_MEMORY_MAP,
                               // CMD_CLEAR_EEPROM
