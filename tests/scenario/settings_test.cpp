// The settings file ZEP71R.BK: defaults, what is read back, what is ignored, and safe writing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/settings_load_save.h"
#include "core/program_state.h"
#include "platform/equipment.h"
#include "platform/host_files.h"
#include "program_fixture.h"
#include "screen/text_screen.h"

namespace {

// The stream truncates an existing file, and its destructor flushes and closes it on return, so a
// load on the next line sees the complete bytes.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Builds the 80-byte record: scheme at 0-9, mode at 10, port at 11, data directory at 12-39, help
// directory at 40-67, zeros to the end. A directory is cut at 28 bytes, and one that fills its
// field has no terminator, so the reader must add its own.
std::string record(uint8_t mode, uint8_t port, const std::string& dataDir, const std::string& helpDir) {
  std::string r(80, '\0');
  const uint8_t scheme[10] = {0x17, 0x2E, 0x3F, 0x4F, 0x5F, 0x6E, 0x70, 0x71, 0x0C, 0x08};
  std::memcpy(&r[0], scheme, 10);
  r[10] = static_cast<char>(mode);
  r[11] = static_cast<char>(port);
  std::memcpy(&r[12], dataDir.data(), std::min<size_t>(dataDir.size(), 28));
  std::memcpy(&r[40], helpDir.data(), std::min<size_t>(helpDir.size(), 28));
  return r;
}

// The settings are globals that outlive each fixture object, so the headless start runs again
// before every test.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override { startHeadlessProgram(); }
};

TEST_F(Settings, WithoutAFileTheDefaultsStayAndAreWrittenAtExit) {
  loadSettings();
  EXPECT_EQ(comPort, 0);
  EXPECT_EQ(blackWhiteMode, 1);
  EXPECT_STREQ(dataDirectory, "A:\\ZEP71R\\DATA");
  EXPECT_STREQ(helpDirectory, "A:\\ZEP71R");
  EXPECT_EQ(roleAttr[INPUT_DATA], 0x70);  // the monochrome set
  saveSettings();
  std::string bytes = readFileBytes("ZEP71R.BK");
  ASSERT_EQ(bytes.size(), 80u);
  const std::string scheme("\x1F\x6F\x5F\x2F\x3F\x4E\x7F\x7F\x0E\x01", 10);
  // The saved bytes are the colour scheme even though the monochrome attributes are in force:
  // 0x70, just seen in roleAttr, is not among them.
  EXPECT_EQ(bytes.substr(0, 10), scheme);
  EXPECT_EQ(bytes[10], 1);
  EXPECT_EQ(bytes[11], 0);
  // The explicit length 15 takes in the NUL after the 14 characters of the path.
  EXPECT_EQ(bytes.substr(12, 15), std::string("A:\\ZEP71R\\DATA\0", 15));
  EXPECT_EQ(bytes.substr(68), std::string(12, '\0'));
}

TEST_F(Settings, StoredValuesAreTakenWithinTheirTwentyEightBytes) {
  const std::string longDir = "C:\\ABCDEFGHIJ\\KLMNOPQRS\\TUVWX";  // 29 characters: one too many
  writeBytes("ZEP71R.BK", record(2, 1, longDir, "C:\\HELP"));
  // Two serial ports, so that the stored port 1 is within range and is kept.
  setEquipment(false, 2, 1);
  loadSettings();
  // The 28 bytes end at the W, and offset 40 already holds the C of the help directory; a load
  // that ran on to the next NUL would join the two paths.
  EXPECT_EQ(std::string(dataDirectory), longDir.substr(0, 28));
  EXPECT_STREQ(helpDirectory, "C:\\HELP");
  EXPECT_EQ(comPort, 1);
  EXPECT_EQ(blackWhiteMode, 2);
  EXPECT_EQ(roleAttr[DISPLAY_BACK], 0x17);  // mode 2 is "Color": the stored scheme
  EXPECT_EQ(errorAttr, 0x6E);
}

TEST_F(Settings, MachineLimitsOverrideStoredValues) {
  writeBytes("ZEP71R.BK", record(0, 1, "C:\\D", "C:\\H"));
  setEquipment(true, 1, 1);  // one serial port, monochrome adapter
  detectMonochrome();
  loadSettings();
  EXPECT_EQ(comPort, 0);
  EXPECT_EQ(blackWhiteMode, 1);
  EXPECT_EQ(roleAttr[DISPLAY_BACK], 0x0F);
}

