// The host serial device behind COM1 and COM2: a tty (a USB adapter, a built-in port, a
// pseudo-terminal) opened exclusively and set to the radio's line, 9600 baud, 8 data bits, no
// parity, 2 stop bits, raw; or, for a path of the form rfc2217://HOST:PORT or tcp://HOST:PORT, a
// serial port on another machine (platform/net_serial.h). The link reaches the device only
// through the operations table, so a test can put another line (an emulated radio in process, a
// scripted peer) behind the same driver. Every host failure leaves "device: reason" in
// serialDeviceError for the user to see. While a trace is open (platform/serial_trace.h) the
// host device writes every byte and line change to it.
#pragma once
#include <cstdint>

// Results of the open operation.
enum SerialOpenResult : int16_t {
  SERIAL_OPEN_OK = 0,          // open and set
  SERIAL_NO_DEVICE = 1,        // no such device (unplugged, wrong path)
  SERIAL_NOT_PERMITTED = 2,    // the user may not open it (usually not in the device's group)
  SERIAL_BUSY = 3,             // another program holds it
  SERIAL_NOT_A_TTY = 4,        // the path is no serial device
  SERIAL_SETTINGS_FAILED = 5,  // the line settings were refused or did not stick
  SERIAL_OPEN_FAILED = 6,      // any other failure
  SERIAL_OWN_TERMINAL = 7,     // the program's own terminal (its screen and keyboard), not a line
};

constexpr int16_t SERIAL_GONE = -1;        // read/write result: the device went away (cable, adapter)
constexpr uint8_t SERIAL_LINE_DTR = 0x01;  // the DTR control line
constexpr uint8_t SERIAL_LINE_RTS = 0x02;  // the RTS control line
constexpr int SERIAL_ERROR_SIZE = 256;     // bytes of serialDeviceError
// The radio's line as the error texts and the trace name it.
constexpr char SERIAL_RADIO_LINE_TEXT[] = "9600 baud, 8 data bits, no parity, 2 stop bits";

// The operations of one serial line. Nothing here waits: the link waits in platformIdle.
struct SerialDeviceOps {
  int16_t (*open)(const char* path);              // open and set the line; a SerialOpenResult
  int16_t (*read)(uint8_t* buffer, int16_t max);  // bytes that have arrived (0 none), or SERIAL_GONE
  // Bytes handed to the line in one go: how many it took from the front (0 none now), or SERIAL_GONE.
  int16_t (*write)(const uint8_t* bytes, int16_t count);
  int16_t (*setLines)(uint8_t raise, uint8_t lower);  // DTR/RTS on and off: 0, or -1 refused
  void (*close)();                                    // original settings back, device released
  bool (*isOpen)();                                   // open (and not yet closed)
  int (*watchFd)();                                   // readable when bytes arrive; -1 none
  uint64_t (*nextInputMillis)();                      // clock time when the next byte is due; 0 unknown
};

extern SerialDeviceOps serialDeviceOps;            // the host device unless a test installs another
extern char serialDeviceError[SERIAL_ERROR_SIZE];  // last host failure, "path: reason"; "" none

void useHostSerialDevice();     // serialDeviceOps := the host device (a tty or a network port)
void clearSerialDeviceError();  // forget the last failure (a new attempt begins)
void setSerialDeviceError(const char* path, const char* reason);  // record "path: reason"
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
