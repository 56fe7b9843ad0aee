/*
 * Builds the help text in memory from page titles and line counts, then writes it below drive A's
 * host directory.
 */
#include "help_fixture.h"

#include "files_fixture.h"
#include "platform/drive_map.h"

std::string sampleHelpFile(const std::vector<int>& lines) {
  std::string file = "ZEP71R.HLP revision 1\n";
  for (size_t p = 0; p < static_cast<size_t>(HELP_PAGE_COUNT); ++p) {
    // A NUL byte starts each page; appending the literal "\0" would add nothing, as it reads as an
    // empty string.
    file += std::string(1, '\0') + helpPageTitles[p] + "\n\n";
    const int count = p < lines.size() ? lines[p] : 5;
    for (int k = 1; k <= count; ++k)
      file += "Page " + std::to_string(p) + " line " + std::to_string(k) + "\n";
  }
  return file;
}

void installSampleHelpFile(const std::vector<int>& lines) {
  writeBytes(driveHostDirectory('A') + "/ZEP71R/ZEP71R.HLP", sampleHelpFile(lines));
}
