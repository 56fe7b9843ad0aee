// The data file: its 1,074-byte layout, the load/save round trip, refused and damaged files, and a
// save that fails without harming the file already on disk.
#include "files/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "files/load_save.h"
#include "files_fixture.h"
#include "injected_file_ops.h"
#include "platform/drive_map.h"
#include "platform/host_files.h"
#include "program_fixture.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string imageBytes(const RadioImage& image) {
  return std::string(reinterpret_cast<const char*>(image.bytes), IMAGE_SIZE);
}

// An image whose every byte differs from its neighbours and from the erased state.
RadioImage patternImage(uint8_t seed) {
  RadioImage image;
  for (int i = 0; i < IMAGE_SIZE; ++i) image.bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 250);
  return image;
}

// A data file of this program holding `image`.
std::string dataFileBytes(const RadioImage& image) {
  DataFileHeader header;
  buildDataFileHeader(&header);
  return std::string(reinterpret_cast<const char*>(header.bytes), DATA_FILE_HEADER_SIZE) + imageBytes(image);
}

// The message rows of every box the program waits under; each wait is answered with Enter.
std::vector<std::string> boxes;
void answerBoxes(int count) {
  for (int i = 0; i < count; ++i) {
    scriptCall([] { boxes.push_back(trimmed(screenText(21, 11, 38))); });
    press(K_ENTER);
  }
}

void start() {
  startHeadlessProgramWithScreen();
  boxes.clear();
}

TEST(DataFile, SavedFileHasTheHeaderAndTheImage) {
  start();
  editImage = patternImage(3);
  lastKey = KEY_ENTER;
  ASSERT_EQ(saveDataFile("MINE.DAT"), 0);
  const std::string file = readFileBytes(dataDir() + "/MINE.DAT");
  ASSERT_EQ(file.size(), 1074u);
  EXPECT_EQ(file.substr(0, 6), "ZEP71R");
  EXPECT_EQ(file.substr(6, 4), std::string(4, '\xFF'));
  EXPECT_EQ(file.substr(10, 5), "V0320");
  EXPECT_EQ(file.substr(15, 35), std::string(35, '\xFF'));
  EXPECT_EQ(file.substr(50), imageBytes(patternImage(3)));
  EXPECT_EQ(imageBytes(transferImage), imageBytes(editImage));
  EXPECT_STREQ(dataFileName, "MINE.DAT");
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(tableResetRequested, 0);
}

TEST(DataFile, LoadGivesBackWhatWasSaved) {
  start();
  editImage = patternImage(9);
  ASSERT_EQ(saveDataFile("ROUND.DAT"), 0);
  editImage = patternImage(1);
  std::strcpy(dataFileName, "OTHER.DAT");
  lastKey = KEY_ENTER;
  ASSERT_EQ(loadDataFile("ROUND.DAT"), 0);
  EXPECT_EQ(imageBytes(editImage), imageBytes(patternImage(9)));
  EXPECT_STREQ(dataFileName, "ROUND.DAT");
  EXPECT_EQ(tableResetRequested, 1);
  EXPECT_EQ(lastKey, KEY_ESC);
}

TEST(DataFile, PathOfANameInADirectory) {
  struct Case {
    const char* directory;
    const char* expected;
  } cases[] = {
      {"A:\\", "A:\\X.DAT"},
      {"A:\\ZEP71R\\DATA", "A:\\ZEP71R\\DATA\\X.DAT"},
      {"C:\\", "C:\\X.DAT"},
      {"C:\\DATA", "C:\\DATA\\X.DAT"},
  };
  for (const Case& c : cases) {
    char out[DATA_FILE_PATH_SIZE];
    buildDataFilePath(c.directory, "X.DAT", out);
    EXPECT_STREQ(out, c.expected) << c.directory;
  }
}

