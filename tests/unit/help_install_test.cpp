// The default tree's copy of the help file against the program's own: replaced when the program's
// revision is higher or the copy has none, kept otherwise, and never touched when the help path
// names another directory.
#include "print_help/help_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings.h"
#include "files_fixture.h"
#include "platform/drive_map.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

// Puts a revision line, if there is one, before the first NUL, where the pages begin; an empty
// revisionLine makes a file that starts with the NUL. The NUL is built as a string of length 1
// because a literal would end at it.
std::string helpFile(const char* revisionLine, const char* text) {
  return std::string(revisionLine) + std::string(1, '\0') + "General Help\n\n" + text + "\n";
}

TEST(HelpInstall, ReplacesTheDefaultCopyOnlyWithANewerRevision) {
  const TestDrives drives = makeTestDrives();
  const std::string source = drives.root + "/share/ZEP71R.HLP";
  const std::string copy = drives.a + "/ZEP71R/ZEP71R.HLP";
  fs::create_directories(drives.root + "/share");
  fs::create_directories(drives.c + "/MYHELP");
  const std::string program = helpFile("ZEP71R.HLP revision 5\n", "the program's text");

  // The pairs 12 against 5 and 10 against 9 need the revisions compared as numbers: as text "12"
  // sorts before "5", and the newer copy would be overwritten.
  const struct {
    const char* what;
    const char* helpPath;
    std::string installed;  // "" for no copy
    std::string programFile;
    int16_t result;
    // Picks the bytes the copy must hold afterwards: the program's file if true, the installed
    // ones if false.
    bool replaced;
  } cases[] = {
      {"an older copy", "A:\\ZEP71R", helpFile("ZEP71R.HLP revision 4\n", "old"), program, HELP_COPY_REPLACED,
       true},
      {"a copy without a revision line", "A:\\ZEP71R", helpFile("", "someone's own"), program,
       HELP_COPY_REPLACED, true},
      {"no copy", "A:\\ZEP71R", "", program, HELP_COPY_REPLACED, true},
      {"the same revision", "A:\\ZEP71R", helpFile("ZEP71R.HLP revision 5\n", "same"), program,
       HELP_COPY_KEPT, false},
      {"a newer copy", "A:\\ZEP71R", helpFile("ZEP71R.HLP revision 12\n", "newer"), program, HELP_COPY_KEPT,
       false},
      {"the default path spelt otherwise", "a:\\zep71r\\", helpFile("ZEP71R.HLP revision 4\n", "old"),
       program, HELP_COPY_REPLACED, true},
      {"another help path", "C:\\MYHELP", helpFile("ZEP71R.HLP revision 4\n", "old"), program,
       HELP_COPY_OTHER_PATH, false},
      {"a help path that does not exist", "C:\\NOWHERE", helpFile("ZEP71R.HLP revision 4\n", "old"), program,
       HELP_COPY_OTHER_PATH, false},
      {"a program file without a revision", "A:\\ZEP71R", helpFile("ZEP71R.HLP revision 4\n", "old"),
       helpFile("", "unnumbered"), HELP_COPY_NO_SOURCE, false},
      {"a program file revision 10 over 9", "A:\\ZEP71R", helpFile("ZEP71R.HLP revision 9\n", "old"),
       helpFile("ZEP71R.HLP revision 10\n", "ten"), HELP_COPY_REPLACED, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setDefaultPaths();
    // Comes after the defaults are set, so that the row's own help path is the one in force.
    std::snprintf(helpDirectory, sizeof helpDirectory, "%s", c.helpPath);
    writeBytes(source, c.programFile);
    // Clears what the previous row left, without which the "no copy" row would find a file.
    // Removing a file that is not there is no error.
    fs::remove(copy);
    if (!c.installed.empty()) writeBytes(copy, c.installed);
    EXPECT_EQ(refreshDefaultHelpFile(drives.a, source), c.result);
    // The result code alone would not show whether the file was written, so the contents are
    // compared too. The one row without an installed copy expects a replacement, so there is a
    // file to read in every row.
    EXPECT_EQ(readFileBytes(copy), c.replaced ? c.programFile : c.installed);
  }
  // The program's help file may be named by its directory, as at the first run.
  writeBytes(copy, helpFile("ZEP71R.HLP revision 1\n", "old"));
  setDefaultPaths();
  // The source still holds revision 10 from the last row, which is above the copy's revision 1.
  // Only the directory is passed, so the file in it has to be found.
  EXPECT_EQ(refreshDefaultHelpFile(drives.a, drives.root + "/share"), HELP_COPY_REPLACED);
  EXPECT_EQ(readFileBytes(copy), readFileBytes(source));
  EXPECT_EQ(refreshDefaultHelpFile(drives.a, drives.root + "/missing.hlp"), HELP_COPY_NO_SOURCE);
}

}  // namespace
