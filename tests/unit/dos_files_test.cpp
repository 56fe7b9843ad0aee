// DOS files on the host: drive mapping, path resolution, critical errors, the file operations and
// the replacing write, on temporary drives.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "files_fixture.h"
#include "injected_file_ops.h"

namespace fs = std::filesystem;

namespace {

// The arguments of one critical error call, kept so that a test can check afterwards how many were
// raised, for which drive and with which code.
struct CriticalCall {
  uint16_t info;
  uint16_t code;
};
// At file scope because recordCall has no parameter through which to reach a test object. SetUp
// empties it; a test that checks several cases in a loop must empty it again before each one.
std::vector<CriticalCall> criticalCalls;

int recordCall(uint16_t info, uint16_t code) {
  criticalCalls.push_back({info, code});
  return 0;
}

// The stream is closed on return, so the content is in the file before the code under test opens
// it. An existing file is cut to nothing first, and the write goes through a symbolic link to its
// target.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A file that is missing reads as an empty string, just like an empty one, so a test for absence
// has to use fs::exists.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when a directory without write permission still takes new files (the tests run as root).
bool permissionsAreIgnored(const fs::path& lockedDir) {
  // Creates a real file because the mode bits do not bind the superuser. The probe is removed
  // again so that later checks of the directory's names do not find it.
  fs::path probe = lockedDir / "probe";
  FILE* f = fopen(probe.c_str(), "w");
  if (f == nullptr) return false;
  fclose(f);
  unlink(probe.c_str());
  return true;
}

// Gives each test a fresh temporary directory as drive A:, with critical errors recorded instead
// of shown. Tests may replace hostFileOps to inject faults and may take permissions away; TearDown
// undoes both. Only A: is mapped here, so a test that needs another letter maps it itself.
class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place with
    // the name it chose.
    char pattern[] = "/tmp/dos_files_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    setDriveDirectory('A', root.string());
    criticalCalls.clear();
    dosSetCriticalErrorHandler(recordCall);
    savedOps = hostFileOps;
  }
  void TearDown() override {
    // Restored here and not only at the end of a test, because a failed ASSERT leaves the test
    // early and its injected faults would reach the next one.
    hostFileOps = savedOps;
    std::error_code ignored;
    // A directory left at 0555 could not be emptied by an ordinary user, so the owner's rights are
    // given back before remove_all.
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root, ignored);
  }
  fs::path root;
  HostFileOps savedOps;
};

// ---------------------------------------------------------------------------------------------
// Drive mapping

TEST_F(DosFilesTest, DriveLettersMapCaseInsensitivelyAndUnmap) {
  // The slashes at the end are dropped, so host paths built from the mapping do not get doubled
  // ones.
  setDriveDirectory('c', root.string() + "//");
  EXPECT_EQ(driveHostDirectory('C'), root.string());
  EXPECT_TRUE(isDriveMapped('c'));
  // An empty directory removes the mapping; a drive name that is not a letter, like '1' below, is
  // ignored.
  setDriveDirectory('C', "");
  EXPECT_FALSE(isDriveMapped('C'));
  EXPECT_EQ(driveHostDirectory('c'), "");
  setDriveDirectory('1', root.string());
  EXPECT_FALSE(isDriveMapped('1'));

  // A relative directory is fixed against the current directory when it is mapped.
  ASSERT_EQ(chdir(root.c_str()), 0);
  // "sub" is not created: a mapping does not need its directory to exist, which is how other tests
  // play a missing disk. The expected value uses current_path, because that has symbolic links
  // resolved and root may not.
  setDriveDirectory('D', "sub");
  EXPECT_EQ(driveHostDirectory('D'), (fs::current_path() / "sub").string());
}

