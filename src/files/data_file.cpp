// The data file as a format: its 1,074 bytes built from an image and parsed into a candidate, and
// the file read and written whole by its DOS path.
#include "files/data_file.h"

#include <cstdio>
#include <cstring>

#include "core/program_state.h"
#include "core/version.h"
#include "platform/dos_files.h"

const uint8_t DATA_FILE_SIGNATURE[DATA_FILE_SIGNATURE_SIZE] = {'Z', 'E', 'P', '7', '1', 'R'};

// The model that shares the signature but whose UHF bands this program must not load.
static const char REFUSED_MODEL_CODE[MODEL_CODE_LENGTH + 1] = "4052P";
static const uint8_t REFUSED_BAND_1 = 0xF7;
static const uint8_t REFUSED_BAND_2 = 0xF8;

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

void buildDataFileBytes(const RadioImage& image, uint8_t* out) {
  DataFileHeader header;
  buildDataFileHeader(&header);
  std::memcpy(out, header.bytes, DATA_FILE_HEADER_SIZE);
  std::memcpy(out + DATA_FILE_HEADER_SIZE, image.bytes, IMAGE_SIZE);
}

int16_t checkDataFileSignature(const uint8_t* header) {
  return std::memcmp(header, DATA_FILE_SIGNATURE, DATA_FILE_SIGNATURE_SIZE) == 0 ? 0 : 2;
}

int16_t checkModelAllowed(const RadioImage& image) {
  const uint8_t band = image.bytes[BAND_BYTE_OFFSET];
  if (std::memcmp(image.bytes + MODEL_CODE_OFFSET, REFUSED_MODEL_CODE, MODEL_CODE_LENGTH) == 0 &&
      (band == REFUSED_BAND_1 || band == REFUSED_BAND_2))
    return 1;
  return 0;
}

int16_t parseDataFile(const uint8_t* bytes, size_t size, RadioImage* candidate) {
  if (size < DATA_FILE_SIGNATURE_SIZE || checkDataFileSignature(bytes) != 0) return DATA_FILE_NOT_OURS;
  // A file cut short (a copy broken off, a full disk) would replace the data with erased bytes.
  if (size < static_cast<size_t>(DATA_FILE_SIZE)) return DATA_FILE_TOO_SHORT;
  RadioImage image;
  std::memcpy(image.bytes, bytes + DATA_FILE_HEADER_SIZE, IMAGE_SIZE);
  if (checkModelAllowed(image) != 0) return DATA_FILE_REFUSED_MODEL;
  *candidate = image;
  return DATA_FILE_READ;
}

int16_t readDataFile(const char* dosPath, RadioImage* candidate) {
  criticalError = 0;
  FILE* file = dosOpenRead(dosPath);
  if (criticalError != 0) {
    if (file != nullptr) std::fclose(file);
    return DATA_FILE_DISK_ERROR;
  }
  // A file that is there but cannot be opened is one the host does not let the user read.
  if (file == nullptr) return dosFileExists(dosPath) ? DATA_FILE_UNREADABLE : DATA_FILE_NOT_FOUND;
  uint8_t bytes[DATA_FILE_SIZE];
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);  // bytes after the image are ignored
  std::fclose(file);
  return parseDataFile(bytes, got, candidate);
}

int16_t writeDataFile(const char* dosPath, const RadioImage& image) {
  uint8_t content[DATA_FILE_SIZE];
  buildDataFileBytes(image, content);
  return dosWriteFileReplacing(dosPath, content, sizeof content);
}
