// The serial trace for bug reports: while a trace file is open, every byte sent and received on
// the serial device is appended to it in hex (with the printable characters beside), a line per
// run of bytes in one direction, with the line's events between them: the device opened and
// closed with its settings, DTR/RTS changes, time-outs, a device that went away, and for a network
// port the connection and the Telnet negotiation. Every line begins with the local time of day to
// the millisecond. Nothing here draws or asks; tracing is off until serialTraceOpen. A program
// ended by a signal still gets the bytes held back and the frame its signal path sends.
//
//   14:03:22.105 open     rfc2217://bench-pc:2217 9600 baud, 8 data bits, no parity, 2 stop bits
//   14:03:22.106 telnet   > WILL COM-PORT-OPTION
//   14:03:22.160 lines    DTR off, RTS on
//   14:03:22.270 >        02                                                |.|
//   14:03:22.281 <        50 31 35 30 38 F0 00 00                           |P1508...|
//   14:03:22.800 time-out no reply byte for 9 ticks (0 of 1 bytes received)
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t TRACE_SENT = 0;                // bytes the program sent to the line
constexpr int16_t TRACE_RECEIVED = 1;            // bytes the line brought
constexpr int TRACE_RUN_BYTES = 16;              // bytes on one line at most
constexpr uint64_t TRACE_RUN_GAP_MICROS = 3000;  // a longer pause between two bytes starts a new line

// Open (append to, create if missing) the trace file: 0, or 1 with the host's reason in reason.
int16_t serialTraceOpen(const char* path, char* reason, size_t reasonSize);
void serialTraceClose();   // write what is pending and close the file; nothing more is traced
bool serialTraceActive();  // a trace file is open
void serialTraceBytes(int16_t direction, const uint8_t* bytes, int16_t count);  // data on the line
// One event line: kind is a short word ("open", "lines", "time-out", "telnet", ...), the rest is
// printf-formatted.
void serialTraceEvent(const char* kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
extern uint64_t (*serialTraceClock)();  // microseconds since the epoch; the real clock unless a test sets one
// For the fatal-signal path (platform/fatal_signal.h), async-signal-safe: the bytes it wrote to
// the line itself (the radio's exit frame), after the run of bytes the trace still held back.
// The trace's own release step writes that run and notes the end when a fatal signal comes.
void serialTraceSignalFrame(const uint8_t* bytes, int16_t count);
