/*
 * Loads two data files and compares them through imageDiffText, whose empty result is the test for
 * equality; the heading with both paths is printed only above a real difference.
 */
#include "app/verb_diff.h"

#include <cstdio>
#include <string>

#include "app/exit_codes.h"
#include "app/image_text.h"
#include "app/verb_files.h"

int diffVerb(const VerbOptions& options) {
  RadioImage a, b;
  std::string reason;
  if (verbReadDataFile(options.files[0], &a, &reason) != EXIT_DONE) return verbFileFailure("diff", reason);
  if (verbReadDataFile(options.files[1], &b, &reason) != EXIT_DONE) return verbFileFailure("diff", reason);
  const std::string text = imageDiffText(a, b);
  if (text.empty()) return EXIT_DONE;
  std::printf("A: %s\nB: %s\n\n%s", options.files[0].c_str(), options.files[1].c_str(), text.c_str());
  return EXIT_DIFFERENT;
}