TEST_F(Settings, ShortOddOrRandomFilesNeverBreakStartUp) {
  writeBytes("ZEP71R.BK", record(0, 0, "C:\\X", "C:\\Y").substr(0, 79));
  loadSettings();
  EXPECT_STREQ(dataDirectory, "A:\\ZEP71R\\DATA");  // 79 bytes are ignored entirely

  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(71);
  std::string noise(80, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  writeBytes("ZEP71R.BK", noise);
  loadSettings();
  EXPECT_LT(std::strlen(dataDirectory), 29u);  // always terminated inside its buffer
  EXPECT_LT(std::strlen(helpDirectory), 29u);

  std::filesystem::remove("ZEP71R.BK");
  std::filesystem::create_directory("ZEP71R.BK");
  // The noise load has overwritten the path globals; without fresh defaults the last check would
  // compare against noise.
  setDefaultPaths();
  loadSettings();
  EXPECT_STREQ(dataDirectory, "A:\\ZEP71R\\DATA");
}

TEST_F(Settings, AReadOnlyFileIsLeftAloneSilently) {
  writeBytes("ZEP71R.BK", record(0, 0, "C:\\OLD", "C:\\H"));
  chmod("ZEP71R.BK", 0444);
  if (access("ZEP71R.BK", W_OK) == 0) GTEST_SKIP() << "running as root: file modes do not stop writes";
  saveSettings();
  EXPECT_EQ(headlessBeeps(), 0);
  EXPECT_EQ(readFileBytes("ZEP71R.BK").substr(12, 6), "C:\\OLD");
}

TEST_F(Settings, AWritableFileInAReadOnlyDirectoryIsStillWritten) {
  writeBytes("ZEP71R.BK", record(0, 0, "C:\\OLD", "C:\\H"));
  // Nothing can be created or renamed in a 0555 directory, so the new bytes have to reach the
  // existing file itself.
  chmod(".", 0555);
  bool rootIgnoresModes = access(".", W_OK) == 0;
  if (!rootIgnoresModes) saveSettings();
  // Permissions come back before the skip or any check can leave the test, or later file creation
  // here would fail.
  chmod(".", 0755);
  if (rootIgnoresModes) GTEST_SKIP() << "running as root: file modes do not stop writes";
  EXPECT_EQ(readFileBytes("ZEP71R.BK").substr(12, 14), "A:\\ZEP71R\\DATA");
  EXPECT_EQ(headlessBeeps(), 0);
}

// A write that fails half way must leave the previous file as it was and say so.
ssize_t failingWrite(int, const void*, size_t) {
  // ENOSPC is what leads to the "Disk Full" text checked below.
  errno = ENOSPC;
  return -1;
}

TEST_F(Settings, AFailedWriteKeepsThePreviousFileAndIsReported) {
  const std::string old = record(0, 0, "C:\\OLD", "C:\\H");
  writeBytes("ZEP71R.BK", old);
  HostFileOps saved = hostFileOps;
  hostFileOps.writeFile = failingWrite;
  // Queued beforehand because the error box waits for its key inside saveSettings.
  press(K_ENTER);  // the key that closes the error box
  saveSettings();
  hostFileOps = saved;
  EXPECT_EQ(readFileBytes("ZEP71R.BK"), old);
  EXPECT_EQ(headlessBeeps(), 2);
  EXPECT_TRUE(screenContains("Disk Full. Press any key."));
  EXPECT_EQ(criticalError, 0);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// --settings names another file: it is read and written instead, at exit and when a fatal signal
// ends the program, and ZEP71R.BK of the current directory is neither read nor created.
TEST_F(Settings, ANamedSettingsFileIsReadAndWrittenInsteadOfTheCurrentDirectorysOne) {
  std::filesystem::create_directory("elsewhere");
  const std::string named = std::filesystem::absolute("elsewhere/my.bk").string();
  writeBytes(named, record(2, 0, "C:\\NAMED", "C:\\H"));
  // A decoy with a different directory: reading the wrong file would show C:\HERE.
  writeBytes("ZEP71R.BK", record(1, 0, "C:\\HERE", "C:\\H"));
  settingsFilePath = named;
  loadSettings();
  EXPECT_STREQ(dataDirectory, "C:\\NAMED");
  // With the decoy gone, a ZEP71R.BK found later can only have been created by a saver.
  std::filesystem::remove("ZEP71R.BK");
  const struct {
    const char* changed;
    void (*save)();
  } savers[] = {{"C:\\CHANGED", saveSettings}, {"C:\\SIGNAL", saveSettingsQuietly}};
  for (const auto& saver : savers) {
    // Each saver gets its own path, so the second check cannot pass on bytes left by the first.
    std::strcpy(dataDirectory, saver.changed);
    saver.save();
    EXPECT_EQ(readFileBytes(named).substr(12, std::strlen(saver.changed)), saver.changed);
    EXPECT_FALSE(std::filesystem::exists("ZEP71R.BK")) << saver.changed;
  }
}

}  // namespace
