// The emulated radio behind the program's serial driver, in process: the serial device operations
// hand the PC's bytes to the radio and take its replies when they are due on the program's clock
// (the virtual clock of the headless console, or the host's). On the host's clock the line has a
// descriptor, as a device has, that becomes readable the moment the radio's next byte is due, so
// a wait for a reply ends then and not at the next whole millisecond. Faults of the line itself (a
// missing device, a device that vanishes mid-transfer, a cable cut mid-frame) are switches here; the
// radio's own are its own.
#pragma once
#include <cstdint>

#include "sim/emulated_radio.h"

constexpr int SIM_LINE_LOG_SIZE = 64;  // line changes remembered

struct SimSerialLine {
  EmulatedRadio* radio;      // the radio at the other end of the cable
  uint8_t wirePaced;         // 1: a byte the PC sends reaches the radio after its 11 bits at 9600 baud
  uint8_t missing;           // 1: there is no device (the open fails as for an unplugged adapter)
  int32_t unplugAfterBytes;  // >= 0: the device vanishes once the radio has delivered this many bytes
  int32_t cutAfterBytes;     // >= 0: the cable is cut once the radio has delivered this many bytes: the
                             // device stays, but nothing more passes either way
  uint8_t isOpen;            // the driver holds the device
  uint8_t gone;              // the device vanished
  uint8_t lines;             // SERIAL_LINE_* bits as last set
  uint8_t lineLog[SIM_LINE_LOG_SIZE];  // the lines after every setLines call, in order
  int16_t lineLogCount;                // entries in lineLog
  uint64_t openTriedAt;                // clockMillis() of the last open attempt
  int16_t opens;                       // successful opens
  int16_t closes;                      // closes of an open device
  int16_t drains;                      // drain calls
  uint64_t closedAt;                   // clockMillis() at the last close of an open device
  uint32_t delivered;                  // bytes handed to the driver
  int64_t txFreeMicros;                // when the PC's transmitter is free again (wire-paced only)
  void (*onSend)(uint8_t byte);  // called with every byte the PC sends, before the radio hears it; null none
};

extern SimSerialLine simLine;

void installSimSerial(EmulatedRadio* radio);  // serialDeviceOps := this line; switches and counters reset
int64_t simLineMicros();                      // the line's clock: the program's clock in microseconds
