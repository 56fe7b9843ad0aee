// The data files of the verbs: every way a file can be wrong, the replacing write (never of what
// is not a regular file; "-" standard output), and new files under 8.3 names that never replace
// another, also when several processes take names at once.
#include "app/verb_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "files/data_file.h"
#include "injected_file_ops.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"
#include "program_fixture.h"

// Binary mode keeps the bytes exactly as given, and an existing file is cut to nothing first. The
// temporary stream closes at the end of the statement, so the bytes have left its buffer before
// the caller's next line opens the file. ofstream creates no directories, so the parent has to
// exist already.
static void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the tests the file contents they expect for an image. The length is passed to the string
// explicitly because the image contains zero bytes, and a string built from the pointer alone
// would end at the first of them.
static std::string dataFileBytes(const RadioImage& image) {
  uint8_t bytes[DATA_FILE_SIZE];
  buildDataFileBytes(image, bytes);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// The pattern depends on the index alone, so two calls give equal images, and the cast wraps it:
// index 20 gives 260, stored as 4. The model code and the band byte have to be set after the loop,
// which would otherwise overwrite them. The code is copied as five characters without a
// terminator.
static RadioImage sampleImage() {
  RadioImage image;
  for (int i = 0; i < IMAGE_SIZE; ++i) image.bytes[i] = static_cast<uint8_t>(i * 13);
  std::memcpy(image.bytes + MODEL_CODE_OFFSET, "8051P", 5);
  image.bytes[BAND_BYTE_OFFSET] = 0xF0;
  return image;
}

TEST(VerbFiles, AFileIsReadOnlyWhenItIsAWholeDataFileOfAModelThatLoads) {
  const std::string dir = makeTestDrives().root;
  const RadioImage image = sampleImage();
  const std::string good = dataFileBytes(image);
  RadioImage refused = image;
  // The refused image differs from the good one in its model code and band byte alone, and it goes
  // through the same file builder. Its file therefore has the full length and the right beginning,
  // and the refusal must come from the model check.
  std::memcpy(refused.bytes + MODEL_CODE_OFFSET, "4052P", 5);
  refused.bytes[BAND_BYTE_OFFSET] = 0xF7;
  std::filesystem::create_directories(dir + "/A-DIRECTORY.DAT");
  struct Case {
    const char* name;
    std::string content;  // written to the file unless null-named below
    const char* reason;   // nullptr: read
  };
  // The cases sit on the edges of the checks. One byte less than 1074 is truncated, while extra
  // bytes after the end are accepted. Three bytes that agree with the start of the signature count
  // as a truncated data file, but an empty file counts as no data file. OTHER.DAT swaps the first
  // six bytes and keeps the full length, so its beginning alone is wrong.
  const std::vector<Case> cases = {
      {"GOOD.DAT", good, nullptr},
      {"LONGER.DAT", good + "trailing bytes", nullptr},
      {"SHORT.DAT", good.substr(0, 1073), "truncated: 1073 of 1074 bytes"},
      {"HEADER.DAT", good.substr(0, 50), "truncated: 50 of 1074 bytes"},
      {"ZEP.DAT", "ZEP", "truncated: 3 of 1074 bytes"},
      {"EMPTY.DAT", "", "not a data file (it does not begin with \"ZEP71R\")"},
      {"OTHER.DAT", "XYZ71R" + good.substr(6), "not a data file (it does not begin with \"ZEP71R\")"},
      {"RV8810.DAT", dataFileBytes(refused),
       "a model this program does not load (code 4052P on band F7 or F8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    writeBytes(path, c.content);
    RadioImage read;
    // The image is cleared before the call, so the comparison with the sample can succeed when the
    // reader really filled it in, and not through bytes left on the stack by the previous case.
    std::memset(read.bytes, 0, sizeof read.bytes);
    std::string reason;
    int result = verbReadDataFile(path, &read, &reason);
    if (c.reason == nullptr) {
      EXPECT_EQ(result, EXIT_DONE) << reason;
      EXPECT_EQ(std::memcmp(read.bytes, image.bytes, IMAGE_SIZE), 0);
    } else {
      EXPECT_EQ(result, EXIT_FILE);
      // The whole reason is compared, so a changed wording, a missing path or added text fails
      // here. Callers can rely on the form path, colon, blank, cause.
      EXPECT_EQ(reason, path + ": " + c.reason);
    }
  }
  RadioImage read;
  std::string reason;
  // These two paths fail in the system call rather than in the content checks, and the reason then
  // ends in the system's own error text.
  EXPECT_EQ(verbReadDataFile(dir + "/MISSING.DAT", &read, &reason), EXIT_FILE);
  EXPECT_EQ(reason, dir + "/MISSING.DAT: No such file or directory");
  EXPECT_EQ(verbReadDataFile(dir + "/A-DIRECTORY.DAT", &read, &reason), EXIT_FILE);
  EXPECT_EQ(reason, dir + "/A-DIRECTORY.DAT: Is a directory");
  if (geteuid() != 0) {  // file modes do not stop root
    // This comes last because GOOD.DAT cannot be opened by its owner once its mode is 0.
    chmod((dir + "/GOOD.DAT").c_str(), 0);
    EXPECT_EQ(verbReadDataFile(dir + "/GOOD.DAT", &read, &reason), EXIT_FILE);
    EXPECT_EQ(reason, dir + "/GOOD.DAT: Permission denied");
  }
}

// A name is month, day, hour and minute in two digits each: 3, 7, 9 and 5 give 03070905. The year
// and the seconds do not appear in it, so files of the same minute compete for one name, and the
// attempt number decides which letters replace its last digits.
TEST(VerbFiles, NewFileNamesAreEightThreeNamesOfTheMinuteWithLettersWhenTaken) {
  const DosDateTime when{2026, 3, 7, 9, 5, 59};
  struct Case {
    // Attempt 0 is the plain name. Attempts 1 to 26 put A to Z in place of the last digit, and 27
    // to 702 put AA to ZZ in place of the last two, where 702 is 27 + 26 * 26 - 1.
    int attempt;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{0, "03070905.DAT"},
                                         {1, "0307090A.DAT"},
                                         {26, "0307090Z.DAT"},
                                         {27, "030709AA.DAT"},
                                         {28, "030709AB.DAT"},
                                         {27 + 26 * 26 - 1, "030709ZZ.DAT"}}) {
    char name[DATA_FILE_NAME_SIZE];
    ASSERT_TRUE(newDataFileName(when, c.attempt, name));
    EXPECT_STREQ(name, c.name);
  }
  char name[DATA_FILE_NAME_SIZE];
  // Attempt 703 is the first one past ZZ. The function reports false instead of starting again at
  // a name already tried, which gives a caller's search an end.
  EXPECT_FALSE(newDataFileName(when, 27 + 26 * 26, name));
}

TEST(VerbFiles, ANewFileNeverReplacesAnotherAndTheDirectoryPickerListsIt) {
  const TestDrives drives = makeTestDrives();
  const std::string dir = drives.a + "/ZEP71R/DATA";
  const DosDateTime when{2026, 12, 22, 10, 0, 0};
  // The plain name of this minute is occupied before the first call, so the two new files must
  // move on to A and B.
  writeBytes(dir + "/12221000.DAT", "someone else's file");
  const RadioImage image = sampleImage();
  std::string first, second, reason;
  ASSERT_EQ(verbKeepNewDataFile(dir, image, when, &first, &reason), EXIT_DONE) << reason;
  // The same directory is given with a slash at its end. The path returned must still hold a
  // single slash, as the comparison of the second name shows.
  ASSERT_EQ(verbKeepNewDataFile(dir + "/", image, when, &second, &reason), EXIT_DONE) << reason;
  EXPECT_EQ(first, dir + "/1222100A.DAT");
  EXPECT_EQ(second, dir + "/1222100B.DAT");
  EXPECT_EQ(readFileBytes(dir + "/12221000.DAT"), "someone else's file");
  EXPECT_EQ(readFileBytes(first), dataFileBytes(image));

  std::vector<std::string> listed;
  // The DOS path and the host path in dir lead to the same directory. The names come back in
  // ascending order, with the digit 0 before the letters A and B, and the older file is listed
  // along with the new ones.
  ASSERT_EQ(dosFindFiles("A:\\ZEP71R\\DATA", "DAT", &listed, 100), 3);
  EXPECT_EQ(listed, (std::vector<std::string>{"12221000.DAT", "1222100A.DAT", "1222100B.DAT"}));

  // A missing directory is an error and is not created on the way: the check that follows still
  // finds nothing there.
  EXPECT_EQ(verbKeepNewDataFile(dir + "/missing", image, when, &first, &reason), EXIT_FILE);
  EXPECT_EQ(verbCheckDirectory(dir + "/missing", &reason), EXIT_FILE);
  EXPECT_EQ(reason, dir + "/missing: No such file or directory");
  EXPECT_EQ(verbCheckDirectory(dir + "/12221000.DAT", &reason), EXIT_FILE);
  EXPECT_EQ(reason, dir + "/12221000.DAT: not a directory");
}

TEST(VerbFiles, ANewFileOnAFullDiskIsNamedAsTheFileItWasToBeAndLeavesNothing) {
  const std::string dir = makeTestDrives().root + "/backups";
  std::filesystem::create_directories(dir);
  // The file operations are a global table shared by the tests of this process. It is copied
  // before the faults go in and put back before the first expectation, so that neither the checks
  // below nor a later test runs into the injected error.
  const HostFileOps saved = hostFileOps;
  // The single write let through and the limit of 100 are far below the 1074 bytes of a data file,
  // so the error is meant to strike while the file is incomplete.
  injectFileFaults({.writeErrno = ENOSPC, .writesBeforeFailure = 1, .writeLimit = 100});
  std::string path, reason;
  const int result =
      verbKeepNewDataFile(dir, sampleImage(), DosDateTime{2026, 12, 22, 14, 32, 0}, &path, &reason);
  hostFileOps = saved;
  EXPECT_EQ(result, EXIT_FILE);
  // Searching backwards from position 0 tests for a prefix, so further detail may follow this
  // text. The next check keeps any name containing .zep71r out of the reason, leaving the user
  // with the name the file was to have.
  EXPECT_EQ(reason.rfind(dir + "/12221432.DAT: no space left on the disk", 0), 0u) << reason;
  EXPECT_EQ(reason.find(".zep71r"), std::string::npos) << reason;
  // The directory was made for this test alone, and the check counts hidden names too, so an
  // abandoned partial file under any name would fail it.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(VerbFiles, EightProcessesTakingNamesAtOnceGetEightFiles) {
  const std::string dir = makeTestDrives().root + "/backups";
  std::filesystem::create_directories(dir);
  const DosDateTime when{2026, 12, 22, 10, 0, 0};
  const RadioImage image = sampleImage();
  std::vector<pid_t> children;
  for (int i = 0; i < 8; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      std::string path, reason;
      // The child reports through its exit status because its memory is separate from the
      // parent's. With _exit it skips the exit handlers and the flushing of buffers inherited from
      // the parent, which would otherwise print the test output again.
      _exit(verbKeepNewDataFile(dir, image, when, &path, &reason) == EXIT_DONE ? 0 : 1);
    }
    children.push_back(pid);
  }
  // All children are waited for before the directory is read, since a listing taken earlier could
  // miss a name or meet a file still being written.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status has a meaning only after a normal exit, so a child ended by a signal counts
    // as a failure as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
    EXPECT_EQ(readFileBytes(entry.path().string()), dataFileBytes(image));
  }
  // Which process gets which name is left open, but the set is fixed: the plain name and the seven
  // letters A to G. A gap, a lost file or a leftover working file would change it, and the loop
  // above has already compared the contents of each.
  EXPECT_EQ(names, (std::set<std::string>{"12221000.DAT", "1222100A.DAT", "1222100B.DAT", "1222100C.DAT",
                                          "1222100D.DAT", "1222100E.DAT", "1222100F.DAT", "1222100G.DAT"}));
}

