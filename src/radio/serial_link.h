// The serial link to the radio: owns the host device for the length of one radio operation.
// Opening prepares the port, sets the control lines in a fixed pattern and sets up the 4,096-byte
// receive ring, which is filled from the device whenever the program polls the link. The protocol
// sees only the operations of linkOps. Time-outs are counted in timer ticks. The link's state is
// the caller's RadioLink record (radio/radio_link.h), handed to every routine here.
#pragma once
#include <cstdint>

struct RadioLink;

constexpr uint32_t LINK_BAUD = 9600;      // bits per second
constexpr uint16_t RING_SIZE = 4096;      // receive ring capacity, a power of two
constexpr uint8_t LINE_CONTROL_8N2 = 7;   // 8 data bits, no parity, 2 stop bits
constexpr int16_t TX_READY_TIMEOUT = 18;  // ticks the transmitter may stay busy
constexpr int16_t BIOS_RX_TIMEOUT = 8;    // biosReceive fails when tickCount exceeds this

// Modem control bits as the UART's modem control register holds them.
constexpr uint8_t MCR_DTR = 0x01;
constexpr uint8_t MCR_RTS = 0x02;
constexpr uint8_t MCR_OUT2 = 0x08;
constexpr uint8_t MCR_OPEN = MCR_DTR | MCR_OUT2;  // 9: DTR and OUT2 on, RTS off

// The parameters of one opening, filled by openLink.
struct LinkParams {
  uint32_t baudRate;    // LINK_BAUD
  uint16_t ringSize;    // RING_SIZE
  uint8_t lineControl;  // LINE_CONTROL_8N2
};

// The receive ring: free-running 16-bit indices, masked on use.
struct ReceiveRing {
  uint8_t* buffer;      // ringSize bytes while the link is open, else null
  uint16_t size;        // capacity
  uint16_t mask;        // size - 1
  uint16_t readIndex;   // next byte to take is buffer[readIndex & mask]
  uint16_t writeIndex;  // next byte is stored at buffer[writeIndex & mask]
  uint16_t count;       // bytes waiting, 0..size
};

// The link operations every user of the link calls, on its record; valid before and after an
// opening.
struct LinkOps {
  int16_t (*send)(RadioLink& link, uint8_t byte);                            // sendByte
  int16_t (*receive)(RadioLink& link);                                       // receiveByte
  int16_t (*available)(RadioLink& link);                                     // bytesAvailable
  void (*close)(RadioLink& link);                                            // closeLink
  int16_t (*sendRun)(RadioLink& link, const uint8_t* bytes, int16_t count);  // sendByteRun
};

// Prepare and open the host device at devicePath (a tty or a network port): 0 open, 1 failure.
int16_t openLink(RadioLink& link, const char* devicePath);
// Open the device, lines DTR off / RTS on: 0, -2 or -3 (no device).
int16_t preparePort(RadioLink& link, const char* devicePath);
// Ring and lines DTR on / RTS off: 0, -1 no memory, -2 no device.
int16_t openPort(RadioLink& link, const LinkParams* params);
void closeLink(RadioLink& link);  // lines DTR on / RTS off, ring freed, device given back, then a tick
// The close of a verb's process, which ends right after it: the device drained (what was sent is
// out), then as closeLink, without its closing tick.
void closeLinkDrained(RadioLink& link);
void setBaudRate(RadioLink& link, uint32_t rate);  // remember the rate; 0 means the last one
// 0 sent, -1 the line stayed busy for TX_READY_TIMEOUT ticks.
int16_t sendByte(RadioLink& link, uint8_t byte);
// The bytes in order, handed to the device together so that they leave in one write: 0 all sent,
// -1 the line took no byte for TX_READY_TIMEOUT ticks (each byte waits no longer than sendByte's).
int16_t sendByteRun(RadioLink& link, const uint8_t* bytes, int16_t count);
int16_t receiveByte(RadioLink& link);     // the next byte 0..255, or -1 when none is waiting
int16_t bytesAvailable(RadioLink& link);  // bytes waiting, after taking in what has arrived
bool linkLost(const RadioLink& link);     // the device hung up or vanished since the link opened
void resetReceiveRing(RadioLink& link);   // take in what has arrived, then empty the ring
// The radio's answer to the frame just sent holds length bytes: the receive loop waits for the
// rest of it as one once its first bytes came.
void linkExpectReply(RadioLink& link, int16_t length);
int16_t biosReceive(uint8_t* buffer, int16_t count);     // count bytes with a gap limit: 0, or 1 time-out
void writeModemControl(RadioLink& link, uint8_t value);  // set the DTR and RTS lines as value says
