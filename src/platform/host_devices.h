// The host devices that stand for the PC's ports: the serial devices of COM1 and COM2 and the
// target of LPT1 (a file appended to, or "|command"); and the serial device in use, whose open
// chooses the backend by the path's form (a tty, or for rfc2217://HOST:PORT and tcp://HOST:PORT a
// port on another machine, platform/net_serial.h), writes every byte and line change to an open
// trace (platform/serial_trace.h), and keeps the exit frame that a fatal signal sends to it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/serial_device.h"

extern std::string comDevicePath[2];             // defaults /dev/ttyS0 and /dev/ttyS1
extern std::string printerTarget;                // default ZEP71R.PRN in the current directory
bool hostDeviceExists(const std::string& path);  // the device (or file) is there; a network port is

extern SerialDeviceOps serialDeviceOps;  // the host device unless a test installs another
void useHostSerialDevice();              // serialDeviceOps := the host device (a tty or a network port)
// For a fatal signal's release step (platform/fatal_signal.h): bytes straight to the open host
// device, bypassing the trace and the queue of a network port; async-signal-safe, never waits.
// The bytes taken (fewer when the line takes no more now), or -1 when no host device is open.
int16_t serialDeviceWriteFromSignal(const uint8_t* bytes, int16_t count);

// The exit frame: bytes the fatal-signal path writes straight to the open host device before the
// program ends (the radio's release step of platform/fatal_signal.h). A radio operation that may
// leave the radio transmitting arms the frame that stops it, and disarms it once the radio has
// stopped; count 0 disarms.
constexpr int16_t SERIAL_EXIT_FRAME_SIZE = 16;  // bytes an exit frame holds at most
void serialDeviceArmExitFrame(const uint8_t* bytes, int16_t count);
int16_t serialDeviceExitFrame(uint8_t* out);  // the armed bytes into out (SERIAL_EXIT_FRAME_SIZE); count
// Async-signal-safe: the armed frame to the open host device, once, and a short wait for it to leave
// a tty's driver; nothing when no frame is armed or no device is open.
void serialDeviceWriteExitFrame();
