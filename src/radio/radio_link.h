// The radio link as a value: everything one link to a radio keeps, the serial link's (the
// parameters of the opening, the receive ring, the operations, the control lines, the rate, the
// transmit time-out, a line that went away) and the protocol's (the long time-out and the reply
// buffers). Whoever talks to a radio owns one record and hands it to the link, the frames, the
// block loops and the commands: the menu commands one (radio/radio_commands), each radio of a verb
// its own (app/radio_session). A fresh record is a closed link.
#pragma once
#include <cstdint>

#include "radio/protocol.h"
#include "radio/serial_link.h"

struct RadioLink {
  // The serial link.
  LinkParams linkParams = {LINK_BAUD, RING_SIZE, LINE_CONTROL_8N2};  // of the current or last opening
  ReceiveRing receiveRing = {nullptr, RING_SIZE, RING_SIZE - 1, 0, 0, 0};
  LinkOps linkOps = {sendByte, receiveByte, bytesAvailable, closeLink, sendByteRun};  // filled by openPort
  uint8_t modemControl = 0;               // the control value last written (MCR_* bits)
  uint32_t lastBaudRate = 0;              // the last rate programmed, 0 before the first opening
  uint16_t txTimeout = TX_READY_TIMEOUT;  // ticks the transmitter may stay busy
  bool lineGone = false;                  // the device hung up or vanished since the link was opened
  // The receive loop: the device is read only when it may hold bytes, and the rest of a reply
  // whose length the frame told is waited for as one.
  bool inputMayWait = false;  // the device may hold bytes not yet taken in: the next take-in reads
  int16_t replyLength = 0;    // bytes the radio's answer to the last send holds (linkExpectReply); 0 not told
  int16_t replyTaken = 0;     // bytes taken in since that send
  uint64_t restDueMicros = 0;  // the rest of that answer is under way: when its last byte is due; 0 none
  uint64_t sentAtMicros = 0;   // when the last send's bytes were handed to the device
  int16_t sentLength = 0;      // how many there were
  bool waitFromSend = false;   // the wait under way for an answer was planned from its send
  bool answersLate = false;    // the radio answered later than at once: answers are awaited on the line
  // The protocol.
  uint8_t longTimeout = 0;                       // receiveBytes uses RX_LONG_TIMEOUT while set
  uint8_t replyByte = 0;                         // the 1-byte reply buffer
  uint8_t readHeader[READ_HEADER_LENGTH] = {};   // the header of a read reply
  IdentificationReply identificationReply = {};  // the reply of the model check's identification
  // The model block a radio with the generic identification holds, as the model check read it
  // (0xFF bytes until it was read).
  uint8_t storedModelBlock[IDENTIFICATION_LENGTH] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // The radio answered the exchange that failed with a byte other than the one expected (an echo,
  // an ACK): it answered, wrongly, rather than not at all. Cleared when an exchange begins.
  bool wrongReply = false;
};
