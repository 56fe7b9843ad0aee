// SHA-256 (FIPS 180-4) of a run of bytes: the fingerprint the command-line verbs give of an image
// they read, wrote or compared, so that the radios of a fleet can be seen to hold the same data.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SHA256_SIZE = 32;        // bytes of a digest
constexpr int SHA256_HEX_SIZE = 65;    // bytes of its hex text with the terminator
constexpr int SHA256_BLOCK_SIZE = 64;  // bytes of one block of the message

// The running state of one digest.
struct Sha256 {
  uint32_t state[8];                 // the hash value so far
  uint8_t block[SHA256_BLOCK_SIZE];  // the bytes of the block not yet complete
  uint32_t blockLength;              // how many
  uint64_t totalBytes;               // bytes taken in all
};

void sha256Start(Sha256* digest);                                  // the initial hash value
void sha256Add(Sha256* digest, const uint8_t* data, size_t size);  // more of the message
void sha256Finish(Sha256* digest, uint8_t out[SHA256_SIZE]);       // padding, length, the digest
void sha256Hex(const uint8_t* data, size_t size,
               char out[SHA256_HEX_SIZE]);  // the digest of data, lower-case hex
