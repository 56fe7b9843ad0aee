// A serial device and the host tty as one: the operations of a serial line, which every backend
// offers (the tty here, a port on another machine in platform/net_serial.h) and the link reaches
// through the table of the device in use (serialDeviceOps of platform/host_devices.h), so a test
// can put another line (an emulated radio in process, a scripted peer) behind the same driver;
// the host's reason for a failure, "device: reason" in serialDeviceError for the user to see; and
// the tty (a USB adapter, a built-in port, a pseudo-terminal) opened exclusively and set to the
// radio's line, 9600 baud, 8 data bits, no parity, 2 stop bits, raw.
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
  // Until the bytes handed over have left the device (a tty's tcdrain); a signal ends the wait.
  void (*drain)();
  // The bytes arrive as the line brings them, one byte time apart (a tty), so the receive loop may
  // plan its waits from the clock; false where a network hands them on in bunches and late.
  bool (*linePaced)();
};

extern char serialDeviceError[SERIAL_ERROR_SIZE];  // last host failure, "path: reason"; "" none
void clearSerialDeviceError();                     // forget the last failure (a new attempt begins)
void setSerialDeviceError(const char* path, const char* reason);  // record "path: reason"
// The last failure without "device: " in front (for a message that names the device already):
// the text after it, else the whole of serialDeviceError.
const char* serialDeviceErrorWithout(const char* device);

extern const SerialDeviceOps ttySerialDevice;  // the operations of a host tty
// What the open of the last tty made of its serial flags: low latency (ASYNC_LOW_LATENCY, which a
// USB adapter's driver turns into a short latency timer) taken, already on, or the port's refusal,
// which leaves the port as it is. "" before the first open. For the trace.
extern char ttySerialLatencyNote[SERIAL_ERROR_SIZE];
// How the tty's serial flags are read and set (TIOCGSERIAL, TIOCSSERIAL): 0, or -1 with errno. A
// test puts a driver of its own here. Both are called from a fatal signal's handler too.
struct serial_struct;
struct TtySerialFlagsOps {
  int (*get)(int fd, serial_struct* flags);
  int (*set)(int fd, const serial_struct* flags);
};
extern TtySerialFlagsOps ttySerialFlagsOps;
// For a fatal signal's release step: bytes straight to the open tty, without waiting; the bytes
// taken (fewer when the line takes no more now), or -1 when no tty is open. Async-signal-safe.
int16_t ttySerialWriteFromSignal(const uint8_t* bytes, int16_t count);
bool ttySerialOutputPending();  // bytes written to the open tty still wait in its driver; async-signal-safe
