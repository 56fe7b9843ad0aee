// zep71r build: the data file that a configuration text makes, whole or over a base data file.
#include "app/verb_build.h"

#include <string>

#include "app/exit_codes.h"
#include "app/verb_files.h"
#include "files/config_text.h"

int buildVerb(const VerbOptions& options) {
  const std::string& input = options.files[0];
  const std::string name = input == "-" ? VERB_STANDARD_INPUT : input;
  DataFileContent base;
  std::string reason;
  const bool hasBase = !options.base.empty();
  if (hasBase && verbReadConfiguration("build", options.base, nullptr, &base, &reason) != EXIT_DONE)
    return verbFileFailure("build", reason + "; nothing written");
  std::string text;
  if (verbReadTextFile(input, CONFIG_TEXT_MAX_SIZE, &text, &reason) != EXIT_DONE)
    return verbFileFailure("build", reason + "; nothing written");
  if (!isConfigText(text))
    return verbFileFailure("build", name +
                                        ": not a configuration text (no line format: zep71r-config 1; dump "
                                        "makes one of a data file); nothing written");
  DataFileContent content;
  if (verbTakeConfigText("build", name, text, hasBase ? &base : nullptr, &content, &reason) != EXIT_DONE)
    return verbFileFailure("build", reason + "; nothing written");
  if (verbWriteDataFile(options.output, content.image, &reason, &content.header) != EXIT_DONE)
    return verbFileFailure("build", reason);
  return EXIT_DONE;
}
