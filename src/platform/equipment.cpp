// The BIOS equipment word: the display adapter, the serial ports and the diskette drives it reports.
#include "platform/equipment.h"

static uint16_t equipmentWord = 0x0220;  // colour adapter, two serial ports... set at start-up

uint16_t biosEquipmentWord() {
  return equipmentWord;
}

bool biosMonochromeAdapter() {
  return (equipmentWord & 0x0030) == 0x0030;
}

void setEquipment(bool monochrome, int serialPorts, int disketteDrives) {
  uint16_t word = monochrome ? 0x0030 : 0x0020;  // 80x25 monochrome or 80x25 colour
  if (disketteDrives > 0) {
    word |= 0x0001;
    word |= static_cast<uint16_t>(((disketteDrives - 1) & 3) << 6);
  }
  word |= static_cast<uint16_t>((serialPorts & 7) << 9);
  equipmentWord = word;
}
