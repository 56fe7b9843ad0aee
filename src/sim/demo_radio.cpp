// The demo radio: sample memory and the child process that serves it.
#include "sim/demo_radio.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/radio_image.h"
#include "sim/sim_server.h"

pid_t demoRadioPid = 0;

// The RV-4470 reports "P1508" (stored "8051P"), band byte 0xF0 (VHF 1), no suffix characters.
static const uint8_t DEMO_IDENTIFICATION[SIM_MODEL_BLOCK_SIZE] = {'P', '1', '5', '0', '8', 0xF0, 0x00, 0x00};

static const uint16_t TONE_88_5 = 0x0885;   // SG tone 88.5 Hz
static const uint16_t TONE_100_0 = 0x1000;  // SG tone 100.0 Hz
static const uint16_t CODE_D023N = 0x8023;  // DSG code 023, normal

// One sample channel: frequencies in units of 10 Hz (0 = none), signal codes and flags.
struct DemoChannel {
  uint32_t rx;      // receive frequency
  uint32_t tx;      // transmit frequency
  uint16_t decode;  // decode signal code
  uint16_t encode;  // encode signal code
  uint8_t flags;    // channel flags (bits 3..7 as erased)
};

static const DemoChannel DEMO_CHANNELS[] = {
    {15162500, 15162500, TONE_88_5, TONE_88_5, 0xFA},              // lockout on, beat shift off
    {15457000, 15457000, SIGNAL_CODE_OFF, SIGNAL_CODE_OFF, 0xFB},  // lockout off
    {14652000, 14652000, CODE_D023N, CODE_D023N, 0xFA},            // DSG both ways
    {15948000, 15448000, SIGNAL_CODE_OFF, TONE_100_0, 0xFB},       // split pair, encode only
};

// The VHF 1 test frequencies 1..8 (receive, transmit), all on the 5 kHz raster.
static const uint32_t DEMO_TEST_FREQUENCIES[][2] = {
    {16210000, 16200000}, {15010000, 15000000}, {17390000, 17397500}, {16250000, 16250000},
    {16255000, 16255000}, {16260000, 16260000}, {16255000, 16255000}, {16265000, 16265000},
};

// Aligned tuning values at their offsets in the tuning block.
static const uint8_t DEMO_TUNING[][2] = {
    {0x00, 92}, {0x01, 6},   {0x02, 37}, {0x03, 48}, {0x04, 102},
    {0x05, 71}, {0x07, 143}, {0x08, 58}, {0x09, 69},
};

// Eight packed BCD digits of units of 10 Hz, least significant byte first; 0 = no frequency.
static void putFrequency(uint8_t* p, uint32_t units) {
  if (units == 0) {
    std::memset(p, 0xFF, 4);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    uint8_t low = units % 10;
    units /= 10;
    uint8_t high = units % 10;
    units /= 10;
    p[i] = (uint8_t)((high << 4) | low);
  }
}

static void putLe16(uint8_t* p, uint16_t value) {
  p[0] = (uint8_t)(value & 0xFF);
  p[1] = (uint8_t)(value >> 8);
}

void simBuildDemoMemory(uint8_t memory[SIM_MEMORY_SIZE]) {
  std::memset(memory, 0xFF, SIM_MEMORY_SIZE);
  int record = 0;
  for (const DemoChannel& ch : DEMO_CHANNELS) {
    uint8_t* p = memory + CHANNEL_RECORDS_OFFSET + CHANNEL_RECORD_SIZE * record++;
    putFrequency(p + REC_RX_FREQUENCY, ch.rx);
    putFrequency(p + REC_TX_FREQUENCY, ch.tx);
    putLe16(p + REC_DECODE_CODE, ch.decode);
    putLe16(p + REC_ENCODE_CODE, ch.encode);
    p[REC_CHANNEL_FLAGS] = ch.flags;
    p[REC_RX_STEP625] = 0;
    p[REC_TX_STEP625] = 0;
  }
  record = TEST_RECORD_BASE;
  for (const auto& pair : DEMO_TEST_FREQUENCIES) {
    uint8_t* p = memory + CHANNEL_RECORDS_OFFSET + CHANNEL_RECORD_SIZE * record++;
    putFrequency(p + REC_RX_FREQUENCY, pair[0]);
    putFrequency(p + REC_TX_FREQUENCY, pair[1]);
    p[REC_RX_STEP625] = 0;
    p[REC_TX_STEP625] = 0;
  }
  for (int i = 0; i < CHANNEL_COUNT; ++i) memory[CHANNEL_NUMBER_MAP_OFFSET + i] = (uint8_t)(i + 1);
  memory[FEATURE_FLAGS_OFFSET] = 0xFF;
  memory[SQUELCH_LEVEL_OFFSET] = 9;
  memory[MONI_KEY_FUNCTION_OFFSET] = 3;
  memory[TOT_SETTING_OFFSET] = 6;
  for (int i = 0; i < SIM_MODEL_BLOCK_SIZE; ++i) {
    memory[MODEL_BLOCK_OFFSET + SIM_MODEL_BLOCK_SIZE - 1 - i] = DEMO_IDENTIFICATION[i];
  }
  for (const auto& value : DEMO_TUNING) memory[TUNING_BLOCK_OFFSET + value[0]] = value[1];
}

