// LPT1 as the BIOS printer service (interrupt 17h) offers it: a status byte and one character
// printed at a time. On the host the printer is the target that --lpt1 names (printerTarget of
// host_devices): a file the print-outs are appended to, a device, or "|command", a command line
// run through /bin/sh -c that reads the print-out on its standard input.
//
// A print-out opens the target at the first status request that finds it ready and closes it
// when the program ends the print-out (printerEndJob). A file or device gets the bytes as they are
// (code page 437); a command gets them as UTF-8 text, TAB, LF, FF and CR kept. Nothing waits
// without a bound: a target that takes no more bytes for stallMillis ends the print-out (the rest
// is dropped, as a PC printer that went off line), a command still running exitWaitMillis after
// its input ended is reaped later (eight are kept so; a ninth stops the oldest). A command that
// exits at once never kills the program (SIGPIPE is held back around every write).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Bits of the status byte.
constexpr uint8_t PRINTER_NOT_BUSY = 0x80;
constexpr uint8_t PRINTER_SELECTED = 0x10;
constexpr uint8_t PRINTER_IO_ERROR = 0x08;
constexpr uint8_t PRINTER_STATUS_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;  // what a ready printer gives
constexpr uint8_t PRINTER_STATUS_OFF_LINE = PRINTER_IO_ERROR;                  // what a missing target gives

// The printer behind the BIOS calls; the tests put a byte buffer here.
struct PrinterOps {
  uint8_t (*status)();            // the status byte; a host target is opened when it can be
  uint8_t (*printChar)(uint8_t);  // print one byte; the status byte after it
  void (*endJob)();               // the print-out ended
};

extern PrinterOps printerOps;            // the host target unless a test installed its own
extern const PrinterOps hostPrinterOps;  // the target of printerTarget

uint8_t biosPrinterStatus();        // interrupt 17h function 2 on LPT1
uint8_t biosPrintChar(uint8_t ch);  // interrupt 17h function 0 on LPT1: the status byte after it
void printerEndJob();               // the print-out is complete: the target is closed

constexpr size_t PRINTER_BUFFER_SIZE = 4096;  // bytes gathered before they are written

// The host target while a print-out runs, and its limits.
struct HostPrinter {
  int fd = -1;                // the file, device or command's input; -1 when no print-out is open
  pid_t command = -1;         // the command's process, -1 for a file or device
  bool utf8 = false;          // the target takes UTF-8 (a command)
  bool failed = false;        // the target stopped taking bytes: the rest of the print-out is dropped
  std::string pending;        // bytes not yet written
  int stallMillis = 5000;     // how long a full target may keep refusing bytes
  int exitWaitMillis = 5000;  // how long the end of a print-out waits for the command to finish
  std::string error;          // why the target was last found not ready, or why a print-out failed,
                              // in the host's words (the dialog names the target beside it)
  pid_t leftRunning[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // commands that outlived exitWaitMillis
};

extern HostPrinter hostPrinter;
void resetHostPrinter();  // no print-out open, default limits (commands left running are forgotten)

// The first word of a command line as the shell will run it ("" when it cannot be told
// simply: a quote or another shell character first), skipping leading NAME=value assignments.
std::string printerCommandWord(const std::string& commandLine);
bool commandOnPath(const std::string& word);  // an executable of that name (or path) exists
