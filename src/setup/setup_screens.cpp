#include "setup/setup_screens.h"

#include "platform/equipment.h"

bool hasSecondSerialPort() { return ((biosEquipmentWord() >> 9) & 7) >= 2; }
