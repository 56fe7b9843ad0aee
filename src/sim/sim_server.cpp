// The emulated radio on a pseudo-terminal, and its memory file.
#include "sim/sim_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

static const char SIM_DATA_SIGNATURE[] = "ZEP71R";  // the first six bytes of a data file

static const char DATA_VERSION_STAMP[] = "V0320";  // version mark written at header bytes 10..14
static const int PENDING_CAPACITY = 4096;          // reply bytes waiting for room in the line
static const int64_t STOP_CHECK_MICROS = 250000;   // longest sleep while a stop flag is watched
static const int64_t OPEN_WAIT_MICROS = 20000;     // re-check interval while no one has opened the line
static const int64_t DEFAULT_QUIET_MICROS = 500000;
static const int64_t FLOOD_BATCH_MICROS = 10000;  // interval between writes of a flood's junk

int64_t simMonotonicMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

volatile sig_atomic_t simStopRequested = 0;

static void noteStop(int) {
  simStopRequested = 1;
}

void simCatchStopSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = noteStop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

volatile sig_atomic_t simPlugRequested = SIM_PLUG_NONE;

static void notePlug(int signal) {
  simPlugRequested = signal == SIGUSR1 ? SIM_UNPLUG : SIM_PLUG;
}

void simCatchPlugSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = notePlug;
  sigaction(SIGUSR1, &action, nullptr);
  sigaction(SIGUSR2, &action, nullptr);
}

void simDefaultServeOptions(SimServeOptions* options) {
  options->savePath = nullptr;
  options->saveFormat = SIM_FILE_RAW;
  options->saveQuietMicros = DEFAULT_QUIET_MICROS;
  options->holdSlave = 1;
  options->stopFlag = nullptr;
  options->stopFd = -1;
  options->pacePcBytes = 1;
  options->adapterLatencyMicros = 0;
  options->plugRequest = nullptr;
  options->startUnplugged = 0;
}

int simOpenPty(int* masterFd, std::string* slavePath) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return 1;
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    close(master);
    return 1;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  // The line discipline lives on the slave side: make it raw so every byte passes untouched both ways
  // and nothing is echoed back to the radio.
  int slave = open(name, O_RDWR | O_NOCTTY);
  if (slave < 0) {
    close(master);
    return 1;
  }
  termios t;
  if (tcgetattr(slave, &t) == 0) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD | CSTOPB;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(slave, TCSANOW, &t);
  }
  close(slave);
  *masterFd = master;
  *slavePath = name;
  return 0;
}

// --- memory files ---

int simFormatForPath(const char* path) {
  size_t n = std::strlen(path);
  if (n < 4) return SIM_FILE_RAW;
  const char* ext = path + n - 4;
  bool dat = ext[0] == '.' && (ext[1] == 'd' || ext[1] == 'D') && (ext[2] == 'a' || ext[2] == 'A') &&
             (ext[3] == 't' || ext[3] == 'T');
  return dat ? SIM_FILE_DATA : SIM_FILE_RAW;
}

int simLoadMemory(EmulatedRadio* radio, const char* path, int* format) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return 1;
  uint8_t buffer[SIM_DATA_FILE_SIZE + 1];
  size_t n = std::fread(buffer, 1, sizeof buffer, file);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return 1;
  if (n == (size_t)SIM_MEMORY_SIZE) {
    std::memcpy(radio->memory, buffer, SIM_MEMORY_SIZE);
    if (format) *format = SIM_FILE_RAW;
    return 0;
  }
  // A data file: the signature decides; bytes after the image are ignored, a short file is refused.
  if (n >= (size_t)SIM_DATA_FILE_SIZE && std::memcmp(buffer, SIM_DATA_SIGNATURE, 6) == 0) {
    std::memcpy(radio->memory, buffer + SIM_DATA_HEADER_SIZE, SIM_MEMORY_SIZE);
    if (format) *format = SIM_FILE_DATA;
    return 0;
  }
  return 2;
}

static bool writeAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t w = write(fd, bytes, count);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += w;
    count -= (size_t)w;
  }
  return true;
}

