// The host devices that stand for the PC's ports: the serial devices of COM1 and COM2 and the
// target of LPT1 (a file appended to, or "|command").
#pragma once
#include <string>

extern std::string comDevicePath[2];             // defaults /dev/ttyS0 and /dev/ttyS1
extern std::string printerTarget;                // default ZEP71R.PRN in the current directory
bool hostDeviceExists(const std::string& path);  // the device (or file) is there; a network port is
