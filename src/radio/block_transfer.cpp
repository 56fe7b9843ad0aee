// The block loops of a read and a write, with a progress call after each block.
#include "radio/block_transfer.h"

#include "platform/fatal_signal.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"

// One loop for both directions: a read stores into `into`, a write sends from `from`; after each
// block the progress call.
static int16_t loopBlocks(RadioLink& link, uint8_t* into, const uint8_t* from, int16_t length,
                          BlockProgress progress, int16_t* failedAt) {
  link.longTimeout = 0;
  for (int16_t address = 0; address < length; address = static_cast<int16_t>(address + BLOCK_LENGTH)) {
    const uint16_t at = static_cast<uint16_t>(address);
    int16_t failed =
        from != nullptr ? writeBlock(link, at, from + address) : readBlock(link, at, into + address);
    if (failed != 0) {
      if (failedAt != nullptr) *failedAt = address;
      return BLOCKS_FAILED;
    }
    if (progress != nullptr && progress(length, address) != 0) return BLOCKS_STOPPED;
  }
  return BLOCKS_DONE;
}

// A stop signal waits until the blocks are moved: a program stopped in the middle of a write would
// leave the radio half written, and one stopped in a read a radio that waits for its next frame.
static int16_t moveBlocks(RadioLink& link, uint8_t* into, const uint8_t* from, int16_t length,
                          BlockProgress progress, int16_t* failedAt) {
  holdStopSignal();
  const int16_t result = loopBlocks(link, into, from, length, progress, failedAt);
  releaseStopSignal();
  return result;
}

int16_t readImageBlocks(RadioLink& link, RadioImage* image, int16_t length, BlockProgress progress,
                        int16_t* failedAt) {
  return moveBlocks(link, image->bytes, nullptr, length, progress, failedAt);
}

int16_t writeImageBlocks(RadioLink& link, const RadioImage& image, int16_t length, BlockProgress progress,
                         int16_t* failedAt) {
  return moveBlocks(link, nullptr, image.bytes, length, progress, failedAt);
}
