// Serving the emulated radio on a pseudo-terminal in real time, and keeping its memory in a file.
//
// The program opens the slave side of the pseudo-terminal as its serial port; the server sits on the
// master side, feeds every byte it reads to the radio and writes the radio's replies when they are due
// (at the 9600-baud wire rate when the radio is paced). It sleeps in poll(2) between events. The radio
// can be taken off the line and a new one put on it, as a cable is pulled from one radio and plugged
// into the next: while none is there the line takes the PC's bytes and nothing answers.
#pragma once
#include <csignal>
#include <cstdint>
#include <string>

#include "sim/emulated_radio.h"

// File forms of the radio's memory.
enum SimFileFormat : int {
  SIM_FILE_RAW = 0,   // the 1,024 memory bytes alone
  SIM_FILE_DATA = 1,  // a data file of the program: 50-byte header with the signature, then the memory
};

constexpr int SIM_DATA_HEADER_SIZE = 50;  // bytes of a data file's header
constexpr int SIM_DATA_FILE_SIZE = 1074;  // header and memory

// Results of simServe.
enum SimServeResult : int {
  SIM_SERVE_STOPPED = 0,  // the stop flag or stop descriptor ended it
  SIM_SERVE_HANGUP = 1,   // the other side closed the line (only when no slave is held)
  SIM_SERVE_ERROR = 2,    // the master side failed
};

// How simServe runs.
struct SimServeOptions {
  const char* savePath;                   // the memory is saved here after it changed; nullptr = never
  int saveFormat;                         // SimFileFormat used for savePath
  int64_t saveQuietMicros;                // the line must be quiet this long after a change before a save
  uint8_t holdSlave;                      // 1: hold the slave open, so the line never hangs up between
                                          // the program's openings; serving then ends only on a stop
  const volatile sig_atomic_t* stopFlag;  // serving ends once this is non-zero; nullptr = none
  int stopFd;                             // serving ends once this descriptor is readable; -1 = none
  uint8_t pacePcBytes;                    // 1: the PC's bytes reach the radio one after another, each
                                          // after its 11 bits at 9600 baud, as on a cable
  int64_t adapterLatencyMicros;           // > 0: the line is a USB adapter that hands the radio's bytes
                                          // to the PC only once this long has passed after the last
                                          // of them (its latency timer); 0 each byte when it is due
  volatile sig_atomic_t* plugRequest;  // a SimPlugRequest the serving loop takes (and resets); nullptr none
  uint8_t startUnplugged;              // 1: no radio is on the line until the first SIM_PLUG
};

// What plugRequest asks for.
enum SimPlugRequest : int {
  SIM_PLUG_NONE = 0,
  SIM_UNPLUG = 1,  // the radio goes: it hears nothing more, its replies on the way are lost, and its
                   // memory is saved as it is
  SIM_PLUG = 2,    // a new radio comes: the memory and the switches the radio had when serving began,
                   // switched on (a radio already there is replaced)
};

// No saving, quiet 500 ms, slave held, no stop, the PC's bytes heard one byte time apart as on a
// cable, no adapter latency, a radio on the line and no plug requests.
void simDefaultServeOptions(SimServeOptions* options);
// The signals that end a served radio: SIGTERM, SIGINT and SIGHUP set simStopRequested (a
// stopFlag for simServe, which then saves the memory and returns); SIGPIPE is ignored, so a line
// that closed is seen by its write.
extern volatile sig_atomic_t simStopRequested;
void simCatchStopSignals();
// SIGUSR1 takes the radio away (SIM_UNPLUG) and SIGUSR2 plugs a new one (SIM_PLUG), through
// simPlugRequested, a plugRequest for simServe.
extern volatile sig_atomic_t simPlugRequested;
void simCatchPlugSignals();
// Serve radio on masterFd until a stop or (without a held slave) until the other side closes the line.
// Saves a changed memory when the line has been quiet, and once more before it returns.
int simServe(EmulatedRadio* radio, int masterFd, const SimServeOptions* options);
// Open a new pseudo-terminal: master descriptor and slave path; the slave is left in raw mode at
// 9600 baud, 8 data bits, 2 stop bits. Returns 0, or 1 when no pseudo-terminal could be had.
int simOpenPty(int* masterFd, std::string* slavePath);
int64_t simMonotonicMicros();  // the monotonic clock in microseconds

// Load the memory from a raw 1,024-byte image or a data file (recognised by its size and signature).
// Returns 0 loaded (format set when not nullptr), 1 the file cannot be read, 2 it is neither form; the
// memory is untouched unless the result is 0.
int simLoadMemory(EmulatedRadio* radio, const char* path, int* format);
// Save the memory in the given form through a temporary file renamed over path; 0 saved, 1 failed
// (an existing file is then left as it was).
int simSaveMemory(const EmulatedRadio* radio, const char* path, int format);
int simFormatForPath(const char* path);  // SIM_FILE_DATA for a name ending ".DAT" (any case), else raw
