/*
 * Moves the image to or from the radio block by block through one shared loop, in which a null
 * `from` selects reading and anything else writing.
 */
#include "radio/block_transfer.h"

#include "radio/protocol.h"

// One loop for both directions: a read stores into `into`, a write sends from `from`; after each
// block the progress call.
static int16_t moveBlocks(uint8_t* into, const uint8_t* from, int16_t length, BlockProgress progress,
                          int16_t* failedAt) {
  longTimeout = 0;
  // length should be a multiple of BLOCK_LENGTH: with 8-byte blocks, 20 would move blocks 0, 8 and
  // 16, and the last one reaches byte 23.
  for (int16_t address = 0; address < length; address = static_cast<int16_t>(address + BLOCK_LENGTH)) {
    const uint16_t at = static_cast<uint16_t>(address);
    int16_t failed = from != nullptr ? writeBlock(at, from + address) : readBlock(at, into + address);
    if (failed != 0) {
      if (failedAt != nullptr) *failedAt = address;
      return BLOCKS_FAILED;
    }
    if (progress != nullptr && progress(length, address) != 0) return BLOCKS_STOPPED;
  }
  return BLOCKS_DONE;
}

int16_t readImageBlocks(RadioImage* image, int16_t length, BlockProgress progress, int16_t* failedAt) {
  return moveBlocks(image->bytes, nullptr, length, progress, failedAt);
}

int16_t writeImageBlocks(const RadioImage& image, int16_t length, BlockProgress progress, int16_t* failedAt) {
  return moveBlocks(nullptr, image.bytes, length, progress, failedAt);
}
