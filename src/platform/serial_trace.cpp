// The serial trace: timestamped lines appended to the --trace file. Every line is built in a
// buffer by async-signal-safe code (the local time from a UTC offset the normal flow keeps), so
// the fatal-signal path can still write the run of bytes held back and the frame it sends itself
// with one write(2) each, on the file's own descriptor.
#include "platform/serial_trace.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/fatal_signal.h"

static uint64_t realClockMicros() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

uint64_t (*serialTraceClock)() = realClockMicros;

static constexpr int KIND_WIDTH = 8;      // the kind column, so the texts line up
static constexpr size_t LINE_SIZE = 160;  // the longest line built in a buffer (an event's text is not)
static constexpr long SECONDS_PER_DAY = 86400;

// The open trace and the run of bytes not yet written.
struct SerialTrace {
  FILE* file;                    // nullptr: tracing is off
  int16_t runDirection;          // TRACE_SENT or TRACE_RECEIVED
  uint8_t run[TRACE_RUN_BYTES];  // the bytes of the run
  int16_t runLength;             // 0: no run pending
  uint64_t runStart;             // when its first byte came
  uint64_t runLast;              // when its last byte came
};

static SerialTrace trace = {nullptr, TRACE_SENT, {}, 0, 0, 0};
static volatile sig_atomic_t traceFd = -1;           // the file's descriptor, for the signal path
static volatile sig_atomic_t localOffset = 0;        // seconds east of UTC, as last seen
static volatile sig_atomic_t traceBusy = 0;          // the normal flow is changing the trace
static volatile sig_atomic_t runWantedBySignal = 0;  // the signal path found it busy: write the run

// --- lines, async-signal-safe ---

struct TraceLine {
  char text[LINE_SIZE];
  size_t length;
};

