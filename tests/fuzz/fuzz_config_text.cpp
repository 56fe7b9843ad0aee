// Fuzz target for the configuration text. An input that begins with "ZEP71R" is a data file (cut
// or padded with 0xFF to 1,074 bytes): its text must build back into the same bytes. Any other
// input is a text after a first byte that picks the base (a new data set of one of the models)
// and whether the text is applied over it or must be whole. The reader takes the text or refuses
// it with notes that name lines the text has; a refusal leaves the data file as it was; a data
// file it makes is dumped again and must build back into the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/model_table.h"
#include "core/new_data.h"
#include "files/config_text.h"
#include "files/config_yaml_loader.h"

static void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_config_text: %s\n", what);
  std::abort();
}

static bool same(const DataFileContent& a, const DataFileContent& b) {
  return std::memcmp(a.header.bytes, b.header.bytes, DATA_FILE_HEADER_SIZE) == 0 &&
         std::memcmp(a.image.bytes, b.image.bytes, IMAGE_SIZE) == 0;
}

// The data file's text builds back into the same bytes.
static void roundTrip(const DataFileContent& content) {
  std::string text;
  check(buildConfigText(content, "FUZZ.DAT", &text) == 0, "a data file has no text that gives it back");
  DataFileContent again;
  std::vector<ConfigTextNote> refusals, warnings;
  check(readConfigText(text, &again, false, &refusals, &warnings) == CONFIG_TEXT_TAKEN,
        "its own text was refused");
  check(warnings.empty(), "its own text was stored with warnings");
  check(same(again, content), "its own text built other bytes");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  configYamlReader = readConfigYaml;  // linked in, where the program loads its module
  if (size >= DATA_FILE_SIGNATURE_SIZE &&
      std::memcmp(data, DATA_FILE_SIGNATURE, DATA_FILE_SIGNATURE_SIZE) == 0) {
    uint8_t bytes[DATA_FILE_SIZE];
    std::memset(bytes, 0xFF, sizeof bytes);
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    DataFileContent content;
    std::memcpy(content.header.bytes, bytes, DATA_FILE_HEADER_SIZE);
    std::memcpy(content.image.bytes, bytes + DATA_FILE_HEADER_SIZE, IMAGE_SIZE);
    roundTrip(content);
    return 0;
  }
  if (size < 1) return 0;
  const bool overBase = (data[0] & 1) != 0;
  DataFileContent base;
  eraseDataFileContent(&base);
  initNewDataForModel(base.image, static_cast<int16_t>((data[0] >> 1) % MODEL_COUNT));
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  int32_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;

  DataFileContent content = base;
  std::vector<ConfigTextNote> refusals, warnings;
  const int16_t result = readConfigText(text, &content, overBase, &refusals, &warnings);
  check(result == CONFIG_TEXT_TAKEN || result == CONFIG_TEXT_REFUSED || result == CONFIG_TEXT_PARTIAL,
        "a result it has not");
  if (result != CONFIG_TEXT_TAKEN) {
    check(!refusals.empty(), "a refusal without a reason");
    for (const ConfigTextNote& refusal : refusals) {
      check(refusal.line >= 0 && refusal.line <= lines + 1, "a refusal names a line the text has not");
      check(!refusal.text.empty(), "a refusal without words");
    }
    check(same(content, base), "a refused text changed the data file");
    return 0;
  }
  check(refusals.empty(), "a text taken with refusals");
  roundTrip(content);
  return 0;
}
