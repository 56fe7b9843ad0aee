// The data files of the verbs: every way a file can be wrong, the replacing write, and new files
// under 8.3 names that never replace another, also when several processes take names at once.
#include "app/verb_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "files/data_file.h"
#include "platform/dos_files.h"
#include "program_fixture.h"

// Replaces any old content, and the file is closed when the function returns, so the code under
// test sees it complete.
static void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The expected file comes from the program's own builder. Comparisons with it therefore show that
// a verb wrote the image completely, but they do not check the file layout itself.
static std::string dataFileBytes(const RadioImage& image) {
  uint8_t bytes[DATA_FILE_SIZE];
  buildDataFileBytes(image, bytes);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// Fills the image with a pattern in which neighbouring bytes differ, so shifted or lost data is
// noticed; the products wrap at 256, so byte 20 holds 260 - 256 = 4. The model code and band byte
// are then set to a pair the reader accepts, without which the files made from it would be
// refused.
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
  // The refusal depends on the model code together with the band byte, so both are changed; the
  // file around them stays well formed.
  std::memcpy(refused.bytes + MODEL_CODE_OFFSET, "4052P", 5);
  refused.bytes[BAND_BYTE_OFFSET] = 0xF7;
  std::filesystem::create_directories(dir + "/A-DIRECTORY.DAT");
  struct Case {
    const char* name;
    std::string content;  // written to the file unless null-named below
    const char* reason;   // nullptr: read
  };
  // The length and the beginning are judged separately. Extra bytes after the 1074th are ignored,
  // and one byte too few is refused. A file that ends inside the marker but agrees with it so far,
  // such as "ZEP", counts as truncated, whereas an empty one counts as no data file.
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
    // Cleared so that the comparison below can succeed only with bytes the call has filled in.
    std::memset(read.bytes, 0, sizeof read.bytes);
    std::string reason;
    int result = verbReadDataFile(path, &read, &reason);
    if (c.reason == nullptr) {
      EXPECT_EQ(result, EXIT_DONE) << reason;
      EXPECT_EQ(std::memcmp(read.bytes, image.bytes, IMAGE_SIZE), 0);
    } else {
      EXPECT_EQ(result, EXIT_FILE);
      EXPECT_EQ(reason, path + ": " + c.reason);
    }
  }
  RadioImage read;
  std::string reason;
  // When the file cannot be read at all, the reason is the path followed by the system's error
  // text.
  EXPECT_EQ(verbReadDataFile(dir + "/MISSING.DAT", &read, &reason), EXIT_FILE);
  EXPECT_EQ(reason, dir + "/MISSING.DAT: No such file or directory");
  EXPECT_EQ(verbReadDataFile(dir + "/A-DIRECTORY.DAT", &read, &reason), EXIT_FILE);
  EXPECT_EQ(reason, dir + "/A-DIRECTORY.DAT: Is a directory");
  if (geteuid() != 0) {  // file modes do not stop root
    // Has to come after the loop, which still reads GOOD.DAT.
    chmod((dir + "/GOOD.DAT").c_str(), 0);
    EXPECT_EQ(verbReadDataFile(dir + "/GOOD.DAT", &read, &reason), EXIT_FILE);
    EXPECT_EQ(reason, dir + "/GOOD.DAT: Permission denied");
  }
}

TEST(VerbFiles, NewFileNamesAreEightThreeNamesOfTheMinuteWithLettersWhenTaken) {
  // Year, month, day, hour, minute and second. Only the month to the minute go into the name, 03
  // 07 09 05; the 59 seconds do not appear.
  const DosDateTime when{2026, 3, 7, 9, 5, 59};
  struct Case {
    int attempt;
    const char* name;
  };
  // Attempt 0 is the plain minute. Attempts 1 to 26 replace its last digit with A to Z, and from
  // 27 on both minute digits become letters: 28 is one past AA, hence AB. The last name, ZZ, is
  // attempt 27 + 676 - 1 = 702.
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
  // Attempt 703 has no name left, and the function must say so instead of starting over with a
  // name already tried.
  EXPECT_FALSE(newDataFileName(when, 27 + 26 * 26, name));
}