TEST(VerbFiles, AWriteReplacesTheOldFileOnlyWhenComplete) {
  const std::string dir = makeTestDrives().root;
  writeBytes(dir + "/R.DAT", "old");
  const RadioImage image = sampleImage();
  std::string reason;
  ASSERT_EQ(verbWriteDataFile(dir + "/R.DAT", image, &reason), EXIT_DONE) << reason;
  // The whole file is compared, so none of the old contents may remain in front of or behind the
  // new bytes.
  EXPECT_EQ(readFileBytes(dir + "/R.DAT"), dataFileBytes(image));
  EXPECT_EQ(verbWriteDataFile(dir + "/missing/R.DAT", image, &reason), EXIT_FILE);
  EXPECT_NE(reason.find(dir + "/missing/R.DAT: cannot be created"), std::string::npos) << reason;
}

// What the verbs' writes find at their path: a regular file (or a link to one) is replaced, a
// device node, a FIFO, a socket or a directory is refused and left exactly as it is, for a data
// file and for a text file alike. The device node is made with mknod where that is allowed (as
// root); elsewhere the FIFO and the socket stand for it.
TEST(VerbFiles, AWriteNeverReplacesWhatIsNotARegularFile) {
  const std::string dir = makeTestDrives().root;
  writeBytes(dir + "/old.txt", "old");
  ASSERT_EQ(symlink("old.txt", (dir + "/link-to-file").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/directory").c_str(), 0700), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s/socket", dir.c_str());
  // Binding is what creates the entry in the file system. Nothing listens on the socket, because
  // the test needs just the entry at that path.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const bool haveNode = mknod((dir + "/node").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  if (!haveNode) std::printf("mknod is refused here: the FIFO and the socket stand for a device node\n");
  if (haveNode) {
    ASSERT_EQ(symlink("node", (dir + "/link-to-node").c_str()), 0);
  }

  struct Case {
    const char* name;
    bool replaced;
    const char* why;  // a part of the reason when refused
  };
  // link-to-file comes after old.txt, so the last write that reaches old.txt goes through the
  // link. The check after the loops depends on this order.
  std::vector<Case> cases = {{"old.txt", true, ""},
                             {"new.txt", true, ""},
                             {"link-to-file", true, ""},
                             {"fifo", false, "not a regular file"},
                             {"socket", false, "not a regular file"},
                             {"directory", false, "Is a directory"}};
  if (haveNode) {
    cases.push_back({"node", false, "not a regular file"});
    cases.push_back({"link-to-node", false, "not a regular file"});
  }
  const RadioImage image = sampleImage();
  for (const Case& c : cases) {
    // The data file goes first and the short text second. On a path that is replaced, the text
    // must leave nothing of the longer data file behind, and new.txt is created in the first round
    // and replaced in the second.
    for (bool dataFile : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (dataFile ? " (data file)" : " (text)"));
      const std::string path = dir + "/" + c.name;
      struct stat before {
      }, after{};
      // lstat looks at the entry itself and does not follow a link, so for link-to-node the later
      // comparison is about the link. For new.txt it fails in the first round, which is allowed
      // because that path is one to be written.
      const bool existed = lstat(path.c_str(), &before) == 0;
      std::string reason;
      const int result = dataFile ? verbWriteDataFile(path, image, &reason)
                                  : verbWriteTextFile(path, "Location,Frequency\n", &reason);
      EXPECT_EQ(result, c.replaced ? EXIT_DONE : EXIT_FILE) << reason;
      if (c.replaced) {
        EXPECT_EQ(readFileBytes(path), dataFile ? dataFileBytes(image) : "Location,Frequency\n");
        // A replaced path may have become a new file with another inode, so the identity checks
        // below are for refused paths.
        continue;
      }
      EXPECT_NE(reason.find(path + ": " + c.why), std::string::npos) << reason;
      ASSERT_TRUE(existed);
      ASSERT_EQ(lstat(path.c_str(), &after), 0);
      // The same inode, the same type and permissions and the same device numbers together show
      // that the entry was not removed and made again under its old name.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
  }
  EXPECT_EQ(readFileBytes(dir + "/old.txt"), "Location,Frequency\n");  // through its link, last
  struct stat link {};
  ASSERT_EQ(lstat((dir + "/link-to-file").c_str(), &link), 0);
  // The write went to the file behind the link, and the link was not exchanged for a regular file.
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  close(sock);
}

// "-" is standard output, for a data file as for a text file.
TEST(VerbFiles, DashWritesToStandardOutput) {
  const std::string dir = makeTestDrives().root;
  const std::string captured = dir + "/stdout";
  // Text already waiting in the stdio buffer has to go out before descriptor 1 changes, or it
  // would end up in the captured file.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  // Descriptor 1 now refers to the open file itself, so closing the first descriptor does not end
  // the capture.
  dup2(file, STDOUT_FILENO);
  close(file);
  const RadioImage image = sampleImage();
  std::string reason;
  // Both results are kept and judged after the restore, because a failure message printed now
  // would go into the captured file.
  const int data = verbWriteDataFile("-", image, &reason);
  const int text = verbWriteTextFile("-", "Location\n", &reason);
  // Buffered output must be flushed while descriptor 1 still leads to the file. After the restore
  // it would go to the real standard output and be absent from the comparison.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(data, EXIT_DONE) << reason;
  EXPECT_EQ(text, EXIT_DONE) << reason;
  // The bytes of both writes follow each other with nothing between them, and the next check makes
  // sure that no file called "-" appeared in the working directory.
  EXPECT_EQ(readFileBytes(captured), dataFileBytes(image) + "Location\n");
  EXPECT_FALSE(std::filesystem::exists("-"));
}