// Keep only stdin, stdout and stderr (now /dev/null) and the master, moved to descriptor 3.
static int detachDescriptors(int masterFd) {
  int devNull = open("/dev/null", O_RDWR);
  if (devNull >= 0) {
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    if (devNull > 2) close(devNull);
  }
  if (masterFd != 3) {
    dup2(masterFd, 3);
    masterFd = 3;
  }
  if (close_range(4, ~0U, 0) != 0) {
    long limit = sysconf(_SC_OPEN_MAX);
    if (limit < 0 || limit > 65536) limit = 65536;
    for (int fd = 4; fd < limit; ++fd) close(fd);
  }
  return masterFd;
}

// The child: serve until told to stop or until the parent is gone. Never returns.
[[noreturn]] static void runDemoChild(EmulatedRadio* radio, int masterFd, pid_t parent,
                                      const std::string& path, int format) {
  simCatchStopSignals();
  // The program's other handlers are not the child's.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  for (int sig : {SIGWINCH, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaction(sig, &action, nullptr);
  }
  setsid();  // away from the program's terminal and its keyboard signals
  masterFd = detachDescriptors(masterFd);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (getppid() != parent) _exit(0);  // the parent ended before the death signal was armed

  SimServeOptions options;
  simDefaultServeOptions(&options);
  options.savePath = path.empty() ? nullptr : path.c_str();
  options.saveFormat = format;
  options.holdSlave = 1;
  options.stopFlag = &simStopRequested;
  simServe(radio, masterFd, &options);
  _exit(0);
}

int startDemoRadio(const std::string& memoryPath, std::string* devicePath) {
  if (demoRadioPid > 0) return 4;
  static EmulatedRadio radio;
  uint8_t memory[SIM_MEMORY_SIZE];
  simBuildDemoMemory(memory);
  simInitRadioWithMemory(&radio, memory);
  radio.paced = 1;
  int format = memoryPath.empty() ? SIM_FILE_RAW : simFormatForPath(memoryPath.c_str());
  if (!memoryPath.empty()) {
    int loaded = simLoadMemory(&radio, memoryPath.c_str(), &format);
    if (loaded == 2 || (loaded == 1 && access(memoryPath.c_str(), F_OK) == 0)) return 3;
    if (loaded == 1 && simSaveMemory(&radio, memoryPath.c_str(), format) != 0) return 3;
  }

  int masterFd;
  std::string slavePath;
  if (simOpenPty(&masterFd, &slavePath) != 0) return 1;

  // Signals stay blocked across the fork, so the child never runs the program's own handlers.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) runDemoChild(&radio, masterFd, parent, memoryPath, format);
  int forkErrno = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(masterFd);
  if (pid < 0) {
    errno = forkErrno;
    return 2;
  }
  demoRadioPid = pid;
  *devicePath = slavePath;
  return 0;
}

void stopDemoRadio() {
  if (demoRadioPid <= 0) return;
  kill(demoRadioPid, SIGTERM);
  while (waitpid(demoRadioPid, nullptr, 0) < 0 && errno == EINTR) {
  }
  demoRadioPid = 0;
}
