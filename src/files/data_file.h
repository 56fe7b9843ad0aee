// The data file: one radio configuration on disk, a 50-byte header (signature and version stamp)
// followed by the 1,024-byte radio image as the radio holds it, 1,074 bytes in all. Files are read
// into and written from the transferImage; names are resolved in the data directory.
#pragma once
#include <cstdint>

constexpr int16_t DATA_FILE_HEADER_SIZE = 50;    // bytes before the image
constexpr int16_t DATA_FILE_SIZE = 1074;         // header and image
constexpr int16_t DATA_FILE_PATH_SIZE = 60;      // bytes of a path built by buildDataFilePath
constexpr int16_t DATA_FILE_SIGNATURE_SIZE = 6;  // bytes of the signature

extern const uint8_t DATA_FILE_SIGNATURE[DATA_FILE_SIGNATURE_SIZE];  // "ZEP71R", no terminator

// The header: bytes 0-5 the signature, 10-14 'V', '0' and three version digits, the rest 0xFF.
struct DataFileHeader {
  uint8_t bytes[DATA_FILE_HEADER_SIZE];
};

void buildDataFilePath(const char* directory, const char* name, char* out);  // out: 60 bytes
void buildDataFileHeader(DataFileHeader* header);                            // the header this program writes
int16_t checkDataFileSignature(const uint8_t* header);  // 0 ours; 2 after "This file is other data file."
int16_t checkModelAllowed();               // 0 the transferImage may be loaded; 1 after the same message
int16_t loadDataFile(const char* name);    // 0 loaded; 1 disk error reported; 2 cannot open or refused
int16_t saveDataFile(const char* name);    // 0 saved; 1 write failure reported; 2 cannot be created
int16_t deleteDataFile(const char* name);  // 0 deleted; 1 not deleted
