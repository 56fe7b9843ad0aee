// zep71r diff: two data files compared, what differs printed (as text or JSON lines), and the exit
// code that says whether they are equal.
#include "app/verb_diff.h"

#include <cstdio>
#include <string>

#include "app/exit_codes.h"
#include "app/image_json.h"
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
  if (imagesEqual(a.image, b.image)) return EXIT_DONE;
  const std::string& nameA = options.files[0];
  const std::string& nameB = options.files[1];
  const std::string shown = options.json
                                ? imageDiffJson(a.image, b.image, nameA, nameB)
                                : "A: " + nameA + "\nB: " + nameB + "\n\n" + imageDiffText(a.image, b.image);
  return verbPrint(shown) == EXIT_DONE ? EXIT_DIFFERENT : EXIT_FILE;
}