TEST(VerbFiles, ANewFileNeverReplacesAnotherAndTheDirectoryPickerListsIt) {
  const TestDrives drives = makeTestDrives();
  const std::string dir = drives.a + "/ZEP71R/DATA";
  const DosDateTime when{2026, 12, 22, 10, 0, 0};
  // Takes the plain name of this minute, so the first file kept has to move on to the letter A.
  writeBytes(dir + "/12221000.DAT", "someone else's file");
  const RadioImage image = sampleImage();
  std::string first, second, reason;
  ASSERT_EQ(verbKeepNewDataFile(dir, image, when, &first, &reason), EXIT_DONE) << reason;
  // The directory is given with a trailing slash this time, and the returned path must still
  // contain just one.
  ASSERT_EQ(verbKeepNewDataFile(dir + "/", image, when, &second, &reason), EXIT_DONE) << reason;
  EXPECT_EQ(first, dir + "/1222100A.DAT");
  EXPECT_EQ(second, dir + "/1222100B.DAT");
  EXPECT_EQ(readFileBytes(dir + "/12221000.DAT"), "someone else's file");
  EXPECT_EQ(readFileBytes(first), dataFileBytes(image));

  std::vector<std::string> listed;
  // The same directory under its DOS name. The lettered names must fit 8.3 to be found here, and
  // the list is expected in name order.
  ASSERT_EQ(dosFindFiles("A:\\ZEP71R\\DATA", "DAT", &listed, 100), 3);
  EXPECT_EQ(listed, (std::vector<std::string>{"12221000.DAT", "1222100A.DAT", "1222100B.DAT"}));

  // A missing directory is an error and is not created.
  EXPECT_EQ(verbKeepNewDataFile(dir + "/missing", image, when, &first, &reason), EXIT_FILE);
  EXPECT_EQ(verbCheckDirectory(dir + "/missing", &reason), EXIT_FILE);
  EXPECT_EQ(reason, dir + "/missing: No such file or directory");
  EXPECT_EQ(verbCheckDirectory(dir + "/12221000.DAT", &reason), EXIT_FILE);
  EXPECT_EQ(reason, dir + "/12221000.DAT: not a directory");
}

TEST(VerbFiles, EightProcessesTakingNamesAtOnceGetEightFiles) {
  const std::string dir = makeTestDrives().root + "/backups";
  std::filesystem::create_directories(dir);
  const DosDateTime when{2026, 12, 22, 10, 0, 0};
  const RadioImage image = sampleImage();
  std::vector<pid_t> children;
  // The children get the same directory and the same minute, so they compete for the same names.
  // Looking for a free name and then creating it in a second step would let two of them take one
  // file.
  for (int i = 0; i < 8; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      std::string path, reason;
      // Ends the child at once; returning would let it run the rest of the test and the test
      // program a second time. The result travels in the exit status, because a failed expectation
      // in a child would not be counted by the parent.
      _exit(verbKeepNewDataFile(dir, image, when, &path, &reason) == EXIT_DONE ? 0 : 1);
    }
    children.push_back(pid);
  }
  // The children must have finished before the directory is listed, or files could be missing or
  // half written.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
    EXPECT_EQ(readFileBytes(entry.path().string()), dataFileBytes(image));
  }
  // Attempts 0 to 7 give the plain name and the letters A to G. The exact set also shows that no
  // name was skipped and no temporary file stayed behind.
  EXPECT_EQ(names, (std::set<std::string>{"12221000.DAT", "1222100A.DAT", "1222100B.DAT", "1222100C.DAT",
                                          "1222100D.DAT", "1222100E.DAT", "1222100F.DAT", "1222100G.DAT"}));
}

TEST(VerbFiles, AWriteReplacesTheOldFileOnlyWhenComplete) {
  const std::string dir = makeTestDrives().root;
  writeBytes(dir + "/R.DAT", "old");
  const RadioImage image = sampleImage();
  std::string reason;
  ASSERT_EQ(verbWriteDataFile(dir + "/R.DAT", image, &reason), EXIT_DONE) << reason;
  EXPECT_EQ(readFileBytes(dir + "/R.DAT"), dataFileBytes(image));
  EXPECT_EQ(verbWriteDataFile(dir + "/missing/R.DAT", image, &reason), EXIT_FILE);
  // Only the beginning of the message is fixed; what follows "cannot be created" is left open.
  EXPECT_NE(reason.find(dir + "/missing/R.DAT: cannot be created"), std::string::npos) << reason;
}
