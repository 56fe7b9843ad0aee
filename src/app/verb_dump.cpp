#include "app/verb_dump.h"

#include <string>

#include "app/exit_codes.h"
#include "app/verb_files.h"
#include "files/config_text.h"
#include "files/config_yaml_loader.h"

// The name a dump's comments give the data file: the file's own name, without its directory.
static std::string dataFileNameOf(const std::string& path) {
  if (path == "-") return "FILE.DAT";
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int dumpVerb(const VerbOptions& options) {
  const std::string& input = options.files[0];
  DataFileContent content;
  std::string reason;
  if (verbReadConfiguration("dump", input, nullptr, &content, &reason) != EXIT_DONE)
    return verbFileFailure("dump", reason);
  // The text is read back before it is written, which takes the YAML reader.
  if (!configYamlReaderReady(&reason)) return verbFileFailure("dump", reason + "; nothing written");
  std::string text;
  if (buildConfigText(content, dataFileNameOf(input), &text) != 0)
    return verbFileFailure("dump",
                           input +
                               ": its text would not give every byte back, so none is written (a fault "
                               "of this program: please report it with the file)");
  if (verbWriteTextFile(options.output, text, &reason) != EXIT_DONE) return verbFileFailure("dump", reason);
  return EXIT_DONE;
}
