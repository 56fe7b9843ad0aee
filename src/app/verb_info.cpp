// zep71r info: a data file's configuration printed as text.
#include "app/verb_info.h"

#include <cstdio>
#include <string>

#include "app/exit_codes.h"
#include "app/image_text.h"
#include "app/verb_files.h"

int infoVerb(const VerbOptions& options) {
  DataFileContent content;
  std::string reason;
  if (verbReadConfiguration("info", options.files[0], nullptr, &content, &reason) != EXIT_DONE)
    return verbFileFailure("info", reason);
  std::fputs(imageInfoText(content.image, options.files[0]).c_str(), stdout);
  return EXIT_DONE;
}
