// The help file of the default drive tree replaced by the program's own when that one is newer.
#include "print_help/help_install.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "core/settings.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"
#include "print_help/help_file.h"

static const size_t SOURCE_LIMIT = 4 * static_cast<size_t>(HELP_BUFFER_SIZE);  // a help file is far smaller
static const size_t REVISION_LINE_LIMIT = 64;                                  // bytes of a revision line

// The real path of an existing directory, "" when it is none.
static std::string realDirectory(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st;
  // realpath follows links and removes dots, so two spellings of one directory give equal strings.
  if (path.empty() || realpath(path.c_str(), resolved) == nullptr) return "";
  if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  return resolved;
}

// The help path in the settings names the default tree's help directory (whatever its spelling).
static bool helpPathIsDefault(const std::string& defaultDirectory) {
  std::string host;
  if (dosResolvePath(helpDirectory, &host) != DOS_PATH_FOUND) return false;
  const std::string chosen = realDirectory(host);
  // Two directories that do not exist would both give "" and compare equal, hence the test for
  // empty.
  return !chosen.empty() && chosen == realDirectory(defaultDirectory);
}

int16_t refreshDefaultHelpFile(const std::string& treeRoot, const std::string& source) {
  if (treeRoot.empty() || source.empty()) return HELP_COPY_NO_SOURCE;
  const std::string directory = treeRoot + "/ZEP71R";
  const std::string target = directory + "/" + helpFileName;
  const std::string file = realDirectory(source).empty() ? source : source + "/" + helpFileName;

  // One byte over the limit, so that a file that is too large shows as got > SOURCE_LIMIT.
  std::vector<uint8_t> bytes(SOURCE_LIMIT + 1);
  size_t got = 0;
  if (hostReadFile(file, bytes.data(), bytes.size(), &got) != HOST_READ_DONE || got == 0 ||
      got > SOURCE_LIMIT)
    return HELP_COPY_NO_SOURCE;
  const int32_t revision = helpFileRevision(bytes.data(), got);
  if (revision < 0) return HELP_COPY_NO_SOURCE;

  if (!helpPathIsDefault(directory)) return HELP_COPY_OTHER_PATH;

  uint8_t line[REVISION_LINE_LIMIT];
  size_t lineBytes = 0;
  // Stays -1 for a copy that is missing or has no revision line; that is below every valid
  // revision, so the copy is replaced.
  int32_t installed = -1;
  if (hostReadFile(target, line, sizeof line, &lineBytes) == HOST_READ_DONE)
    installed = helpFileRevision(line, lineBytes);
  if (installed >= revision) return HELP_COPY_KEPT;
  return writeFileReplacing(target, bytes.data(), got) == REPLACE_DONE ? HELP_COPY_REPLACED
                                                                       : HELP_COPY_WRITE_FAILED;
}
