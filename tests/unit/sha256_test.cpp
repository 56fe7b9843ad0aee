// SHA-256 against the standard test vectors, the lengths around the padding's block boundary,
// and a message given in pieces.
#include "core/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The length is passed separately, so the message may be empty or hold zero bytes. The digest
// comes back as a string, so comparisons go by its text and not by a pointer.
static std::string hexOf(const std::string& message) {
  char out[SHA256_HEX_SIZE];
  sha256Hex(reinterpret_cast<const uint8_t*>(message.data()), message.size(), out);
  return out;
}

TEST(Sha256, StandardVectorsAndTheLengthsAroundABlockBoundary) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // Padding adds one byte and an 8-byte length, in blocks of 64. With 55 bytes that makes exactly
  // 64, one block; with 56 it spills into a second. 63, 64 and 65 go round the edge of the
  // message's own first block.
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
       "rs"
       "tnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(hexOf(c.message), c.digest);
  }
}

TEST(Sha256, AMessageGivenInPiecesHasTheDigestOfTheWhole) {
  const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  // The message has 56 bytes, so the cuts leave 55, 49, 25 and 1 for the second call. Each first
  // piece is shorter than a block and has to be kept until the rest arrives.
  for (size_t cut : {size_t{1}, size_t{7}, size_t{31}, size_t{55}}) {
    SCOPED_TRACE(cut);
    Sha256 digest;
    sha256Start(&digest);
    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    sha256Add(&digest, bytes, cut);
    sha256Add(&digest, bytes + cut, message.size() - cut);
    uint8_t out[SHA256_SIZE];
    sha256Finish(&digest, out);
    std::string hex;
    // High half of the byte first, then the low: 0xBA gives "ba", in lower case as sha256Hex
    // writes it.
    for (uint8_t b : out) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
    EXPECT_EQ(hex, hexOf(message));
  }
}
