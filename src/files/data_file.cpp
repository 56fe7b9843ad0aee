#include "files/data_file.h"

#include <cstdio>
#include <cstring>

#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "core/version.h"
#include "platform/dos_files.h"
#include "screen/dialogs.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"

const uint8_t DATA_FILE_SIGNATURE[DATA_FILE_SIGNATURE_SIZE] = {'Z', 'E', 'P', '7', '1', 'R'};

static const char* const OTHER_DATA_FILE = "This file is other data file.";

// The model that shares the signature but whose UHF bands this program must not load.
static const char REFUSED_MODEL_CODE[MODEL_CODE_LENGTH + 1] = "4052P";
static const uint8_t REFUSED_BAND_1 = 0xF7;
static const uint8_t REFUSED_BAND_2 = 0xF8;

// Shows the disk error left by the critical-error handler, waits for a key and clears the code.
static void reportDiskError(int16_t code) {
  errorDiskAccess(code);
  waitAnyKey();
  criticalError = 0;
}

// The refusal of a file that is not one of ours: the error box and a key.
static void reportOtherDataFile() {
  showError(OTHER_DATA_FILE, 1);
  waitAnyKey();
}

void buildDataFilePath(const char* directory, const char* name, char* out) {
  // A drive root such as A:\ already ends with its separator.
  const char* separator = std::strlen(directory) > 3 ? "\\" : "";
  std::snprintf(out, DATA_FILE_PATH_SIZE, "%s%s%s", directory, separator, name);
}

void buildDataFileHeader(DataFileHeader* header) {
  std::memset(header->bytes, 0xFF, sizeof header->bytes);
  std::memcpy(header->bytes, DATA_FILE_SIGNATURE, DATA_FILE_SIGNATURE_SIZE);
  header->bytes[10] = 'V';
  header->bytes[11] = '0';
  // The version text "3.20" is stored without its dot.
  header->bytes[12] = static_cast<uint8_t>(versionText[0]);
  header->bytes[13] = static_cast<uint8_t>(versionText[2]);
  header->bytes[14] = static_cast<uint8_t>(versionText[3]);
}

int16_t checkDataFileSignature(const uint8_t* header) {
  if (std::memcmp(header, DATA_FILE_SIGNATURE, DATA_FILE_SIGNATURE_SIZE) == 0) return 0;
  reportOtherDataFile();
  return 2;
}

int16_t checkModelAllowed() {
  const uint8_t* image = transferImage.bytes;
  const uint8_t band = image[BAND_BYTE_OFFSET];
  if (std::memcmp(image + MODEL_CODE_OFFSET, REFUSED_MODEL_CODE, MODEL_CODE_LENGTH) == 0 &&
      (band == REFUSED_BAND_1 || band == REFUSED_BAND_2)) {
    reportOtherDataFile();
    return 1;
  }
  return 0;
}

int16_t loadDataFile(const char* name) {
  char path[DATA_FILE_PATH_SIZE];
  buildDataFilePath(dataDirectory, name, path);
  criticalError = 0;
  FILE* file = dosOpenRead(path);
  if (criticalError != 0) {
    if (file != nullptr) std::fclose(file);
    reportDiskError(criticalError);
    return 1;
  }
  if (file == nullptr) return 2;

  // A header or an image cut short reads as erased bytes: whatever the file did not supply is
  // 0xFF, never what an earlier file or memory left there.
  DataFileHeader header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  (void)std::fread(header.bytes, 1, sizeof header.bytes, file);
  if (checkDataFileSignature(header.bytes) != 0) {
    std::fclose(file);
    return 2;
  }
  std::memset(transferImage.bytes, 0xFF, IMAGE_SIZE);
  (void)std::fread(transferImage.bytes, 1, IMAGE_SIZE, file);  // bytes after the image are ignored
  std::fclose(file);
  if (checkModelAllowed() != 0) return 2;

  loadEditImage();
  std::memset(dataFileName, 0, sizeof dataFileName);
  std::snprintf(dataFileName, sizeof dataFileName, "%s", name);
  tableResetRequested = 1;
  lastKey = KEY_ESC;
  return 0;
}

int16_t saveDataFile(const char* name) {
  char path[DATA_FILE_PATH_SIZE];
  buildDataFilePath(dataDirectory, name, path);
  storeEditImage();
  uint8_t content[DATA_FILE_SIZE];
  DataFileHeader header;
  buildDataFileHeader(&header);
  std::memcpy(content, header.bytes, DATA_FILE_HEADER_SIZE);
  std::memcpy(content + DATA_FILE_HEADER_SIZE, transferImage.bytes, IMAGE_SIZE);

  // The file is written beside the old one and renamed over it only when every byte reached the
  // disk, so a failed save leaves the previous file as it was.
  criticalError = 0;
  const int16_t written = dosWriteFileReplacing(path, content, sizeof content);
  if (written == REPLACE_DONE) {
    criticalError = 0;
    std::memset(dataFileName, 0, sizeof dataFileName);
    std::snprintf(dataFileName, sizeof dataFileName, "%s", name);
    lastKey = KEY_ESC;
    return 0;
  }
  if (written == REPLACE_DISK_FULL) {
    errorDiskFull();
    waitAnyKey();
    criticalError = 0;
    return 1;
  }
  if (written == REPLACE_CANNOT_CREATE && criticalError == 0) {
    // The host refused the file (no right to write it or its directory): no data reached the
    // disk, and the user must not take the silence for a save.
    reportDiskError(1);
    return 2;
  }
  // A hard error always shows the disk-error box, even if the handler was not there to record it.
  reportDiskError(criticalError != 0 ? criticalError : 3);
  return 1;
}

int16_t deleteDataFile(const char* name) {
  char path[DATA_FILE_PATH_SIZE];
  buildDataFilePath(dataDirectory, name, path);
  criticalError = 0;
  if (dosDeleteFile(path) == 0) return 0;
  if (criticalError != 0) reportDiskError(criticalError);
  criticalError = 0;
  return 1;
}
