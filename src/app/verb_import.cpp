/*
 * Builds the whole image in memory before the output is touched: first a base, from a data file or
 * a new data set, then the channels of the CSV on top. The output is written only if
 * importChannelCsv takes the list.
 */
#include "app/verb_import.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/verb_files.h"
#include "core/model_table.h"
#include "core/new_data.h"
#include "files/channel_csv.h"

int importVerb(const VerbOptions& options) {
  const std::string& input = options.files[0];
  RadioImage image;
  std::string reason;
  // parseVerbOptions has made sure that exactly one of model and base is given, so an empty model
  // means there is a base to read.
  if (!options.model.empty()) {
    const int16_t index = modelIndexByName(options.model.c_str());
    // An unknown model name is a wrong argument, so it gives EXIT_USAGE and not EXIT_FILE.
    if (index < 0) return verbUsageError(VERB_IMPORT, "no model is called " + options.model);
    initNewDataForModel(image, index);
  } else if (verbReadDataFile(options.base, &image, &reason) != EXIT_DONE) {
    return verbFileFailure("import", reason);
  }
  std::string csv;
  if (verbReadTextFile(input, CHANNEL_CSV_MAX_SIZE, &csv, &reason) != EXIT_DONE)
    return verbFileFailure("import", reason);
  std::vector<ChannelCsvNote> refusals;
  if (importChannelCsv(csv, &image, &refusals) != CHANNEL_CSV_TAKEN) {
    const std::string name = input == "-" ? "(standard input)" : input;
    for (const ChannelCsvNote& refusal : refusals)
      std::fprintf(stderr, "zep71r import: %s:%d: %s\n", name.c_str(), static_cast<int>(refusal.line),
                   refusal.text.c_str());
    std::fprintf(stderr, "zep71r import: nothing written (%zu %s refused)\n", refusals.size(),
                 refusals.size() == 1 ? "line" : "lines");
    return EXIT_FILE;
  }
  if (verbWriteDataFile(options.output, image, &reason) != EXIT_DONE)
    return verbFileFailure("import", reason);
  return EXIT_DONE;
}
