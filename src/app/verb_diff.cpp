// zep71r diff: two data files compared, what differs printed, and the exit code that says whether
// they are equal.
#include "app/verb_diff.h"

#include <cstdio>
#include <string>

#include "app/exit_codes.h"
#include "app/image_text.h"
#include "app/verb_files.h"

int diffVerb(const VerbOptions& options) {
  DataFileContent base, a, b;
  std::string reason;
  // A configuration text that names only some keys is compared as it changes the base.
  const bool hasBase = !options.base.empty();
  if (hasBase && verbReadConfiguration("diff", options.base, nullptr, &base, &reason) != EXIT_DONE)
    return verbFileFailure("diff", reason);
  for (int k = 0; k < 2; ++k) {
    if (verbReadConfiguration("diff", options.files[k], hasBase ? &base : nullptr, k == 0 ? &a : &b,
                              &reason) != EXIT_DONE)
      return verbFileFailure("diff", reason);
  }
  const std::string text = imageDiffText(a.image, b.image);
  if (text.empty()) return EXIT_DONE;
  std::printf("A: %s\nB: %s\n\n%s", options.files[0].c_str(), options.files[1].c_str(), text.c_str());
  return EXIT_DIFFERENT;
}
