/*
 * Loads a data file and prints the text imageInfoText makes of it; a failed load prints only its
 * reason, on standard error.
 */
#include "app/verb_info.h"

#include <cstdio>
#include <string>

#include "app/exit_codes.h"
#include "app/image_text.h"
#include "app/verb_files.h"

int infoVerb(const VerbOptions& options) {
  RadioImage image;
  std::string reason;
  if (verbReadDataFile(options.files[0], &image, &reason) != EXIT_DONE)
    return verbFileFailure("info", reason);
  std::fputs(imageInfoText(image, options.files[0]).c_str(), stdout);
  return EXIT_DONE;
}
