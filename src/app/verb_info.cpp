// zep71r info: a data file's configuration printed as text, or as one JSON line.
#include "app/verb_info.h"

#include <cstdio>
#include <string>

#include "app/exit_codes.h"
#include "app/image_json.h"
#include "app/image_text.h"
#include "app/verb_files.h"

int infoVerb(const VerbOptions& options) {
  DataFileContent content;
  std::string reason;
  if (verbReadConfiguration("info", options.files[0], nullptr, &content, &reason) != EXIT_DONE)
    return verbFileFailure("info", reason);
  const std::string& name = options.files[0];
  return verbPrint(options.json ? imageInfoJson(content.image, name) : imageInfoText(content.image, name));
}
