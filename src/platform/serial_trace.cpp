/*
 * Bytes are gathered into a pending run, which becomes one hex line when the direction changes,
 * the run is full, a pause is too long or an event comes. All state sits in one static trace; with
 * its file null, the byte and event calls return at once. Since a run is written late, a line
 * appears in the file only when something later flushes it, at the latest serialTraceClose.
 */
#include "platform/serial_trace.h"

#include <time.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static uint64_t realClockMicros() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

uint64_t (*serialTraceClock)() = realClockMicros;

static constexpr int KIND_WIDTH = 8;  // the kind column, so the texts line up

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

// The fraction is cut to milliseconds, not rounded: 1234567 microseconds give second 1 and ".234".
static void writeTime(uint64_t micros) {
  time_t seconds = static_cast<time_t>(micros / 1000000u);
  tm local;
  localtime_r(&seconds, &local);
  std::fprintf(trace.file, "%02d:%02d:%02d.%03u ", local.tm_hour, local.tm_min, local.tm_sec,
               static_cast<unsigned>(micros % 1000000u / 1000u));
}

// The line bears the time of the run's first byte, not that of the flush. With no run pending it
// writes nothing, so callers need not check.
static void flushRun() {
  if (trace.runLength == 0 || trace.file == nullptr) return;
  writeTime(trace.runStart);
  std::fprintf(trace.file, "%-*s ", KIND_WIDTH, trace.runDirection == TRACE_SENT ? ">" : "<");
  // Unused places are filled with three blanks, so a run of 3 bytes is followed by 13 blank groups
  // and the text column stays in line.
  for (int i = 0; i < TRACE_RUN_BYTES; ++i) {
    if (i < trace.runLength)
      std::fprintf(trace.file, "%02X ", trace.run[i]);
    else
      std::fputs("   ", trace.file);
  }
  std::fputs(" |", trace.file);
  for (int i = 0; i < trace.runLength; ++i) {
    uint8_t c = trace.run[i];
    std::fputc(c >= 0x20 && c < 0x7F ? c : '.', trace.file);
  }
  std::fputs("|\n", trace.file);
  std::fflush(trace.file);
  trace.runLength = 0;
}

// The pending run goes out first, so bytes that came before the event stand above it. The file
// must be open: nothing after flushRun tests for null.
static void writeEvent(const char* kind, const char* format, va_list args) {
  flushRun();
  writeTime(serialTraceClock());
  std::fprintf(trace.file, "%-*s ", KIND_WIDTH, kind);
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

int16_t serialTraceOpen(const char* path, char* reason, size_t reasonSize) {
  // A trace already open gets its end line here, even if the new path then cannot be opened.
  serialTraceClose();
  // Appended, so the traces of several runs sit in one file; not inherited by the shell.
  FILE* file = std::fopen(path, "ae");
  if (file == nullptr) {
    std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
    return 1;
  }
  trace.file = file;
  trace.runLength = 0;
  time_t seconds = static_cast<time_t>(serialTraceClock() / 1000000u);
  tm local;
  localtime_r(&seconds, &local);
  // The other lines carry only the time of day, so the date is recorded here.
  writeEventLine("trace", "started %04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return 0;
}

void serialTraceClose() {
  if (trace.file == nullptr) return;
  writeEventLine("trace", "ended");
  std::fclose(trace.file);
  trace.file = nullptr;
  trace.runLength = 0;
}

bool serialTraceActive() {
  return trace.file != nullptr;
}

void serialTraceBytes(int16_t direction, const uint8_t* bytes, int16_t count) {
  if (trace.file == nullptr || count <= 0) return;
  uint64_t now = serialTraceClock();
  for (int16_t i = 0; i < count; ++i) {
    // One time serves the whole call, so 20 bytes arriving together on an empty run give a line of
    // 16 and leave 4 pending, both with the same time. If the clock was set back, the unsigned
    // difference becomes huge and also starts a new line.
    bool continues = trace.runLength > 0 && trace.runDirection == direction &&
                     trace.runLength < TRACE_RUN_BYTES && now - trace.runLast <= TRACE_RUN_GAP_MICROS;
    if (!continues) {
      flushRun();
      trace.runDirection = direction;
      trace.runStart = now;
    }
    // There is room here: either the run was below TRACE_RUN_BYTES or flushRun has just emptied
    // it.
    trace.run[trace.runLength++] = bytes[i];
    trace.runLast = now;
  }
}

void serialTraceEvent(const char* kind, const char* format, ...) {
  if (trace.file == nullptr) return;
  va_list args;
  va_start(args, format);
  writeEvent(kind, format, args);
  va_end(args);
}
