// zep71r import: a channel list in CSV into a data file on a base data set, the rows that cannot
// be stored and the ones stored otherwise than written named on stderr as FILE:LINE.
#include "app/verb_import.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/verb_files.h"
#include "core/model_table.h"
#include "core/new_data.h"
#include "files/channel_csv.h"

// Builds a starting image in memory, from a model name or a base file, and has importChannelCsv
// put the list's channels into it. The output is written only after the result has proved neither
// refused nor empty, so those results and a failed read leave an older output file untouched. Row
// notes go through sayNotes, whose prefix tells what became of the row.
static void sayNotes(const std::string& name, const char* kind, const std::vector<ChannelCsvNote>& notes) {
  for (const ChannelCsvNote& note : notes)
    std::fprintf(stderr, "zep71r import: %s:%d: %s%s\n", name.c_str(), static_cast<int>(note.line), kind,
                 note.text.c_str());
}

static const char* rowsWord(size_t count) {
  return count == 1 ? "row" : "rows";
}

int importVerb(const VerbOptions& options) {
  const std::string& input = options.files[0];
  RadioImage image;
  std::string reason;
  // A model name takes precedence: options.base is not read when one is given.
  if (!options.model.empty()) {
    const int16_t index = modelIndexByName(options.model.c_str());
    if (index < 0) return verbUsageError(VERB_IMPORT, "no model is called " + options.model);
    initNewDataForModel(image, index);
  } else if (verbReadDataFile(options.base, &image, &reason) != EXIT_DONE) {
    return verbFileFailure("import", reason);
  }
  std::string csv;
  if (verbReadTextFile(input, CHANNEL_CSV_MAX_SIZE, &csv, &reason) != EXIT_DONE)
    return verbFileFailure("import", reason);
  ChannelCsvImportOptions rules;
  rules.skipBad = options.skipBad;
  rules.renumber = options.renumber;
  rules.allowEmpty = options.allowEmpty;
  ChannelCsvReport report;
  const int16_t result = importChannelCsv(csv, rules, &image, &report);
  const std::string name = input == "-" ? VERB_STANDARD_INPUT : input;
  if (result == CHANNEL_CSV_REFUSED) {
    sayNotes(name, "", report.refusals);
    std::fprintf(stderr, "zep71r import: nothing written (%zu %s refused)\n", report.refusals.size(),
                 report.refusals.size() == 1 ? "line" : "lines");
    return EXIT_FILE;
  }
  // A list without rows and one whose rows were all refused both end here; report.rows tells them
  // apart in the message.
  if (result == CHANNEL_CSV_EMPTY) {
    sayNotes(name, "left out: ", report.refusals);
    std::fprintf(
        stderr,
        "zep71r import: nothing written: %s, and taking it would erase every channel "
        "(--allow-empty takes it)\n",
        report.rows == 0 ? "the list has no rows after its header" : "no row of the list can be stored");
    return EXIT_FILE;
  }
  // Written before the notes are said, so a failed write gives its own reason alone and no row is
  // reported against a file that was not made.
  if (verbWriteDataFile(options.output, image, &reason) != EXIT_DONE)
    return verbFileFailure("import", reason);
  sayNotes(name, "left out: ", report.refusals);
  sayNotes(name, "warning: ", report.warnings);
  // With 8 stored of 10 rows and 2 refusals this says "8 of 10 rows written to OUT.DAT, 2 left
  // out". The separate exit code lets a script tell this from a full import.
  if (result == CHANNEL_CSV_PARTIAL) {
    std::fprintf(stderr, "zep71r import: %d of %d %s written to %s, %zu left out\n",
                 static_cast<int>(report.stored), static_cast<int>(report.rows),
                 rowsWord(static_cast<size_t>(report.rows)), options.output.c_str(), report.refusals.size());
    return EXIT_IMPORT_PARTIAL;
  }
  return EXIT_DONE;
}
