// The block loops of a radio read and write, free of the screen: the image moved 8 bytes a frame
// from offset 0 up to a length, with a progress call after each block. Read from radio and Write
// to radio draw their progress box through it; the command-line verbs report on the terminal.
#pragma once
#include <cstdint>

#include "core/radio_image.h"

struct RadioLink;

// Results of the block loops.
constexpr int16_t BLOCKS_DONE = 0;     // every block moved
constexpr int16_t BLOCKS_FAILED = 1;   // a frame failed (the link is still open)
constexpr int16_t BLOCKS_STOPPED = 2;  // the progress call asked to stop

// Called after each block with the length of the transfer and the address of the block just
// moved; a non-zero result stops the loop before the next block.
using BlockProgress = int16_t (*)(int16_t total, int16_t address);

// Read the blocks 0..length-8 over the open link into image (blocks already read stay where they were
// stored); the address of a failed block goes to *failedAt (may be null). A BLOCKS_* result.
int16_t readImageBlocks(RadioLink& link, RadioImage* image, int16_t length, BlockProgress progress,
                        int16_t* failedAt);
// Write the blocks 0..length-8 of image to the radio, as readImageBlocks.
int16_t writeImageBlocks(RadioLink& link, const RadioImage& image, int16_t length, BlockProgress progress,
                         int16_t* failedAt);