TEST_F(DosFilesTest, DefaultUserDataDirectoryUsesXdgThenHome) {
  // Only an absolute XDG_DATA_HOME is used. A relative, empty or unset one falls back to
  // .local/share under HOME; nullptr stands for unset.
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data/home", "/home/u", "/data/home/zep71r"},
      {"relative", "/home/u", "/home/u/.local/share/zep71r"},
      {nullptr, "/home/u", "/home/u/.local/share/zep71r"},
      {"", "/home/u", "/home/u/.local/share/zep71r"},
  };
  for (const Case& c : cases) {
    // setenv needs a string, so the unset case has to remove the variable instead of passing the
    // null pointer on.
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(defaultUserDataDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(homeDirectory(), "/home/u");
}

TEST_F(DosFilesTest, DefaultDriveTreeIsCreatedWithTheHelpFile) {
  fs::path helpDir = root / "help";
  fs::create_directory(helpDir);
  writeText(helpDir / "ZEP71R.HLP", "help pages");
  // Neither "deep" nor "share" exists yet, so the call has to make the parent directories too. The
  // help source is given as a directory first, and the file is found in it by name.
  fs::path drive = root / "deep" / "share" / "zep71r";

  EXPECT_EQ(createDefaultDriveTree(drive.string(), helpDir.string()), 0);
  EXPECT_TRUE(fs::is_directory(drive / "ZEP71R" / "DATA"));
  EXPECT_EQ(readText(drive / "ZEP71R" / "ZEP71R.HLP"), "help pages");

  // A later run keeps the help file that is there; a help source given as the file works too.
  writeText(drive / "ZEP71R" / "ZEP71R.HLP", "user's own");
  EXPECT_EQ(createDefaultDriveTree(drive.string(), (helpDir / "ZEP71R.HLP").string()), 0);
  EXPECT_EQ(readText(drive / "ZEP71R" / "ZEP71R.HLP"), "user's own");

  // A help source that cannot be found is no failure: the tree is made without the help file and
  // the result is still 0.
  fs::path other = root / "other";
  EXPECT_EQ(createDefaultDriveTree(other.string(), (root / "missing.hlp").string()), 0);
  EXPECT_TRUE(fs::is_directory(other / "ZEP71R" / "DATA"));
  EXPECT_FALSE(fs::exists(other / "ZEP71R" / "ZEP71R.HLP"));

  // With a plain file where the drive directory should be, no tree can be made, and that is the
  // failure reported as 1.
  writeText(root / "afile", "x");
  EXPECT_EQ(createDefaultDriveTree((root / "afile").string(), ""), 1);
}

// ---------------------------------------------------------------------------------------------
// Path resolution

TEST_F(DosFilesTest, PathsResolveCaseInsensitivelyInsideTheDrive) {
  // The host names are in mixed case on purpose. The expected paths show that a part which exists
  // keeps the host's spelling, while a part which does not is put in upper case:
  // ZEP71R\DATA\new.dat becomes zep71r/Data/NEW.DAT.
  fs::create_directories(root / "zep71r" / "Data");
  writeText(root / "zep71r" / "Data" / "x.dat", "");
  // Three files whose names differ only in case. ABC.DAT matches none exactly, so the first in
  // byte order wins, and capitals sort before small letters: ABC.dat, Abc.Dat, abc.dat.
  for (const char* variant : {"abc.dat", "Abc.Dat", "ABC.dat"})
    writeText(root / "zep71r" / "Data" / variant, "");
  setDriveDirectory('C', root.string());
  const std::string r = root.string();
  const std::string data = r + "/zep71r/Data";

  struct Case {
    // A std::string and not a char pointer, because one case carries a NUL inside the path and
    // passes its length of 14 so that the part after the NUL is seen and refused.
    std::string dosPath;
    // ".." stops at the drive's root, so a path can climb no higher: A:\..\..\..\etc\passwd ends
    // as ETC/PASSWD below root. A path without a drive letter is invalid, while a good letter with
    // no mapping is a state of its own.
    int16_t state;
    std::string host;
  } cases[] = {
      {"A:\\ZEP71R\\DATA\\X.DAT", DOS_PATH_FOUND, data + "/x.dat"},
      {"a:/zep71r/data/X.dat", DOS_PATH_FOUND, data + "/x.dat"},
      {"A:\\ZEP71R\\DATA\\abc.dat", DOS_PATH_FOUND, data + "/abc.dat"},  // the exact spelling
      {"A:\\ZEP71R\\DATA\\ABC.DAT", DOS_PATH_FOUND, data + "/ABC.dat"},  // first variant in byte order
      {"A:\\..\\..\\ZEP71R\\.\\DATA\\\\X.DAT", DOS_PATH_FOUND, data + "/x.dat"},
      {"A:\\ZEP71R\\..\\ZEP71R\\DATA\\..\\DATA\\x.dat", DOS_PATH_FOUND, data + "/x.dat"},
      {"C:\\..\\..\\X", DOS_PATH_NEW, r + "/X"},
      {"A:\\..\\..\\..\\etc\\passwd", DOS_PATH_NO_DIRECTORY, r + "/ETC/PASSWD"},
      {"A:/..//../x/", DOS_PATH_NEW, r + "/X"},
      {"A:", DOS_PATH_FOUND, r},
      {"A:\\", DOS_PATH_FOUND, r},
      {"A:\\..", DOS_PATH_FOUND, r},
      {"A:X.DAT", DOS_PATH_NEW, r + "/X.DAT"},
      {"A:\\ZEP71R\\DATA\\new.dat", DOS_PATH_NEW, data + "/NEW.DAT"},
      {"A:\\NOPE\\x.dat", DOS_PATH_NO_DIRECTORY, r + "/NOPE/X.DAT"},
      {"A:\\ZEP71R\\DATA\\X.DAT\\Y", DOS_PATH_NO_DIRECTORY, data + "/x.dat/Y"},
      {"ZEP71R\\DATA", DOS_PATH_INVALID, ""},
      {"\\ZEP71R", DOS_PATH_INVALID, ""},
      {"", DOS_PATH_INVALID, ""},
      {"1:\\X", DOS_PATH_INVALID, ""},
      {std::string("A:\\X.DAT\0\\..\\Y", 14), DOS_PATH_INVALID, ""},
      {"Q:\\X.DAT", DOS_PATH_UNMAPPED, ""},
  };
  for (const Case& c : cases) {
    // A starting text that no case expects: it proves that an invalid or unmapped path empties the
    // result and does not leave the caller's old value in it.
    std::string host = "unchanged";
    EXPECT_EQ(dosResolvePath(c.dosPath, &host), c.state) << c.dosPath;
    EXPECT_EQ(host, c.host) << c.dosPath;
  }

  setDriveDirectory('B', (root / "gone").string());
  std::string host;
  EXPECT_EQ(dosResolvePath("B:\\X.DAT", &host), DOS_PATH_DRIVE_NOT_READY);
  EXPECT_TRUE(criticalCalls.empty());  // resolving alone raises nothing
}

// ---------------------------------------------------------------------------------------------
// Critical errors

TEST(HostErrorOutcomeTest, ErrnoMapsToWhatDosReports) {
  // Trouble with the device or medium is critical, lack of room is a full disk, and trouble with a
  // name or a right is an ordinary failure. The code is 0 unless the kind is critical.
  struct Case {
    int hostErrno;
    int16_t kind;
    uint16_t code;
  } cases[] = {
      {0, HOST_ERROR_NONE, 0},
      {EROFS, HOST_ERROR_CRITICAL, CRITICAL_WRITE_PROTECT},
      {ENOMEDIUM, HOST_ERROR_CRITICAL, CRITICAL_DRIVE_NOT_READY},
      {ENXIO, HOST_ERROR_CRITICAL, CRITICAL_DRIVE_NOT_READY},
      {EIO, HOST_ERROR_CRITICAL, CRITICAL_GENERAL_FAILURE},
      {ESTALE, HOST_ERROR_CRITICAL, CRITICAL_GENERAL_FAILURE},
      {ENOSPC, HOST_ERROR_DISK_FULL, 0},
      {EDQUOT, HOST_ERROR_DISK_FULL, 0},
      {EFBIG, HOST_ERROR_DISK_FULL, 0},
      {ENOENT, HOST_ERROR_ORDINARY, 0},
      {ENOTDIR, HOST_ERROR_ORDINARY, 0},
      {EACCES, HOST_ERROR_ORDINARY, 0},
      {EPERM, HOST_ERROR_ORDINARY, 0},
      {EISDIR, HOST_ERROR_ORDINARY, 0},
      {ENAMETOOLONG, HOST_ERROR_ORDINARY, 0},
  };
  for (const Case& c : cases) {
    HostErrorOutcome outcome = hostErrorOutcome(c.hostErrno);
    EXPECT_EQ(outcome.kind, c.kind) << strerror(c.hostErrno);
    EXPECT_EQ(outcome.criticalCode, c.code) << strerror(c.hostErrno);
  }
}

TEST_F(DosFilesTest, MissingDrivesRaiseDriveNotReadyAndMissingFilesDoNot) {
  // The drive is there and only the file is missing, so each call fails through its return value
  // and the handler is not called.
  EXPECT_EQ(dosOpenRead("A:\\NOFILE.DAT"), nullptr);
  EXPECT_FALSE(dosFileExists("A:\\NOFILE.DAT"));
  EXPECT_EQ(dosDeleteFile("A:\\NOFILE.DAT"), -1);
  EXPECT_TRUE(criticalCalls.empty());

  // A mapped drive whose directory is missing: a disk not inserted. AL holds the drive number.
  setDriveDirectory('A', (root / "gone").string());
  EXPECT_EQ(dosOpenRead("A:\\X.DAT"), nullptr);
  EXPECT_EQ(dosOpenWrite("a:\\X.DAT"), nullptr);
  ASSERT_EQ(criticalCalls.size(), 2u);
  EXPECT_EQ(criticalCalls[0].code, CRITICAL_DRIVE_NOT_READY);
  EXPECT_EQ(criticalCalls[0].info, CRITICAL_INFO_ACTIONS | 0);
  // The same drive number as the read before it, with the write bit added: the handler can tell
  // from info which kind of access failed. The small "a:" still counts as drive 0.
  EXPECT_EQ(criticalCalls[1].info, CRITICAL_INFO_ACTIONS | CRITICAL_INFO_WRITE | 0);
  // A failed open for writing must not create the drive's directory, or the missing disk would
  // seem to be inserted from then on.
  EXPECT_FALSE(fs::exists(root / "gone"));

  // An unmapped diskette drive has no disk; an unmapped C: to Z: is an invalid drive.
  criticalCalls.clear();
  EXPECT_FALSE(dosDirectoryExists("B:\\"));
  ASSERT_EQ(criticalCalls.size(), 1u);
  EXPECT_EQ(criticalCalls[0].code, CRITICAL_DRIVE_NOT_READY);
  // The low byte alone is the drive number, 0 for A: and 1 for B:; the action bits lie above it,
  // so they are masked off.
  EXPECT_EQ(criticalCalls[0].info & 0xFF, 1);
  criticalCalls.clear();
  EXPECT_FALSE(dosDirectoryExists("Q:\\"));
  EXPECT_TRUE(criticalCalls.empty());

  // With no handler set, a drive that is not ready still fails the call, and nothing is recorded.
  dosSetCriticalErrorHandler(nullptr);
  EXPECT_FALSE(dosFileExists("B:\\X.DAT"));
  EXPECT_TRUE(criticalCalls.empty());
}

// ---------------------------------------------------------------------------------------------
// File operations

TEST_F(DosFilesTest, FilesAreCreatedInUpperCaseAndFoundInAnyCase) {
  fs::create_directories(root / "zep71r" / "data");
  FILE* out = dosOpenWrite("A:\\ZEP71R\\DATA\\new.dat");
  ASSERT_NE(out, nullptr);
  fputs("content", out);
  // Closed before the file is read back, because until then the text may still be in the stream's
  // buffer.
  fclose(out);
  EXPECT_EQ(readText(root / "zep71r" / "data" / "NEW.DAT"), "content");

  FILE* in = dosOpenRead("a:\\zep71r\\data\\New.Dat");
  ASSERT_NE(in, nullptr);
  // Zeroed so that the seven bytes read form a terminated string. The read asks for 16, so
  // anything stored after "content" would raise the count.
  char buffer[16] = {};
  EXPECT_EQ(fread(buffer, 1, sizeof buffer, in), 7u);
  fclose(in);
  EXPECT_STREQ(buffer, "content");

  EXPECT_TRUE(dosFileExists("A:\\ZEP71R\\DATA\\NEW.DAT"));
  // The file check and the directory check exclude each other: a directory is not reported as a
  // file, nor a file as a directory.
  EXPECT_FALSE(dosFileExists("A:\\ZEP71R\\DATA"));
  EXPECT_TRUE(dosDirectoryExists("A:\\ZEP71R\\DATA"));
  EXPECT_TRUE(dosDirectoryExists("A:\\"));
  EXPECT_FALSE(dosDirectoryExists("A:\\ZEP71R\\DATA\\NEW.DAT"));
  EXPECT_EQ(dosOpenRead("A:\\ZEP71R\\DATA"), nullptr);  // a directory is not a file
  EXPECT_EQ(dosOpenWrite("A:\\ZEP71R\\DATA"), nullptr);
  EXPECT_EQ(dosOpenWrite("A:\\ZEP71R\\NODIR\\X.DAT"), nullptr);
  EXPECT_TRUE(criticalCalls.empty());
}

TEST_F(DosFilesTest, DeleteRemovesOnlyFiles) {
  writeText(root / "old.dat", "x");
  fs::create_directory(root / "SUB.DAT");
  EXPECT_EQ(dosDeleteFile("A:\\OLD.DAT"), 0);
  EXPECT_FALSE(fs::exists(root / "old.dat"));
  EXPECT_EQ(dosDeleteFile("A:\\OLD.DAT"), -1);
  // A directory is left alone even when its name looks like a data file's. That is an ordinary
  // failure, as is deleting a file already gone.
  EXPECT_EQ(dosDeleteFile("A:\\SUB.DAT"), -1);
  EXPECT_TRUE(fs::is_directory(root / "SUB.DAT"));
  EXPECT_TRUE(criticalCalls.empty());
}

TEST_F(DosFilesTest, DeleteRefusesAReadOnlyFile) {
  writeText(root / "KEEP.DAT", "x");
  // On the host, removing a file needs rights on its directory, not on the file, so a bare unlink
  // would succeed here. The refusal has to come from a check of the file itself.
  chmod((root / "KEEP.DAT").c_str(), 0444);
  if (access((root / "KEEP.DAT").c_str(), W_OK) == 0) GTEST_SKIP() << "file permissions are not enforced";
  EXPECT_EQ(dosDeleteFile("A:\\KEEP.DAT"), -1);
  EXPECT_TRUE(fs::exists(root / "KEEP.DAT"));
  EXPECT_TRUE(criticalCalls.empty());
}

TEST_F(DosFilesTest, FindFilesListsDosNamesWithTheExtension) {
  // Names that DOS could not hold are left out: a base longer than eight characters, a space, a
  // plus sign, a second dot or nothing before the dot. The extension must match whole, so .DATA
  // and .DA do not count as DAT. DUP.DAT and dup.dat fold into one entry.
  for (const char* name :
       {"x.dat", "ABC.Dat", "12345678.DAT", "DUP.DAT", "dup.dat", "TWELVECHARS.DAT", "MY FILE.DAT", "Q+1.DAT",
        "A.B.DAT", ".HIDDEN.DAT", ".DAT", "Y.TXT", "NOEXT", "Z.DATA", "W.DA"}) {
    writeText(root / name, "");
  }
  fs::create_directory(root / "DIR.DAT");
  // A link is judged by what it points to: the one to a file is listed, the one to a directory is
  // not.
  fs::create_symlink(root / "x.dat", root / "LINK.DAT");
  fs::create_symlink(root / "DIR.DAT", root / "DIRLINK.DAT");
  const std::vector<std::string> expected = {"12345678.DAT", "ABC.DAT", "DUP.DAT", "LINK.DAT", "X.DAT"};

  std::vector<std::string> names;
  EXPECT_EQ(dosFindFiles("A:\\", "DAT", &names, 400), 5);
  EXPECT_EQ(names, expected);
  names.clear();
  EXPECT_EQ(dosFindFiles("a:", ".dat", &names, 400), 5);
  EXPECT_EQ(names, expected);
  // The list is not cleared before this call and holds five names. Getting exactly the first two
  // shows that the call replaces the list and that the limit cuts it in sorted order.
  EXPECT_EQ(dosFindFiles("A:\\", ".DAT", &names, 2), 2);
  EXPECT_EQ(names, std::vector<std::string>(expected.begin(), expected.begin() + 2));
  EXPECT_EQ(dosFindFiles("A:\\", "TXT", &names, 400), 1);
  EXPECT_TRUE(criticalCalls.empty());

  // -1 means there is no such directory and raises no critical error; -2 below means that the
  // drive is not ready and raises one. The names of the earlier call are gone after the failure.
  EXPECT_EQ(dosFindFiles("A:\\NODIR", "DAT", &names, 400), -1);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(dosFindFiles("A:\\X.DAT", "DAT", &names, 400), -1);
  EXPECT_TRUE(criticalCalls.empty());
  setDriveDirectory('A', (root / "gone").string());
  EXPECT_EQ(dosFindFiles("A:\\", "DAT", &names, 400), -2);
  ASSERT_EQ(criticalCalls.size(), 1u);
  EXPECT_EQ(criticalCalls[0].code, CRITICAL_DRIVE_NOT_READY);
}

TEST_F(DosFilesTest, FindFilesStopsAtTheLimit) {
  // Starting at 1000 gives the numbers one length, so name order is number order. The host lists a
  // directory in no promised order, so ending at F1399 shows that the names are sorted before the
  // limit cuts them.
  for (int i = 0; i < 500; ++i) writeText(root / ("F" + std::to_string(1000 + i) + ".DAT"), "");
  std::vector<std::string> names;
  EXPECT_EQ(dosFindFiles("A:\\", "DAT", &names, 400), 400);
  ASSERT_EQ(names.size(), 400u);
  EXPECT_EQ(names.front(), "F1000.DAT");
  EXPECT_EQ(names.back(), "F1399.DAT");
}

TEST_F(DosFilesTest, FreeSpaceOfADrive) {
  uint32_t bytes = 0;
  EXPECT_EQ(dosFreeSpace('a', &bytes), 0);
  EXPECT_GT(bytes, 0u);
  EXPECT_TRUE(criticalCalls.empty());

  // -1 is a drive that does not exist and raises nothing, while -2 is one without a disk and calls
  // the handler.
  EXPECT_EQ(dosFreeSpace('Q', &bytes), -1);
  EXPECT_TRUE(criticalCalls.empty());
  EXPECT_EQ(dosFreeSpace('B', &bytes), -2);
  setDriveDirectory('A', (root / "gone").string());
  EXPECT_EQ(dosFreeSpace('A', &bytes), -2);
  // The first call left a figure above zero here, so the 0 shows that a failure does not leave an
  // old amount for the caller to use.
  EXPECT_EQ(bytes, 0u);
  ASSERT_EQ(criticalCalls.size(), 2u);
  EXPECT_EQ(criticalCalls[0].code, CRITICAL_DRIVE_NOT_READY);
  EXPECT_EQ(criticalCalls[1].info & 0xFF, 0);
}

TEST(ClampFreeBytesTest, LargeDisksReportTheLargestDosValue) {
  // The result is capped at what 32 bits hold. (2^20 - 1) blocks of 4096 make 0xFFFFF000 and still
  // fit; one block more makes 2^32, which would wrap to 0 and look like a full disk. A block size
  // of 0 must give 0 and not end in a division by zero.
  struct Case {
    uint64_t blocks, blockSize;
    uint32_t expected;
  } cases[] = {
      {10, 4096, 40960},
      {0, 4096, 0},
      {0xFFFFFFFFull, 1, 0xFFFFFFFFu},
      {1ull << 20, 4096, 0xFFFFFFFFu},  // exactly 4 GiB
      {(1ull << 20) - 1, 4096, 0xFFFFF000u},
      {UINT64_MAX, 4096, 0xFFFFFFFFu},  // the product would wrap in 64 bits
      {5, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(clampFreeBytes(c.blocks, c.blockSize), c.expected) << c.blocks;
}

// ---------------------------------------------------------------------------------------------
// Replacing writes

TEST_F(DosFilesTest, ReplacingWriteReplacesAndKeepsPermissions) {
  fs::path target = root / "X.DAT";
  // Longer than the new text, so that a write over the old bytes without cutting the file would
  // leave a visible tail.
  writeText(target, "old content that is longer");
  // A mode for the owner alone: the replacing file is a new one and must be given the old file's
  // permissions, or saving would open it to others.
  chmod(target.c_str(), 0600);
  const std::string text = "new";
  EXPECT_EQ(writeFileReplacing(target.string(), reinterpret_cast<const uint8_t*>(text.data()), text.size()),
            REPLACE_DONE);
  EXPECT_EQ(readText(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The listing shows that the temporary file is gone as well.
  EXPECT_EQ(directoryNames(root), std::vector<std::string>{"X.DAT"});

  // The DOS form finds the file in any case and creates a new one in upper case.
  EXPECT_EQ(dosWriteFileReplacing("A:\\x.dat", reinterpret_cast<const uint8_t*>("again"), 5), REPLACE_DONE);
  EXPECT_EQ(readText(target), "again");
  // Zero bytes are a valid content: the call succeeds and leaves an empty file.
  EXPECT_EQ(dosWriteFileReplacing("A:\\fresh.dat", reinterpret_cast<const uint8_t*>(""), 0), REPLACE_DONE);
  EXPECT_EQ(directoryNames(root), (std::vector<std::string>{"FRESH.DAT", "X.DAT"}));
  EXPECT_TRUE(criticalCalls.empty());
}

TEST_F(DosFilesTest, FailedReplacingWriteLeavesTheOldFile) {
  struct Case {
    const char* what;
    // With one byte a write, writesBeforeFailure is also the number of bytes already stored: 3 in
    // the first case. EROFS and EACCES both fail the open, but only the first is critical.
    int openErrno, writeErrno, syncErrno, writesBeforeFailure;
    int16_t result;
    int criticalCode;  // -1: no critical error
  } cases[] = {
      {"disk full on write", 0, ENOSPC, 0, 3, REPLACE_DISK_FULL, -1},
      {"quota on write", 0, EDQUOT, 0, 0, REPLACE_DISK_FULL, -1},
      {"device takes no more", 0, -1, 0, 2, REPLACE_DISK_FULL, -1},
      {"I/O error on write", 0, EIO, 0, 1, REPLACE_IO_ERROR, CRITICAL_GENERAL_FAILURE},
      {"I/O error on fsync", 0, 0, EIO, 0, REPLACE_IO_ERROR, CRITICAL_GENERAL_FAILURE},
      {"disk full on fsync", 0, 0, ENOSPC, 0, REPLACE_DISK_FULL, -1},
      {"read-only file system", EROFS, 0, 0, 0, REPLACE_IO_ERROR, CRITICAL_WRITE_PROTECT},
      {"access denied", EACCES, 0, 0, 0, REPLACE_CANNOT_CREATE, -1},
  };
  fs::path target = root / "X.DAT";
  const std::string data(4000, 'n');
  for (const Case& c : cases) {
    // writeText does not go through hostFileOps, so the faults still injected from the case before
    // cannot touch this setup.
    writeText(target, "old");
    criticalCalls.clear();
    // One byte a write, so the writes before the failure leave a part of the data behind.
    injectFileFaults({.openErrno = c.openErrno,
                      .writeErrno = c.writeErrno,
                      .writesBeforeFailure = c.writesBeforeFailure,
                      .syncErrno = c.syncErrno,
                      .writeLimit = 1});
    EXPECT_EQ(dosWriteFileReplacing("A:\\X.DAT", reinterpret_cast<const uint8_t*>(data.data()), data.size()),
              c.result)
        << c.what;
    // The new data goes to a temporary file first, so a failure at any of these steps leaves the
    // old content whole; the listing below shows that the part written was removed.
    EXPECT_EQ(readText(target), "old") << c.what;
    EXPECT_EQ(directoryNames(root), std::vector<std::string>{"X.DAT"}) << c.what;
    if (c.criticalCode < 0) {
      EXPECT_TRUE(criticalCalls.empty()) << c.what;
    } else {
      // Exactly one: a failed write must not show the user the same error again for the cleanup
      // that follows it.
      ASSERT_EQ(criticalCalls.size(), 1u) << c.what;
      EXPECT_EQ(criticalCalls[0].code, c.criticalCode) << c.what;
      EXPECT_EQ(criticalCalls[0].info, CRITICAL_INFO_ACTIONS | CRITICAL_INFO_WRITE | 0) << c.what;
    }
  }
}

TEST_F(DosFilesTest, ReplacingWriteRefusesWhatCannotBeCreated) {
  const uint8_t byte = 1;
  // A plain file in spite of its short name; further down it is used as a directory in a path,
  // which must fail like a missing one.
  writeText(root / "SUB.DAT", "");
  fs::create_directory(root / "DIR.DAT");
  EXPECT_EQ(writeFileReplacing((root / "missing" / "X.DAT").string(), &byte, 1), REPLACE_CANNOT_CREATE);
  EXPECT_EQ(writeFileReplacing((root / "DIR.DAT").string(), &byte, 1), REPLACE_CANNOT_CREATE);
  EXPECT_EQ(dosWriteFileReplacing("A:\\MISSING\\X.DAT", &byte, 1), REPLACE_CANNOT_CREATE);
  EXPECT_EQ(dosWriteFileReplacing("A:\\SUB.DAT\\X.DAT", &byte, 1), REPLACE_CANNOT_CREATE);
  EXPECT_EQ(dosWriteFileReplacing("Q:\\X.DAT", &byte, 1), REPLACE_CANNOT_CREATE);
  EXPECT_TRUE(fs::is_directory(root / "DIR.DAT"));
  EXPECT_TRUE(criticalCalls.empty());

  // Unlike Q:, which does not exist and is refused quietly above, B: is a drive without a disk, so
  // this raises a critical error and gives a different result.
  EXPECT_EQ(dosWriteFileReplacing("B:\\X.DAT", &byte, 1), REPLACE_IO_ERROR);
  ASSERT_EQ(criticalCalls.size(), 1u);
  EXPECT_EQ(criticalCalls[0].code, CRITICAL_DRIVE_NOT_READY);
}

// A writable file in a directory the user may not write: no temporary file can stand beside it, so
// it is overwritten in place; a new file there is still refused.
TEST_F(DosFilesTest, ReplacingWriteInAReadOnlyDirectory) {
  fs::path dir = root / "locked";
  fs::create_directory(dir);
  // Written before the directory is locked, while the test can still create files there.
  writeText(dir / "X.DAT", std::string(1074, 'o'));
  chmod(dir.c_str(), 0555);
  if (permissionsAreIgnored(dir)) GTEST_SKIP() << "directory permissions are not enforced (root)";
  const std::string data(1074, 'n');
  EXPECT_EQ(
      dosWriteFileReplacing("A:\\LOCKED\\X.DAT", reinterpret_cast<const uint8_t*>(data.data()), data.size()),
      REPLACE_DONE);
  EXPECT_EQ(readText(dir / "X.DAT"), data);
  EXPECT_EQ(dosWriteFileReplacing("A:\\LOCKED\\NEW.DAT", reinterpret_cast<const uint8_t*>(data.data()), 3),
            REPLACE_CANNOT_CREATE);
  EXPECT_EQ(directoryNames(dir), std::vector<std::string>{"X.DAT"});
  EXPECT_TRUE(criticalCalls.empty());
}

// The same in-place write with the temporary file refused by an injected fault (so it runs as the
// superuser too): the file keeps its inode and gets exactly the new bytes whatever its old length;
// a failure puts the old bytes back and is reported as a replacing write's would be.
TEST_F(DosFilesTest, InPlaceWriteWhenNoTemporaryFileCanBeMade) {
  struct Case {
    // An old size other than 1074 makes the in-place write grow or cut the file to the new length,
    // and a failure must bring the old length back too.
    const char* what;
    size_t oldSize;
    int writeErrno, writesBeforeFailure, syncErrno;
    int16_t result;
    int criticalCode;  // -1: none
  } cases[] = {
      {"same size", 1074, 0, 0, 0, REPLACE_DONE, -1},
      {"an old file cut short", 600, 0, 0, 0, REPLACE_DONE, -1},
      {"an old file longer", 3000, 0, 0, 0, REPLACE_DONE, -1},
      {"disk full at once", 1074, ENOSPC, 0, 0, REPLACE_DISK_FULL, -1},
      {"hard error half way", 1074, EIO, 3, 0, REPLACE_IO_ERROR, CRITICAL_GENERAL_FAILURE},
      {"hard error on the flush", 600, 0, 0, EIO, REPLACE_IO_ERROR, CRITICAL_GENERAL_FAILURE},
  };
  const fs::path target = root / "X.DAT";
  const std::string data(1074, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string old(c.oldSize, 'o');
    // Every seventh byte becomes a letter that depends on its position: 'a' at 0, 'h' at 7, 'o' at
    // 14. Old bytes put back at the wrong place would then show, which a run of one letter would
    // hide.
    for (size_t i = 0; i < old.size(); i += 7) old[i] = static_cast<char>('a' + i % 26);
    writeText(target, old);
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    criticalCalls.clear();
    // At 100 bytes a write the 1,074 bytes take eleven writes, so the error after three comes when
    // 300 old bytes are already overwritten and have to be put back.
    injectFileFaults({.createErrno = EACCES,
                      .writeErrno = c.writeErrno,
                      .writesBeforeFailure = c.writesBeforeFailure,
                      .syncErrno = c.syncErrno,
                      .writeLimit = 100});
    EXPECT_EQ(dosWriteFileReplacing("A:\\X.DAT", reinterpret_cast<const uint8_t*>(data.data()), data.size()),
              c.result);
    hostFileOps = savedOps;
    // The file holds either all of the new data or all of the old, and no mixture of them.
    EXPECT_EQ(readText(target), c.result == REPLACE_DONE ? data : old);
    struct stat after;
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // in place, not replaced
    EXPECT_EQ(directoryNames(root), std::vector<std::string>{"X.DAT"});
    if (c.criticalCode < 0) {
      EXPECT_TRUE(criticalCalls.empty());
    } else {
      ASSERT_EQ(criticalCalls.size(), 1u);
      EXPECT_EQ(criticalCalls[0].code, c.criticalCode);
    }
  }
}

// A data file (or the settings file) that is a symbolic link: the file it points to is replaced,
// with the temporary file beside it, and the link stays a link. Chains and links to a file not
// there yet are followed as an open would follow them.
TEST_F(DosFilesTest, ReplacingWriteThroughASymlinkReplacesItsTarget) {
  fs::create_directories(root / "elsewhere");
  struct Case {
    const char* what;
    // Links are made in this order and may point to a name that is not there yet, as X.DAT does in
    // the chain. A relative target counts from the directory that holds the link.
    std::vector<std::pair<std::string, std::string>> links;  // link name in the drive, what it points to
    std::string target;                                      // the file written, from the drive
    bool viaDosPath;
  } cases[] = {
      {"absolute link", {{"X.DAT", (root / "elsewhere" / "REAL.DAT").string()}}, "elsewhere/REAL.DAT", true},
      {"relative link", {{"X.DAT", "elsewhere/REAL.DAT"}}, "elsewhere/REAL.DAT", true},
      {"a chain of two", {{"X.DAT", "Y.LNK"}, {"Y.LNK", "elsewhere/REAL.DAT"}}, "elsewhere/REAL.DAT", false},
      {"a link to no file yet", {{"X.DAT", "elsewhere/NEW.DAT"}}, "elsewhere/NEW.DAT", false},
  };
  const std::string data = "new content";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the directory so that NEW.DAT is certain to be missing in the last case, whatever
    // ran before it.
    for (const auto& entry : fs::directory_iterator(root / "elsewhere")) fs::remove(entry.path());
    writeText(root / "elsewhere" / "REAL.DAT", "old");
    for (const auto& [name, to] : c.links) {
      // Creating a link fails when the name is taken. The removal takes away the link itself and
      // not the file it points to.
      fs::remove(root / name);
      fs::create_symlink(to, root / name);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    EXPECT_EQ(c.viaDosPath ? dosWriteFileReplacing("A:\\X.DAT", bytes, data.size())
                           : writeFileReplacing((root / "X.DAT").string(), bytes, data.size()),
              REPLACE_DONE);
    EXPECT_TRUE(fs::is_symlink(root / "X.DAT"));
    EXPECT_EQ(readText(root / c.target), data);
    // Renaming the temporary file onto the link would put a plain file in its place, so the text
    // of each link is compared, the inner one of a chain included.
    for (const auto& [name, to] : c.links) EXPECT_EQ(fs::read_symlink(root / name).string(), to);
    // Both directories are searched, since a temporary file could be left beside the link as well
    // as beside its target.
    for (const fs::path& dir : {root, root / "elsewhere"})
      for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// A temporary file is named after the host and the process; those of this host whose process no
// longer runs (a save killed half way) are removed when the directory is next written, never
// another host's (the directory may be a shared drive) and never one of a process that runs.
TEST_F(DosFilesTest, TemporaryFilesNameTheHostAndTheProcessAndStaleOnesAreRemoved) {
  // One byte less than the buffer is offered, so the last zero stays and the name is terminated
  // even when it was cut.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::string hostName = host;
  if (hostName.empty() ||
      hostName.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
          std::string::npos)
    GTEST_SKIP() << "a host name that the temporary names spell differently: " << hostName;
  // The child leaves through _exit so that it does not run the exit handlers or flush the buffers
  // it shares with the test run. Until waitpid collects it, its process number stays in use and
  // would not count as gone.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);  // a process that no longer runs

  const std::string ours = ".zep71r-" + hostName + "-";
  const std::vector<std::string> kept = {
      ours + std::to_string(getpid()) + "-3.tmp",                 // this process: it runs
      ours + "1-0.tmp",                                           // a process that runs
      ".zep71r-another-host-" + std::to_string(gone) + "-0.tmp",  // another host's
      ".zep71r-" + std::to_string(gone) + "-0.tmp",               // no host named: whose, is not known
      "X.DAT",
  };
  const std::string stale = ours + std::to_string(gone) + "-0.tmp";
  for (const std::string& name : kept) writeText(root / name, "x");
  writeText(root / stale, "x");

  // No fault is asked for: the injected operations are wanted because they note the last file
  // created, whose temporary name is gone once it has replaced the target.
  injectFileFaults({});
  EXPECT_EQ(dosWriteFileReplacing("A:\\X.DAT", reinterpret_cast<const uint8_t*>("new"), 3), REPLACE_DONE);
  hostFileOps = savedOps;
  std::vector<std::string> expected = kept;
  // Sorted for the comparison with directoryNames. The stale name is the one written above that is
  // not expected.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(directoryNames(root), expected);
  const std::string created = fs::path(injectedLastCreated).filename().string();
  // rfind from position 0 finds the text only at the very start, so this checks the prefix made of
  // host and process.
  EXPECT_EQ(created.rfind(ours + std::to_string(getpid()) + "-", 0), 0u) << created;
  EXPECT_EQ(created.substr(created.size() - 4), ".tmp");
}

TEST_F(DosFilesTest, ReplacingWriteRefusesAReadOnlyFile) {
  writeText(root / "X.DAT", "old");
  // The directory stays writable, so a rename over this file would succeed whatever its mode. The
  // write has to look at the file's own permission and refuse, or a file marked read-only would be
  // replaced.
  chmod((root / "X.DAT").c_str(), 0444);
  if (access((root / "X.DAT").c_str(), W_OK) == 0) GTEST_SKIP() << "file permissions are not enforced (root)";
  const uint8_t byte = 1;
  EXPECT_EQ(dosWriteFileReplacing("A:\\X.DAT", &byte, 1), REPLACE_CANNOT_CREATE);
  EXPECT_EQ(readText(root / "X.DAT"), "old");
}

}  // namespace
