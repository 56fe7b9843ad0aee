// Fuzz target for loading a data file: the input is the file, written into the data directory of a
// temporary drive A: and loaded with loadDataFile on the headless console. Each refusal's error box
// waits for a key, so Enter keys are scripted before every load. Whatever the bytes, the load
// must decide as the file's size, signature and model say, and it must leave either the file's
// image or everything as it was.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/entry_points.h"
#include "app/program.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "files/data_file.h"
#include "files/load_save.h"
#include "platform/bios_keyboard.h"
#include "platform/drive_map.h"
#include "platform/equipment.h"
#include "platform/headless_console.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"

static const InputEvent ENTER_KEY = {EVENT_KEY, 0x1C, 0x0D, 0};
static const char FILE_NAME[] = "FUZZ.DAT";
static std::string filePath;  // host path of A:\ZEP71R\DATA\FUZZ.DAT
static RadioImage before;     // what editImage holds before every load

static void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_data_file: %s\n", what);
  std::abort();
}

// The program as start-up leaves it, on a drive A: of its own, once per process.
static void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  char pattern[] = "/tmp/zep71r-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  static std::string root;
  root = pattern;
  std::filesystem::create_directories(root + "/a/ZEP71R/DATA");
  setDriveDirectory('A', root + "/a");
  std::atexit([] { std::filesystem::remove_all(root); });
  filePath = root + "/a/ZEP71R/DATA/" + FILE_NAME;
  installHeadlessConsole();
  setEquipment(false, 1, 1);
  initialiseProgram();
  wireEntryPoints();
  buildMainScreen();
  for (int i = 0; i < IMAGE_SIZE; ++i) before.bytes[i] = static_cast<uint8_t>((i * 7 + 200) % 250);
}

// The image a load must give: the file's bytes after the header (0xFF where a short file ends,
// though such a file is refused).
static void expectedImage(const uint8_t* data, size_t size, uint8_t* image) {
  std::memset(image, 0xFF, IMAGE_SIZE);
  if (size > static_cast<size_t>(DATA_FILE_HEADER_SIZE)) {
    size_t n = size - DATA_FILE_HEADER_SIZE;
    std::memcpy(image, data + DATA_FILE_HEADER_SIZE, n < IMAGE_SIZE ? n : IMAGE_SIZE);
  }
}

// True when the file is not one this program may load: shorter than a data file, another
// signature, or the model code 4052P on a refused band.
static bool refused(const uint8_t* data, size_t size, const uint8_t* image) {
  if (size < static_cast<size_t>(DATA_FILE_SIZE)) return true;
  if (std::memcmp(data, DATA_FILE_SIGNATURE, DATA_FILE_SIGNATURE_SIZE) != 0) return true;
  const uint8_t band = image[BAND_BYTE_OFFSET];
  return std::memcmp(image + MODEL_CODE_OFFSET, "4052P", MODEL_CODE_LENGTH) == 0 &&
         (band == 0xF7 || band == 0xF8);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startOnce();
  FILE* out = std::fopen(filePath.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);

  // A fresh console (script, clock, key buffer), and both images holding something else first so
  // that leftovers would show.
  installHeadlessConsole();
  clearInputTimeline();
  for (int i = 0; i < 3; ++i) scriptEvents({ENTER_KEY});
  std::memset(transferImage.bytes, 0x11, IMAGE_SIZE);
  editImage = before;
  setDefaultPaths();
  std::strcpy(dataFileName, "BEFORE.DAT");
  tableResetRequested = 0;
  criticalError = 0;
  lastKey = KEY_ENTER;
  bool owned[SCREEN_BUFFER_SLOTS];
  for (int16_t n = 0; n < SCREEN_BUFFER_SLOTS; ++n) owned[n] = bufferOwned(n);

  const int16_t result = loadDataFile(FILE_NAME);

  uint8_t image[IMAGE_SIZE];
  expectedImage(data, size, image);
  check(result == 0 || result == 2, "a readable file gave a disk error");
  check((result == 2) == refused(data, size, image), "the load decided against the signature and model");
  if (result == 0) {
    check(std::memcmp(editImage.bytes, image, IMAGE_SIZE) == 0, "the loaded image is not the file's");
    check(std::strcmp(dataFileName, FILE_NAME) == 0, "the loaded file's name was not taken");
    check(tableResetRequested == 1 && lastKey == KEY_ESC, "the loaded data did not reset the table");
    check(scriptItemsLeft() == 3, "an accepted file waited for a key");
  } else {
    check(std::memcmp(editImage.bytes, before.bytes, IMAGE_SIZE) == 0, "a refused file changed editImage");
    check(std::strcmp(dataFileName, "BEFORE.DAT") == 0, "a refused file changed the file name");
    check(tableResetRequested == 0, "a refused file reset the table");
    check(scriptItemsLeft() == 2, "a refusal did not wait for exactly one key");
  }
  check(criticalError == 0, "a critical error was left behind");
  for (int16_t n = 0; n < SCREEN_BUFFER_SLOTS; ++n)
    check(bufferOwned(n) == owned[n], "a screen buffer leaked");
  return 0;
}
