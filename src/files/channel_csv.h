// The channels of a data set as the generic channel-list CSV that technicians move channel lists
// in: one row per used channel, the columns Location, Name, Frequency, Duplex, Offset, Tone,
// rToneFreq, cToneFreq, DtcsCode, DtcsPolarity, RxDtcsCode, CrossMode, Mode, TStep, Skip, Power,
// Comment, then this program's BusyLockout and BeatShift. Built from an image, and read back into
// an image with the encodings of the channel table's cells; a row that the radio cannot hold is
// refused with its line number and every reason, and a row stored otherwise than written is
// named. No files and no program state here: the verbs export and import (app/verb_export,
// app/verb_import) read and write them.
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

// A row refused on import, a row stored otherwise than written, or a note on a channel that an
// export could not carry exactly.
struct ChannelCsvNote {
  int32_t line;      // the row's line in the file (1 = the first); 0 for a note of an export
  std::string text;  // what is wrong, e.g. "Location 17 is outside the channels 1-16 of the RV-4470";
                     // every reason of a row, separated by "; "
};

// How an import treats the rows it cannot store, the list's numbering and a list without rows.
struct ChannelCsvImportOptions {
  bool skipBad = false;     // store the rows that fit and name the others; else one refuses the list
  bool renumber = false;    // the rows into channels 1..N in file order, whatever their Location
  bool allowEmpty = false;  // a list without a row to store erases every channel; else it is refused
};

// What an import found in a list.
struct ChannelCsvReport {
  std::vector<ChannelCsvNote> refusals;  // the rows not stored, or what refused the whole list
  std::vector<ChannelCsvNote> warnings;  // rows stored otherwise than written, one note per row
  int32_t rows = 0;                      // rows of channels (after the header, comments, blank lines)
  int32_t stored = 0;                    // of them, the rows stored
};

// Results of importChannelCsv.
constexpr int16_t CHANNEL_CSV_TAKEN = 0;  // every row is in the image
constexpr int16_t CHANNEL_CSV_REFUSED =
    1;  // the list was refused (every reason in the refusals); image unchanged
constexpr int16_t CHANNEL_CSV_PARTIAL =
    2;  // skipBad: the rows of the refusals were left out, the rest stored
// No row to store (a list of only its header, or with skipBad none that fits) and no allowEmpty:
// refused, as taking it would erase every channel; image unchanged.
constexpr int16_t CHANNEL_CSV_EMPTY = 3;

// The CSV text of the used channels 1..capacity of an image, a header line first, lines ended by
// "\n". A channel the format cannot carry exactly (a tone outside the tones of code entry, a DSG
// code outside the picker's list, an encode code on a channel without a transmit frequency) is
// written as well as it can be and noted.
void buildChannelCsv(const RadioImage& image, std::string* out, std::vector<ChannelCsvNote>* notes);

// The channels of a CSV text into an image that already holds the model, band, options and test
// frequencies (a base data set). Columns are found by their header names (any order, any case);
// unknown columns are ignored, and only Frequency and (unless renumbering) Location must be
// there. Lines that begin with '#' and lines of empty fields are no rows; a row may have fewer
// fields than the header (the missing ones are empty), never more. Each row is stored as typing
// it into the channel table would store it; a channel of the image that the CSV does not name is
// erased, records beyond the model's capacity and the test frequencies stay as they are. A row
// stored otherwise than written (a frequency put on the raster, a tone rounded to tenths, a
// frequency outside the model's band, a width other than the radio's Wide/Narrow setting) is named
// in the warnings. One of the results above.
int16_t importChannelCsv(std::string_view text, const ChannelCsvImportOptions& options, RadioImage* image,
                         ChannelCsvReport* report);
