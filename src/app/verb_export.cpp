// zep71r export: a data file's channels written as the generic channel-list CSV.
#include "app/verb_export.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/verb_files.h"
#include "files/channel_csv.h"

// Takes a data file or a whole configuration text alike, since verbReadDataFile reads both, and
// builds the CSV in memory before writing, so a failed read leaves an older output file as it was.
int exportVerb(const VerbOptions& options) {
  RadioImage image;
  std::string reason;
  if (verbReadDataFile(options.files[0], &image, &reason) != EXIT_DONE)
    return verbFileFailure("export", reason);
  std::string csv;
  std::vector<ChannelCsvNote> notes;
  buildChannelCsv(image, &csv, &notes);
  // Said on stderr, because the CSV itself may be going to standard output.
  for (const ChannelCsvNote& note : notes) std::fprintf(stderr, "zep71r export: %s\n", note.text.c_str());
  if (verbWriteTextFile(options.output, csv, &reason) != EXIT_DONE) return verbFileFailure("export", reason);
  return EXIT_DONE;
}