// Files that are not this program's, or that are damaged: what loads, what is refused, and that
// nothing of an earlier image or of memory survives in a loaded one.
TEST(DataFile, RefusedShortAndLongFiles) {
  const std::string signature = "ZEP71R";
  const RadioImage image = patternImage(5);
  std::string refusedModel = dataFileBytes(image);
  std::memcpy(&refusedModel[50 + MODEL_CODE_OFFSET], "4052P", 5);
  std::string refusedBandF7 = refusedModel, refusedBandF8 = refusedModel, allowedBand = refusedModel;
  refusedBandF7[50 + BAND_BYTE_OFFSET] = '\xF7';
  refusedBandF8[50 + BAND_BYTE_OFFSET] = '\xF8';
  allowedBand[50 + BAND_BYTE_OFFSET] = '\xF2';
  std::string otherVersion = dataFileBytes(image);
  otherVersion.replace(10, 5, "V0199");
  std::string random = signature;
  std::mt19937 generator(71);
  for (int i = 6; i < 1074; ++i) random += static_cast<char>(generator() & 0xFF);
  const std::string whole = dataFileBytes(image);

  // Expected image: the file's bytes after the header.
  auto imageOf = [](const std::string& file) { return file.substr(50, IMAGE_SIZE); };
  struct Case {
    const char* what;
    std::string file;
    int16_t result;
  } cases[] = {
      {"empty", "", 2},
      {"ten bytes", "0123456789", 2},
      // A file cut short is refused: it would replace the data with erased bytes.
      {"ten bytes with the signature", signature + "abcd", 2},
      {"header only", whole.substr(0, 50), 2},
      {"600 bytes with the signature", whole.substr(0, 600), 2},
      {"one byte short", whole.substr(0, 1073), 2},
      {"exactly a data file", whole, 0},
      {"5,000 bytes", whole + std::string(5000 - 1074, 'x'), 0},
      {"another version", otherVersion, 0},
      {"signature then random bytes", random, 0},
      {"4052P on band F7", refusedBandF7, 2},
      {"4052P on band F8", refusedBandF8, 2},
      {"4052P on band F2", allowedBand, 0},
  };
  for (const Case& c : cases) {
    start();
    writeBytes(dataDir() + "/TEST.DAT", c.file);
    // Both copies hold something else first, so leftovers would show.
    std::memset(transferImage.bytes, 0x11, IMAGE_SIZE);
    editImage = patternImage(200);
    std::strcpy(dataFileName, "BEFORE.DAT");
    tableResetRequested = 0;
    if (c.result != 0) answerBoxes(1);
    EXPECT_EQ(loadDataFile("TEST.DAT"), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(imageBytes(editImage), imageOf(c.file)) << c.what;
      EXPECT_STREQ(dataFileName, "TEST.DAT") << c.what;
      EXPECT_TRUE(boxes.empty()) << c.what;
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{"This file is other data file."}) << c.what;
      EXPECT_EQ(trimmed(screenText(21, 12, 38)), "Press any key.") << c.what;
      EXPECT_EQ(imageBytes(editImage), imageBytes(patternImage(200))) << c.what;
      EXPECT_STREQ(dataFileName, "BEFORE.DAT") << c.what;
      EXPECT_EQ(tableResetRequested, 0) << c.what;
    }
    EXPECT_EQ(scriptItemsLeft(), 0) << c.what;
  }
}