int simSaveMemory(const EmulatedRadio* radio, const char* path, int format) {
  uint8_t contents[SIM_DATA_FILE_SIZE];
  size_t size = 0;
  if (format == SIM_FILE_DATA) {
    std::memset(contents, 0xFF, SIM_DATA_HEADER_SIZE);
    std::memcpy(contents, SIM_DATA_SIGNATURE, 6);
    std::memcpy(contents + 10, DATA_VERSION_STAMP, 5);
    size = SIM_DATA_HEADER_SIZE;
  }
  std::memcpy(contents + size, radio->memory, SIM_MEMORY_SIZE);
  size += SIM_MEMORY_SIZE;

  std::string temp = std::string(path) + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return 1;
  struct stat old;
  fchmod(fd, stat(path, &old) == 0 ? (old.st_mode & 0777) : 0644);
  bool ok = writeAll(fd, contents, size) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path) != 0) {
    unlink(temp.c_str());
    return 1;
  }
  return 0;
}

// --- serving ---

// State of one simServe run.
struct ServeState {
  uint8_t pending[PENDING_CAPACITY];  // reply bytes taken from the radio, not yet written
  int pendingLength;                  // how many
  int64_t lastReceiveMicros;          // when the PC last sent a byte
  int64_t lastSaveTry;                // lastReceiveMicros at the last failed save (no retry until new bytes)
  bool seenOpen;                      // the slave side has been open at some point
  bool waitingForOpen;                // no slave is open yet: the line is looked at again after a while
  int64_t lineFreeMicros;             // paced: when the last byte from the PC has reached the radio
  bool present;                       // a radio is on the line (else the PC's bytes reach nobody)
  int64_t adapterHeldDue;             // with adapter latency: the due time of the last reply byte the
                                      // adapter holds, -1 none; it hands them on once its timer ran out
};

static void saveIfChanged(EmulatedRadio* radio, const SimServeOptions* options, ServeState* state) {
  if (!options->savePath || !radio->memoryChanged) return;
  if (simSaveMemory(radio, options->savePath, options->saveFormat) == 0) {
    radio->memoryChanged = 0;
  } else {
    state->lastSaveTry = state->lastReceiveMicros;
  }
}

static bool stopRequested(const SimServeOptions* options) {
  return options->stopFlag && *options->stopFlag;
}

// The reply bytes due now, into pending. Behind an adapter with a latency timer each byte restarts
// the timer, so the held bytes' last due time is kept.
static void takeDueReplies(EmulatedRadio* radio, const SimServeOptions* options, ServeState* state,
                           int64_t now) {
  if (!state->present) return;  // nobody on the line answers
  if (options->adapterLatencyMicros <= 0) {
    if (state->pendingLength < PENDING_CAPACITY)
      state->pendingLength +=
          simPoll(radio, now, state->pending + state->pendingLength, PENDING_CAPACITY - state->pendingLength);
    return;
  }
  while (state->pendingLength < PENDING_CAPACITY) {
    const int64_t due = simNextDueMicros(radio);
    if (due < 0 || due > now || simPoll(radio, now, state->pending + state->pendingLength, 1) != 1) break;
    ++state->pendingLength;
    state->adapterHeldDue = due;
  }
}

// The adapter still holds the reply bytes: its timer has not run out since the last of them.
static bool adapterHolding(const SimServeOptions* options, const ServeState& state, int64_t now) {
  return options->adapterLatencyMicros > 0 && state.adapterHeldDue >= 0 &&
         now < state.adapterHeldDue + options->adapterLatencyMicros;
}

// Write what the line takes; false when the master side failed for good.
static bool flushPending(int masterFd, ServeState* state) {
  while (state->pendingLength > 0) {
    ssize_t w = write(masterFd, state->pending, state->pendingLength);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      return errno == EIO;  // no slave open: try again once it is
    }
    std::memmove(state->pending, state->pending + w, state->pendingLength - w);
    state->pendingLength -= (int)w;
  }
  return true;
}

