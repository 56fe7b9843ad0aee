// The BIOS equipment word (interrupt 11h): display adapter, serial ports, diskette drives.
#pragma once
#include <cstdint>

uint16_t biosEquipmentWord();  // bits 4-5 = 11b monochrome; bits 6-7 drives - 1; bits 9-11 serial ports
bool biosMonochromeAdapter();  // the word's display bits (4-5) say 80x25 monochrome (--mono)
void setEquipment(bool monochrome, int serialPorts, int disketteDrives);  // start-up and tests
