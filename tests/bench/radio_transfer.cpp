// Measures Read from radio and Write to radio against the emulated radio paced at 9600 baud and
// reports each as a ratio to the time its bytes need on the wire (11 bits a byte): the
// identification (11 bytes) and 128 block reads of 18 bytes, or 123 block writes of 13 bytes.
// Target: at most 1.10 for both, on the in-process line where both directions take their wire
// time. The clock runs from the first byte of the identification to the last byte of the last
// frame; the whole command (question answered to the "Done" box, with the port's opening ticks
// and the beep) is shown beside it.
//
// A second pair of figures runs the same commands through the host driver on a pseudo-terminal
// with the radio served by a child process; there only the radio's replies are paced (the
// program's bytes pass at once), so those ratios are lower than a real cable would give.
//
// Usage: bench_radio_transfer
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "core/radio_image.h"
#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "radio/transfer.h"
#include "sim/demo_radio.h"
#include "sim/emulated_radio.h"
#include "sim/sim_server.h"
#include "sim_serial.h"

static constexpr double BYTE_SECONDS = 11.0 / 9600.0;
static constexpr int IDENTIFICATION_BYTES = 1 + 8 + 1 + 1;
static constexpr int READ_BYTES = IDENTIFICATION_BYTES + 128 * (4 + 4 + 8 + 1 + 1);
static constexpr int WRITE_BYTES = IDENTIFICATION_BYTES + 123 * (12 + 1);

static int64_t nowMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// --- a console that answers every wait for a key with Enter and records when it was asked ---

static int64_t keyWaits[8];
static int keyWaitCount = 0;

static void nothing() {}

static void waitInput(uint64_t untilMillis) {
  if (idleIsForKeys) {
    if (keyWaitCount < 8) keyWaits[keyWaitCount++] = nowMicros();
    pushInputEvent(InputEvent{EVENT_KEY, 0x1C, 0x0D, 0});
    return;
  }
  uint64_t now = clockMillis();
  int timeout = untilMillis > now ? static_cast<int>(untilMillis - now) : 0;
  int fd = idleWatchFd();
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, timeout);
  } else if (timeout > 0) {
    timespec until{static_cast<time_t>(untilMillis / 1000),
                   static_cast<long>((untilMillis % 1000) * 1000000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  }
}

static void bell() {}

// --- the line, timed: first byte sent, last byte taken ---

static SerialDeviceOps line;
static int64_t firstSend = 0, lastTaken = 0;

static int16_t timedWrite(uint8_t byte) {
  int16_t r = line.write(byte);
  if (r == 1 && firstSend == 0) firstSend = nowMicros();
  return r;
}

static int16_t timedRead(uint8_t* buffer, int16_t max) {
  int16_t n = line.read(buffer, max);
  if (n > 0) lastTaken = nowMicros();
  return n;
}

static void timeTheLine() {
  line = serialDeviceOps;
  serialDeviceOps.write = timedWrite;
  serialDeviceOps.read = timedRead;
}

struct Figures {
  double frames;  // seconds from the first byte to the last
  double whole;   // seconds from the answered question to the "Done" box
};

static Figures runCommand(int16_t kind) {
  firstSend = lastTaken = 0;
  keyWaitCount = 0;
  if (readWriteCommand(kind) != 0 || keyWaitCount < 2) {
    std::fprintf(stderr, "bench_radio_transfer: the %s failed\n", kind == TRANSFER_READ ? "read" : "write");
    std::exit(1);
  }
  return Figures{(lastTaken - firstSend) / 1e6, (keyWaits[1] - keyWaits[0]) / 1e6};
}

static void report(const char* what, int bytes, const Figures& f) {
  double wire = bytes * BYTE_SECONDS;
  std::printf("  %-6s %4d bytes, wire %.3f s: frames %.3f s, ratio %.3f   (whole command %.3f s, %.3f)\n",
              what, bytes, wire, f.frames, f.frames / wire, f.whole, f.whole / wire);
}

static void benchInProcess() {
  static EmulatedRadio radio;
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&radio, memory);
  radio.paced = 1;
  installSimSerial(&radio);
  simLine.wirePaced = 1;
  timeTheLine();
  std::printf("in process, both directions paced at 9600 baud (target: ratio at most 1.10):\n");
  report("read", READ_BYTES, runCommand(TRANSFER_READ));
  report("write", WRITE_BYTES, runCommand(TRANSFER_WRITE));
}

static void benchPseudoTerminal() {
  static EmulatedRadio radio;
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&radio, memory);
  radio.paced = 1;
  int master;
  std::string slave;
  int stop[2];
  if (simOpenPty(&master, &slave) != 0 || pipe(stop) != 0) {
    std::printf("pseudo-terminal: none to be had, skipped\n");
    return;
  }
  pid_t child = fork();
  if (child == 0) {
    close(stop[1]);
    SimServeOptions options;
    simDefaultServeOptions(&options);
    options.stopFd = stop[0];
    simServe(&radio, master, &options);
    _exit(0);
  }
  close(stop[0]);
  close(master);
  comDevicePath[0] = slave;
  useHostSerialDevice();
  timeTheLine();
  std::printf("host driver on a pseudo-terminal, the radio's replies paced:\n");
  report("read", READ_BYTES, runCommand(TRANSFER_READ));
  report("write", WRITE_BYTES, runCommand(TRANSFER_WRITE));
  close(stop[1]);
  waitpid(child, nullptr, 0);
}

int main() {
  consoleOps = ConsoleOps{nothing, nothing, waitInput, bell, nothing, nothing};
  initialiseProgram();
  benchInProcess();
  benchPseudoTerminal();
  return 0;
}
