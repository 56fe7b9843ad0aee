#include "app/verb_export.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/verb_exit_codes.h"
#include "app/verb_files.h"
#include "app/verb_options.h"
#include "files/channel_csv.h"

const char* const exportVerbUsage =
    "Usage: zep71r export FILE.DAT [-o FILE.csv]\n"
    "Writes the channels of a data file as CSV (the generic channel-list columns: Location, Name,\n"
    "Frequency, Duplex, Offset, Tone, ..., then BusyLockout and BeatShift) to standard output, or\n"
    "to FILE.csv with -o.\n";

int exportVerb(int argc, char** argv) {
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    std::string value;
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(exportVerbUsage, stdout);
      return VERB_EXIT_DONE;
    }
    int taken = verbOptionValue(argc, argv, &i, "-o", &value);
    if (taken == VERB_OPTION_OTHER) taken = verbOptionValue(argc, argv, &i, "--output", &value);
    if (taken == VERB_OPTION_MISSING)
      return verbUsageError("export", "-o needs a file name", exportVerbUsage);
    if (taken == VERB_OPTION_TAKEN) {
      output = value;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return verbUsageError("export", std::string("unknown option ") + arg, exportVerbUsage);
    } else if (input.empty()) {
      input = arg;
    } else {
      return verbUsageError("export", "one data file only", exportVerbUsage);
    }
  }
  if (input.empty()) return verbUsageError("export", "which data file?", exportVerbUsage);

  RadioImage image;
  if (int status = verbReadDataFile("export", input, &image); status != VERB_EXIT_DONE) return status;
  std::string csv;
  std::vector<ChannelCsvNote> notes;
  buildChannelCsv(image, &csv, &notes);
  for (const ChannelCsvNote& note : notes) std::fprintf(stderr, "zep71r export: %s\n", note.text.c_str());
  return verbWriteTextFile("export", output, csv);
}