// A data file the host does not let the user read is reported with the box a refused save shows,
// and nothing changes.
TEST(DataFile, AFileTheHostRefusesToReadIsReported) {
  start();
  const std::string path = dataDir() + "/LOCKED.DAT";
  writeBytes(path, dataFileBytes(patternImage(3)));
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  if (access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "running as root: file modes do not stop reads";
  editImage = patternImage(200);
  std::strcpy(dataFileName, "BEFORE.DAT");
  answerBoxes(1);
  EXPECT_EQ(loadDataFile("LOCKED.DAT"), 2);
  EXPECT_EQ(boxes, std::vector<std::string>{"Write Protect. Press any key."});
  EXPECT_EQ(imageBytes(editImage), imageBytes(patternImage(200)));
  EXPECT_STREQ(dataFileName, "BEFORE.DAT");
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(criticalError, 0);
}

TEST(DataFile, MissingFilesAndMissingDrives) {
  start();
  // A file that is not there: no message.
  EXPECT_EQ(loadDataFile("NONE.DAT"), 2);
  EXPECT_EQ(deleteDataFile("NONE.DAT"), 1);
  EXPECT_EQ(headlessBeeps(), 0);

  // A drive whose directory is gone: the disk is not inserted.
  writeBytes(dataDir() + "/HERE.DAT", dataFileBytes(patternImage(1)));
  const std::string drive = driveHostDirectory('A');
  setDriveDirectory('A', drive + "-gone");
  answerBoxes(3);
  EXPECT_EQ(loadDataFile("HERE.DAT"), 1);
  EXPECT_EQ(saveDataFile("HERE.DAT"), 1);
  EXPECT_EQ(deleteDataFile("HERE.DAT"), 1);
  EXPECT_EQ(boxes, std::vector<std::string>(3, "Disk not inserted. Press any key."));
  EXPECT_EQ(criticalError, 0);

  setDriveDirectory('A', drive);
  EXPECT_EQ(deleteDataFile("here.dat"), 0);  // names are matched whatever their case
  EXPECT_FALSE(fs::exists(dataDir() + "/HERE.DAT"));
}

TEST(DataFile, FailedSaveKeepsTheOldFileAndIsReported) {
  struct Case {
    const char* what;
    int openErrno, writeErrno, writes, syncErrno;
    const char* message;
    int16_t result;
  } cases[] = {
      {"disk full at the first write", 0, ENOSPC, 0, 0, "Disk Full. Press any key.", 1},
      {"disk full half way", 0, ENOSPC, 5, 0, "Disk Full. Press any key.", 1},
      {"quota half way", 0, EDQUOT, 3, 0, "Disk Full. Press any key.", 1},
      {"hard error half way", 0, EIO, 4, 0, "Disk not inserted. Press any key.", 1},
      {"hard error on the flush", 0, 0, 0, EIO, "Disk not inserted. Press any key.", 1},
      {"read-only file system", EROFS, 0, 0, 0, "Write Protect. Press any key.", 1},
      // The file cannot be created: still result 2, but never a silence that looks like a save.
      {"no right to write there", EACCES, 0, 0, 0, "Write Protect. Press any key.", 2},
  };
  for (const Case& c : cases) {
    start();
    const HostFileOps saved = hostFileOps;
    editImage = patternImage(40);
    ASSERT_EQ(saveDataFile("KEEP.DAT"), 0);
    const std::string before = readFileBytes(dataDir() + "/KEEP.DAT");

    // Short writes of 100 bytes at most: the rest is written again.
    injectFileFaults({.openErrno = c.openErrno,
                      .writeErrno = c.writeErrno,
                      .writesBeforeFailure = c.writes,
                      .syncErrno = c.syncErrno,
                      .writeLimit = 100});
    editImage = patternImage(41);
    std::strcpy(dataFileName, "SHOWN.DAT");
    lastKey = KEY_ENTER;
    answerBoxes(1);
    EXPECT_EQ(saveDataFile("KEEP.DAT"), c.result) << c.what;
    hostFileOps = saved;

    EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(readFileBytes(dataDir() + "/KEEP.DAT"), before) << c.what;
    EXPECT_EQ(directoryNames(dataDir()), std::vector<std::string>{"KEEP.DAT"}) << c.what;
    EXPECT_STREQ(dataFileName, "SHOWN.DAT") << c.what;
    EXPECT_NE(lastKey, KEY_ESC) << c.what;
    EXPECT_EQ(criticalError, 0) << c.what;
  }
}

TEST(DataFile, SaveReplacesAnOldFileWhole) {
  start();
  writeBytes(dataDir() + "/old.dat", std::string(3000, 'o'));  // longer than a data file, lower case
  editImage = patternImage(60);
  ASSERT_EQ(saveDataFile("OLD.DAT"), 0);
  EXPECT_EQ(directoryNames(dataDir()), std::vector<std::string>{"old.dat"});
  EXPECT_EQ(readFileBytes(dataDir() + "/old.dat"), dataFileBytes(patternImage(60)));
}

// The format alone, with no screen and no program state: what a file's bytes parse to, and that
// a refused file leaves the candidate as it was.
TEST(DataFileFormat, BytesParseIntoACandidateOnlyWhenTheyMayBeLoaded) {
  const RadioImage image = patternImage(7);
  uint8_t built[DATA_FILE_SIZE];
  buildDataFileBytes(image, built);
  const std::string whole(reinterpret_cast<const char*>(built), DATA_FILE_SIZE);
  std::string refused = whole;
  std::memcpy(&refused[50 + MODEL_CODE_OFFSET], "4052P", 5);
  refused[50 + BAND_BYTE_OFFSET] = '\xF7';
  struct Case {
    const char* what;
    std::string bytes;
    int16_t result;
    const RadioImage* expected;  // the candidate afterwards
  } cases[] = {
      {"built bytes", whole, DATA_FILE_READ, &image},
      {"cut after 150 bytes", whole.substr(0, 150), DATA_FILE_TOO_SHORT, nullptr},
      {"one byte short", whole.substr(0, 1073), DATA_FILE_TOO_SHORT, nullptr},
      {"longer", whole + "more", DATA_FILE_READ, &image},
      {"no signature", "ZEP71", DATA_FILE_NOT_OURS, nullptr},
      {"refused model", refused, DATA_FILE_REFUSED_MODEL, nullptr},
  };
  for (const Case& c : cases) {
    RadioImage candidate = patternImage(99);
    const RadioImage before = candidate;
    EXPECT_EQ(parseDataFile(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &candidate),
              c.result)
        << c.what;
    EXPECT_EQ(imageBytes(candidate), imageBytes(c.expected ? *c.expected : before)) << c.what;
  }
}

}  // namespace