static void put(TraceLine* line, const char* text, size_t length) {
  for (size_t i = 0; i < length && line->length < LINE_SIZE - 1; ++i) line->text[line->length++] = text[i];
}
static void putText(TraceLine* line, const char* text) {
  put(line, text, std::strlen(text));
}
static void putDigits(TraceLine* line, unsigned value, int digits) {
  char text[8];
  for (int i = digits - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  put(line, text, static_cast<size_t>(digits));
}
static void putHex(TraceLine* line, uint8_t byte) {
  static const char HEX[] = "0123456789ABCDEF";
  const char text[3] = {HEX[byte >> 4], HEX[byte & 0xF], ' '};
  put(line, text, 3);
}

// "HH:MM:SS.mmm kind     ": the local time of micros, and the kind padded to its column.
static void startLine(TraceLine* line, uint64_t micros, const char* kind) {
  line->length = 0;
  long seconds =
      static_cast<long>((static_cast<long long>(micros / 1000000u) + localOffset) % SECONDS_PER_DAY);
  if (seconds < 0) seconds += SECONDS_PER_DAY;
  putDigits(line, static_cast<unsigned>(seconds / 3600), 2);
  putText(line, ":");
  putDigits(line, static_cast<unsigned>(seconds / 60 % 60), 2);
  putText(line, ":");
  putDigits(line, static_cast<unsigned>(seconds % 60), 2);
  putText(line, ".");
  putDigits(line, static_cast<unsigned>(micros % 1000000u / 1000u), 3);
  putText(line, " ");
  size_t kindLength = std::strlen(kind);
  putText(line, kind);
  for (size_t i = kindLength; i < static_cast<size_t>(KIND_WIDTH); ++i) putText(line, " ");
  putText(line, " ");
}

// A run of bytes: up to TRACE_RUN_BYTES in hex, then the printable ones beside.
static void runLine(TraceLine* line, uint64_t micros, int16_t direction, const uint8_t* bytes,
                    int16_t count) {
  startLine(line, micros, direction == TRACE_SENT ? ">" : "<");
  for (int i = 0; i < TRACE_RUN_BYTES; ++i) {
    if (i < count)
      putHex(line, bytes[i]);
    else
      putText(line, "   ");
  }
  putText(line, " |");
  for (int i = 0; i < count; ++i) {
    const char c = bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
    put(line, &c, 1);
  }
  putText(line, "|\n");
}

static void writeLine(int fd, const TraceLine& line) {
  size_t done = 0;
  while (done < line.length) {
    ssize_t n = write(fd, line.text + done, line.length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// --- the normal flow ---

static void noteLocalOffset(uint64_t micros) {
  time_t seconds = static_cast<time_t>(micros / 1000000u);
  tm local;
  if (localtime_r(&seconds, &local) != nullptr) localOffset = static_cast<sig_atomic_t>(local.tm_gmtoff);
}

static void flushRun() {
  if (trace.runLength == 0 || trace.file == nullptr) return;
  TraceLine line;
  noteLocalOffset(trace.runStart);
  runLine(&line, trace.runStart, trace.runDirection, trace.run, trace.runLength);
  std::fwrite(line.text, 1, line.length, trace.file);
  std::fflush(trace.file);
  trace.runLength = 0;
}

static void writeEvent(const char* kind, const char* format, va_list args) {
  flushRun();
  const uint64_t now = serialTraceClock();
  noteLocalOffset(now);
  TraceLine line;
  startLine(&line, now, kind);
  std::fwrite(line.text, 1, line.length, trace.file);
  std::vfprintf(trace.file, format, args);
  std::fputc('\n', trace.file);
  std::fflush(trace.file);
}

static void writeEventLine(const char* kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeEvent(kind, format, args);
  va_end(args);
}

// The normal flow changes the trace between these two; a run the signal path could not write
// meanwhile is written as the normal flow leaves.
static void enterTrace() {
  traceBusy = 1;
}
static void leaveTrace() {
  traceBusy = 0;
  if (runWantedBySignal) {
    runWantedBySignal = 0;
    traceBusy = 1;
    flushRun();
    traceBusy = 0;
  }
}

// --- the signal path ---

// The run held back, when the normal flow is not changing it; otherwise the normal flow writes it.
static void writeRunFromSignal(int fd) {
  if (traceBusy) {
    runWantedBySignal = 1;
    return;
  }
  if (trace.runLength == 0) return;
  TraceLine line;
  runLine(&line, trace.runStart, trace.runDirection, trace.run, trace.runLength);
  trace.runLength = 0;
  writeLine(fd, line);
}

// The trace's step on a fatal signal: the run held back, and that the program ends.
static void releaseTraceForSignal() {
  const int fd = traceFd;
  if (fd < 0) return;
  writeRunFromSignal(fd);
  TraceLine line;
  startLine(&line, serialTraceClock(), "signal");
  putText(&line, "the program ends by a signal\n");
  writeLine(fd, line);
}

void serialTraceSignalFrame(const uint8_t* bytes, int16_t count) {
  const int fd = traceFd;
  if (fd < 0 || count <= 0) return;
  writeRunFromSignal(fd);
  const uint64_t now = serialTraceClock();
  TraceLine line;
  startLine(&line, now, "signal");
  putText(&line, "the radio's exit frame, sent before the program ends or stops\n");
  writeLine(fd, line);
  for (int16_t from = 0; from < count; from = static_cast<int16_t>(from + TRACE_RUN_BYTES)) {
    const int16_t part =
        count - from < TRACE_RUN_BYTES ? static_cast<int16_t>(count - from) : TRACE_RUN_BYTES;
    runLine(&line, now, TRACE_SENT, bytes + from, part);
    writeLine(fd, line);
  }
}

// --- the interface ---

int16_t serialTraceOpen(const char* path, char* reason, size_t reasonSize) {
  serialTraceClose();
  // Appended, so the traces of several runs sit in one file; not inherited by the shell.
  FILE* file = std::fopen(path, "ae");
  if (file == nullptr) {
    std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
    return 1;
  }
  enterTrace();
  trace.file = file;
  trace.runLength = 0;
  time_t seconds = static_cast<time_t>(serialTraceClock() / 1000000u);
  tm local;
  localtime_r(&seconds, &local);
  writeEventLine("trace", "started %04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  traceFd = fileno(file);
  setFatalRelease(FATAL_RELEASE_TRACE, releaseTraceForSignal);
  leaveTrace();
  return 0;
}

void serialTraceClose() {
  if (trace.file == nullptr) return;
  setFatalRelease(FATAL_RELEASE_TRACE, nullptr);
  traceFd = -1;
  enterTrace();
  writeEventLine("trace", "ended");
  std::fclose(trace.file);
  trace.file = nullptr;
  trace.runLength = 0;
  runWantedBySignal = 0;
  traceBusy = 0;
}

bool serialTraceActive() {
  return trace.file != nullptr;
}

void serialTraceBytes(int16_t direction, const uint8_t* bytes, int16_t count) {
  if (trace.file == nullptr || count <= 0) return;
  enterTrace();
  uint64_t now = serialTraceClock();
  for (int16_t i = 0; i < count; ++i) {
    bool continues = trace.runLength > 0 && trace.runDirection == direction &&
                     trace.runLength < TRACE_RUN_BYTES && now - trace.runLast <= TRACE_RUN_GAP_MICROS;
    if (!continues) {
      flushRun();
      trace.runDirection = direction;
      trace.runStart = now;
    }
    trace.run[trace.runLength++] = bytes[i];
    trace.runLast = now;
  }
  leaveTrace();
}

void serialTraceEvent(const char* kind, const char* format, ...) {
  if (trace.file == nullptr) return;
  enterTrace();
  va_list args;
  va_start(args, format);
  writeEvent(kind, format, args);
  va_end(args);
  leaveTrace();
}
