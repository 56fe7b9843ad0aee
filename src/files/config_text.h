// The whole configuration of a data file as a YAML text (format: zep71r-config 1), for version
// control, templates and review: the header's version stamp, the model, the options, the monitor
// key, the channels and test frequencies as the screens show them, the signal code table, the
// channel number map, the tuning values and, by image offset, the kept bytes that no key carries,
// so that every one of the 1,074 bytes comes back. A value the ordinary words cannot give back
// (a frequency below the range, a digit that is not BCD, an unknown code) is written as its raw
// bytes. Read back, a text goes through the screens' encodings and refusals (files/config_fields);
// it is refused with the place and the reason of every fault. No files here: the verbs dump and
// build, and every verb that reads a data file, use it through app/verb_files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/config_fields.h"

constexpr size_t CONFIG_TEXT_MAX_SIZE = 256 * 1024;  // the largest text read, bytes
constexpr int32_t CONFIG_TEXT_VERSION = 1;           // the version of the format written and read
extern const char CONFIG_TEXT_FORMAT[];              // "zep71r-config", the format line's word

// Results of readConfigText.
constexpr int16_t CONFIG_TEXT_TAKEN = 0;    // *content holds the data file the text makes
constexpr int16_t CONFIG_TEXT_REFUSED = 1;  // the refusals say why; *content unchanged
constexpr int16_t CONFIG_TEXT_PARTIAL = 2;  // a partial configuration where a whole one is needed

// The text says it is a configuration text: a line "format: zep71r-config ..." at its left edge.
bool isConfigText(std::string_view text);
// The data file of a configuration text. overBase: the text is applied to *content, and may name
// only some keys; otherwise it must be whole and is applied to an erased data file (the header
// this program writes, every image byte 0xFF). Values stored otherwise than written (rounded to
// the raster) are in warnings.
int16_t readConfigText(std::string_view text, DataFileContent* content, bool overBase,
                       std::vector<ConfigTextNote>* refusals, std::vector<ConfigTextNote>* warnings);
// The text of a data file; fileName is named in its comments. 0, or 1 when the text would not give
// the same bytes back (a fault of this program: nothing is to be written then).
int16_t buildConfigText(const DataFileContent& content, const std::string& fileName, std::string* out);
void eraseDataFileContent(DataFileContent* content);  // the header this program writes, the image 0xFF
