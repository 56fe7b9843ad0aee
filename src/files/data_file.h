// The data file as a format: one radio configuration on disk, a 50-byte header (signature and
// version stamp) followed by the 1,024-byte radio image as the radio holds it, 1,074 bytes in all.
// The bytes are built from an image and parsed into a candidate image; a file is read and written
// whole by its DOS path. No dialogs and no program state beyond the critical-error code here:
// files/load_save runs these for the File commands.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/radio_image.h"

constexpr int16_t DATA_FILE_HEADER_SIZE = 50;    // bytes before the image
constexpr int16_t DATA_FILE_SIZE = 1074;         // header and image
constexpr int16_t DATA_FILE_SIGNATURE_SIZE = 6;  // bytes of the signature

extern const uint8_t DATA_FILE_SIGNATURE[DATA_FILE_SIGNATURE_SIZE];  // "ZEP71R", no terminator

// The header: bytes 0-5 the signature, 10-14 'V', '0' and three version digits, the rest 0xFF.
struct DataFileHeader {
  uint8_t bytes[DATA_FILE_HEADER_SIZE];
};

// Results of parseDataFile and readDataFile.
constexpr int16_t DATA_FILE_READ = 0;           // the candidate holds the file's image
constexpr int16_t DATA_FILE_DISK_ERROR = 1;     // a disk error: criticalError holds its code
constexpr int16_t DATA_FILE_NOT_FOUND = 2;      // no such file, or it cannot be opened
constexpr int16_t DATA_FILE_NOT_OURS = 3;       // no signature: another program's file
constexpr int16_t DATA_FILE_REFUSED_MODEL = 4;  // a model this program must not load
constexpr int16_t DATA_FILE_TOO_SHORT = 5;      // shorter than a data file: cut short, not loaded
constexpr int16_t DATA_FILE_UNREADABLE = 6;     // there, but the host does not let the user read it

void buildDataFileHeader(DataFileHeader* header);                // the header this program writes
void buildDataFileBytes(const RadioImage& image, uint8_t* out);  // header and image: DATA_FILE_SIZE bytes
int16_t checkDataFileSignature(const uint8_t* header);           // 0 ours; 2 another program's file
int16_t checkModelAllowed(const RadioImage& image);              // 0 the image may be loaded; 1 refused
// The image of a file's bytes; bytes after the image are ignored. DATA_FILE_READ,
// DATA_FILE_NOT_OURS, DATA_FILE_TOO_SHORT (fewer than DATA_FILE_SIZE bytes, even with the
// signature) or DATA_FILE_REFUSED_MODEL; the candidate is written only for DATA_FILE_READ.
int16_t parseDataFile(const uint8_t* bytes, size_t size, RadioImage* candidate);
// A DATA_FILE_* result, as parseDataFile, or DATA_FILE_DISK_ERROR, DATA_FILE_NOT_FOUND,
// DATA_FILE_UNREADABLE.
int16_t readDataFile(const char* dosPath, RadioImage* candidate);
// The file of an image, written beside the old one and renamed over it only when every byte
// reached the disk: a REPLACE_* result of the DOS file layer.
int16_t writeDataFile(const char* dosPath, const RadioImage& image);