// Read and feed what the PC sent, paced as on a cable when asked. Returns 0, 1 on a hang-up, 2 on
// an error.
static int receiveBytes(EmulatedRadio* radio, int masterFd, const SimServeOptions* options,
                        ServeState* state) {
  uint8_t buffer[256];
  for (;;) {
    ssize_t n = read(masterFd, buffer, sizeof buffer);
    if (n > 0) {
      int64_t now = simMonotonicMicros();
      for (ssize_t i = 0; i < n; ++i) {
        int64_t heard = now;
        if (options->pacePcBytes) {
          heard = (state->lineFreeMicros > now ? state->lineFreeMicros : now) + SIM_BYTE_MICROS;
          state->lineFreeMicros = heard;
        }
        if (state->present) simFeed(radio, buffer[i], heard);
      }
      state->lastReceiveMicros = now;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (n < 0 && errno == EIO) return 1;
    return n == 0 ? 1 : 2;
  }
}

static int64_t earlier(int64_t a, int64_t b) {
  return (a < 0 || (b >= 0 && b < a)) ? b : a;
}

static constexpr int SERVE_GO_ON = -1;  // serving goes on; else a SimServeResult

// The master side made non-blocking and, with holdSlave, the slave held open (*held, else -1);
// false when the master cannot be set.
static bool prepareLine(int masterFd, const SimServeOptions* options, int* held) {
  *held = -1;
  int flags = fcntl(masterFd, F_GETFL);
  if (flags < 0 || fcntl(masterFd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  if (options->holdSlave) {
    char name[128];
    if (ptsname_r(masterFd, name, sizeof name) == 0) *held = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  // A paced byte leaves at its moment on the wire, not up to the kernel's default 50 us later.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  return true;
}

// When the serving loop must look again at the latest (-1: only when the line or the stop
// descriptor wakes it): the radio's next due byte, a save, the stop flag, a line not yet opened.
static int64_t wakeDeadline(const EmulatedRadio* radio, const SimServeOptions* options,
                            const ServeState& state, int64_t now, bool savePending, int64_t saveAt) {
  int64_t deadline = -1;
  if (state.present && state.pendingLength < PENDING_CAPACITY) deadline = simNextDueMicros(radio);
  if (adapterHolding(options, state, now))
    deadline = earlier(deadline, state.adapterHeldDue + options->adapterLatencyMicros);
  // Junk goes out in batches: waking for every byte of a flood would only cost CPU.
  if (radio->flood && deadline >= 0 && deadline < now + FLOOD_BATCH_MICROS)
    deadline = now + FLOOD_BATCH_MICROS;
  if (savePending) deadline = earlier(deadline, saveAt);
  if (options->stopFlag) deadline = earlier(deadline, now + STOP_CHECK_MICROS);
  if (state.waitingForOpen) deadline = earlier(deadline, now + OPEN_WAIT_MICROS);
  return deadline;
}

// Wait for the line, the stop descriptor or the deadline, and take in what the PC sent:
// SERVE_GO_ON, or how serving ends.
static int waitAndReceive(EmulatedRadio* radio, int masterFd, const SimServeOptions* options,
                          ServeState* state, int64_t now, int64_t deadline) {
  pollfd fds[2];
  int count = 0;
  int masterIndex = -1;
  if (!state->waitingForOpen) {
    masterIndex = count;
    // Room in the line is asked for only while there are bytes to hand on now.
    const bool writing = state->pendingLength > 0 && !adapterHolding(options, *state, now);
    fds[count++] = {masterFd, (short)(POLLIN | (writing ? POLLOUT : 0)), 0};
  }
  int stopIndex = -1;
  if (options->stopFd >= 0) {
    stopIndex = count;
    fds[count++] = {options->stopFd, POLLIN, 0};
  }
  timespec timeout;
  timespec* timeoutPtr = nullptr;
  if (deadline >= 0) {
    int64_t wait = deadline > now ? deadline - now : 0;
    timeout.tv_sec = wait / 1000000;
    timeout.tv_nsec = (wait % 1000000) * 1000;
    timeoutPtr = &timeout;
  }
  int ready = ppoll(fds, count, timeoutPtr, nullptr);
  if (ready < 0) return errno == EINTR ? SERVE_GO_ON : SIM_SERVE_ERROR;
  if (stopIndex >= 0 && (fds[stopIndex].revents & (POLLIN | POLLHUP))) return SIM_SERVE_STOPPED;
  if (state->waitingForOpen) {
    state->waitingForOpen = false;  // look at the line again
    return SERVE_GO_ON;
  }
  short revents = fds[masterIndex].revents;
  if (revents & POLLNVAL) return SIM_SERVE_ERROR;
  int received = 0;
  if (revents & (POLLIN | POLLHUP | POLLERR)) received = receiveBytes(radio, masterFd, options, state);
  if (received == 2) return SIM_SERVE_ERROR;
  if (received == 1 || (revents & POLLHUP)) {
    // No slave is open. Before the first opening that only means the program has not come yet.
    if (state->seenOpen) return SIM_SERVE_HANGUP;
    state->waitingForOpen = true;
    return SERVE_GO_ON;
  }
  state->seenOpen = true;
  return SERVE_GO_ON;
}

// A radio taken off the line or a new one put on it, as plugRequest asked.
static void changePresence(EmulatedRadio* radio, const EmulatedRadio& fresh, int request,
                           const SimServeOptions* options, ServeState* state) {
  if (request == SIM_UNPLUG) {
    state->present = false;
    state->pendingLength = 0;  // the bytes on their way when the cable came out
    state->adapterHeldDue = -1;
    simPowerCycle(radio);
    saveIfChanged(radio, options, state);
  } else if (request == SIM_PLUG) {
    *radio = fresh;
    radio->memoryChanged = 1;  // the file holds the radio on the line
    state->present = true;
  }
}

int simServe(EmulatedRadio* radio, int masterFd, const SimServeOptions* options) {
  SimServeOptions defaults;
  simDefaultServeOptions(&defaults);
  if (!options) options = &defaults;
  int held;
  if (!prepareLine(masterFd, options, &held)) return SIM_SERVE_ERROR;

  ServeState state;
  state.pendingLength = 0;
  state.lastReceiveMicros = simMonotonicMicros();
  state.lastSaveTry = -1;
  state.seenOpen = held >= 0;
  state.waitingForOpen = false;
  state.lineFreeMicros = 0;
  state.present = !options->startUnplugged;
  const EmulatedRadio fresh = *radio;  // what a radio plugged in is
  state.adapterHeldDue = -1;
  int result = SERVE_GO_ON;

  while (result == SERVE_GO_ON) {
    if (stopRequested(options)) {
      result = SIM_SERVE_STOPPED;
      break;
    }
    if (options->plugRequest && *options->plugRequest != SIM_PLUG_NONE) {
      const int request = *options->plugRequest;
      *options->plugRequest = SIM_PLUG_NONE;
      changePresence(radio, fresh, request, options, &state);
    }
    int64_t now = simMonotonicMicros();
    takeDueReplies(radio, options, &state, now);
    if (!adapterHolding(options, state, now)) {
      if (!flushPending(masterFd, &state)) {
        result = SIM_SERVE_ERROR;
        break;
      }
      if (state.pendingLength == 0) state.adapterHeldDue = -1;
    }
    bool savePending =
        options->savePath && radio->memoryChanged && state.lastSaveTry != state.lastReceiveMicros;
    int64_t saveAt = state.lastReceiveMicros + options->saveQuietMicros;
    if (savePending && now >= saveAt) {
      saveIfChanged(radio, options, &state);
      continue;
    }
    result = waitAndReceive(radio, masterFd, options, &state, now,
                            wakeDeadline(radio, options, state, now, savePending, saveAt));
  }

  // Bytes already due still go out (none without a radio on the line), then the memory is saved
  // once more.
  if (result != SIM_SERVE_ERROR) {
    takeDueReplies(radio, options, &state, simMonotonicMicros());
    flushPending(masterFd, &state);
  }
  state.lastSaveTry = -1;
  saveIfChanged(radio, options, &state);
  if (held >= 0) close(held);
  return result;
}
