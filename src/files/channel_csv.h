// The channels of a data set as the generic channel-list CSV that technicians move channel lists
// in: one row per used channel, the columns Location, Name, Frequency, Duplex, Offset, Tone,
// rToneFreq, cToneFreq, DtcsCode, DtcsPolarity, RxDtcsCode, CrossMode, Mode, TStep, Skip, Power,
// Comment, then this program's BusyLockout and BeatShift. Built from an image, and read back into
// an image with the encodings of the channel table's cells; a row that the radio cannot hold is
// refused with its line number. No files and no program state here: the verbs export and import
// (app/verb_export, app/verb_import) read and write them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/radio_image.h"

constexpr int16_t CHANNEL_CSV_COLUMNS = 19;                       // columns of an exported row
extern const char* const channelCsvColumns[CHANNEL_CSV_COLUMNS];  // their names, in order
constexpr int64_t CHANNEL_CSV_PLAIN_SHIFT_MAX = 1000000;          // 10 MHz in 10 Hz units
constexpr size_t CHANNEL_CSV_MAX_SIZE = 1 << 20;                  // the largest list read, bytes

// A row refused on import, or a note on a channel that an export could not carry exactly.
struct ChannelCsvNote {
  int32_t line;      // the row's line in the file (1 = the first); 0 for a note of an export
  std::string text;  // what is wrong, e.g. "Location 17 is outside the channels 1-16 of the RV-4470"
};

// Results of importChannelCsv.
constexpr int16_t CHANNEL_CSV_TAKEN = 0;    // the channels are in the image
constexpr int16_t CHANNEL_CSV_REFUSED = 1;  // rows were refused (every one in the notes); image unchanged

// The CSV text of the used channels 1..capacity of an image, a header line first, lines ended by
// "\n". A channel the format cannot carry exactly (a tone or DSG code outside the tables, an encode
// code on a channel without a transmit frequency) is written as well as it can be and noted.
void buildChannelCsv(const RadioImage& image, std::string* out, std::vector<ChannelCsvNote>* notes);

// The channels of a CSV text into an image that already holds the model, band, options and test
// frequencies (a base data set). Columns are found by their header names (any order, any case);
// unknown columns are ignored, and only Location and Frequency must be there. Each row is stored as
// typing it into the channel table would store it; a channel of the image that the CSV does not
// name is erased, records beyond the model's capacity and the test frequencies stay as they are.
// CHANNEL_CSV_TAKEN, or CHANNEL_CSV_REFUSED with every refused row in `refusals`.
int16_t importChannelCsv(std::string_view text, RadioImage* image, std::vector<ChannelCsvNote>* refusals);
