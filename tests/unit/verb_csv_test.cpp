// The export and import verbs on real files, through the verbs' dispatcher as the program reaches
// them: their exit codes (0 done, 2 usage, 5 file error, 7 an import without some rows),
// nothing written when a row is refused or the input is no data file, the refused rows, the rows
// left out and the warnings named as FILE:LINE on stderr, and a data file that goes out as CSV and
// comes back byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/verbs.h"
#include "core/frequency.h"
#include "core/model_table.h"
#include "core/new_data.h"
#include "files/channel_csv.h"
#include "files/data_file.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as it is on disk, which the byte-for-byte comparisons rely on. A
// file that can't be opened reads as an empty string, not as an error, so the round-trip test
// asserts the exit code of each call before it compares the files.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // bytes are there before a verb opens the file. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

class VerbCsv : public ::testing::Test {
 protected:
  fs::path dir;
  std::string baseFile;  // a data file of an RV-4470 with two channels

  void SetUp() override {
    // mkdtemp writes the unique name over the XXXXXX, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/zep71r-verbs-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    RadioImage base;
    initNewDataForModel(base, modelIndexByName("RV-4470"));
    // Channels count from 0 here and from 1 in the CSV: index 4 is exported as Location 5. The
    // third argument picks the frequency: 0 comes out in the Frequency column, 1 as the Offset of
    // a split channel. Channel 5 gets no second one and is exported with Duplex off.
    encodeFrequency(base, 0, 0, "150.0125");
    encodeFrequency(base, 0, 1, "450.1");
    encodeFrequency(base, 4, 0, "162.55");
    uint8_t bytes[DATA_FILE_SIZE];
    buildDataFileBytes(base, bytes);
    baseFile.assign(reinterpret_cast<char*>(bytes), sizeof bytes);
    writeAll(dir / "base.DAT", baseFile);
    // This one starts like a valid data file, so it has to be refused for its missing end, whereas
    // text.DAT is wrong from its first byte.
    writeAll(dir / "short.DAT", baseFile.substr(0, 600));
    writeAll(dir / "text.DAT", "Location,Frequency\n1,150\n");
    writeAll(dir / "good.csv", readAll(fs::path(ZEP_FIXTURE_DIR) / "channels.csv"));
    writeAll(dir / "bad.csv", "Location,Frequency,Tone,rToneFreq\n1,150.0,,\n2,150.0,Tone,60.0\n3,600,,\n");
    writeAll(dir / "generic.csv", readAll(fs::path(ZEP_FIXTURE_DIR) / "chirp_generic.csv"));
    writeAll(dir / "header.csv", "# no channels yet\nLocation,Frequency\n");
    writeAll(dir / "old.DAT", "the old content");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the verb args[0] on arguments in which "@NAME" (also after "=") stands for a file in the
  // test's directory.
  int run(std::vector<std::string> args) {
    for (std::string& a : args) {
      // Only the first "@" is replaced and what precedes it is kept: in "-o=@out.DAT" it is at 3,
      // giving "-o=" and then the full path. A lone "@" gives the directory itself.
      if (const size_t at = a.find('@'); at != std::string::npos)
        a = a.substr(0, at) + (dir / a.substr(at + 1)).string();
    }
    // The pointers lead into the strings of args, so they are collected only after all the
    // replacements, which may move a string's buffer. args is a copy, which leaves the caller's
    // list unchanged. The closing null is not counted in the size passed on.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return runVerb(static_cast<int>(args.size()), argv.data());
  }
};

TEST_F(VerbCsv, ExitCodesAndWhatIsLeftOnDisk) {
  const struct {
    std::vector<std::string> args;
    int status;
    // For the output in a directory that doesn't exist this is "no", the top of that path, so the
    // case also fails if the verb creates directories before it gives up.
    const char* output;  // the file the call may write: must exist after status 0 or 7, else not
  } cases[] = {
      {{"import", "@good.csv", "-o", "@out.DAT", "--model", "RV-4470"}, EXIT_DONE, "out.DAT"},
      {{"import", "@good.csv", "-o=@out.DAT", "--base=@base.DAT"}, EXIT_DONE, "out.DAT"},
      {{"import", "@bad.csv", "-o", "@out.DAT", "--model", "RV-4470"}, EXIT_FILE, "out.DAT"},
      {{"import", "@bad.csv", "-o", "@out.DAT", "--model", "RV-4470", "--skip-bad"},
       EXIT_IMPORT_PARTIAL,
       "out.DAT"},
      {{"import", "@generic.csv", "-o", "@out.DAT", "--model", "RV-4470", "--renumber"},
       EXIT_FILE,
       "out.DAT"},
      {{"import", "@header.csv", "-o", "@out.DAT", "--model", "RV-4470", "--skip-bad"}, EXIT_FILE, "out.DAT"},
      {{"import", "@header.csv", "-o", "@out.DAT", "--model", "RV-4470", "--allow-empty"},
       EXIT_DONE,
       "out.DAT"},
      {{"import", "@good.csv", "-o", "@out.DAT", "--base", "@text.DAT"}, EXIT_FILE, "out.DAT"},
      {{"import", "@good.csv", "-o", "@out.DAT", "--base", "@short.DAT"}, EXIT_FILE, "out.DAT"},
      {{"import", "@none.csv", "-o", "@out.DAT", "--model", "RV-4470"}, EXIT_FILE, "out.DAT"},
      {{"import", "@good.csv", "-o", "@no/dir/out.DAT", "--model", "8870"}, EXIT_FILE, "no"},
      {{"import", "@good.csv", "--model", "RV-4470"}, EXIT_USAGE, "out.DAT"},
      {{"import", "@good.csv", "-o", "@out.DAT"}, EXIT_USAGE, "out.DAT"},
      {{"import", "@good.csv", "-o", "@out.DAT", "--model", "RV-4470", "--base", "@base.DAT"},
       EXIT_USAGE,
       "out.DAT"},
      {{"import", "@good.csv", "-o", "@out.DAT", "--model", "RV-9999"}, EXIT_USAGE, "out.DAT"},
      {{"import", "@good.csv", "-o", "@out.DAT", "--model"}, EXIT_USAGE, "out.DAT"},
      {{"import", "@good.csv", "-o", "@out.DAT", "--modle", "x"}, EXIT_USAGE, "out.DAT"},
      {{"export", "@base.DAT", "-o", "@out.csv"}, EXIT_DONE, "out.csv"},
      {{"export", "@text.DAT", "-o", "@out.csv"}, EXIT_FILE, "out.csv"},
      {{"export", "@short.DAT", "-o", "@out.csv"}, EXIT_FILE, "out.csv"},
      {{"export", "@none.DAT", "-o", "@out.csv"}, EXIT_FILE, "out.csv"},
      {{"export", "@", "-o", "@out.csv"}, EXIT_FILE, "out.csv"},  // a directory
      {{"export", "-o", "@out.csv"}, EXIT_USAGE, "out.csv"},
      {{"export", "@base.DAT", "@text.DAT", "-o", "@out.csv"}, EXIT_USAGE, "out.csv"},
      {{"export", "@base.DAT", "-x"}, EXIT_USAGE, "out.csv"},
  };
  for (const auto& c : cases) {
    std::string call;
    for (const std::string& a : c.args) call += a + " ";
    SCOPED_TRACE(call);
    EXPECT_EQ(run(c.args), c.status);
    // The check works both ways: a success that writes nothing fails, and so does an error that
    // leaves a file.
    EXPECT_EQ(fs::exists(dir / c.output), c.status == EXIT_DONE || c.status == EXIT_IMPORT_PARTIAL);
    // The cases share output names, so a file left here would make the next failing call look as
    // if it had written one.
    fs::remove(dir / c.output);
  }
}

TEST_F(VerbCsv, ARefusedImportNamesEachLineAndLeavesTheOldFile) {
  testing::internal::CaptureStderr();
  // The output already exists, so this shows that a refusal leaves the earlier content alone,
  // beyond merely creating no new file.
  EXPECT_EQ(run({"import", "@bad.csv", "-o", "@old.DAT", "--base", "@base.DAT"}), EXIT_FILE);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string bad = (dir / "bad.csv").string();
  EXPECT_NE(said.find("zep71r import: " + bad + ":3: rToneFreq 60.0 Hz is outside the tones 67.0-250.3 Hz"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(bad + ":4: Frequency 600 MHz is outside 100.0-550.0 MHz"), std::string::npos) << said;
  EXPECT_NE(said.find("nothing written (2 lines refused)"), std::string::npos) << said;
  EXPECT_EQ(readAll(dir / "old.DAT"), "the old content");
}

TEST_F(VerbCsv, SkipBadWritesTheRowsThatFitAndNamesTheOthersAndTheWarnings) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"import", "@generic.csv", "-o", "@old.DAT", "--base", "@base.DAT", "--skip-bad"}),
            EXIT_IMPORT_PARTIAL);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string list = "zep71r import: " + (dir / "generic.csv").string();
  for (const std::string& line : {
           list + ":6: left out: Location 17 is outside the channels 1-16 of the RV-4470\n",
           list + ":8: left out: Location 19 is outside the channels 1-16 of the RV-4470; Mode \"AM\"",
           list + ":5: warning: channel 4: Frequency 155.123400 MHz is stored as 155.12000 MHz",
           "zep71r import: 4 of 7 rows written to " + (dir / "old.DAT").string() + ", 3 left out\n",
       }) {
    EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
  }
  RadioImage image;
  const std::string written = readAll(dir / "old.DAT");
  // The image is looked at only once the file has parsed, so a failure here ends the test.
  ASSERT_EQ(parseDataFile(reinterpret_cast<const uint8_t*>(written.data()), written.size(), &image),
            DATA_FILE_READ);
  // Units are 10 Hz: 155.12000 MHz is 15512000. Index 3 is channel 4, the one in the warning.
  EXPECT_EQ(frequencyUnits(image, 3, 0), 15512000);
  // Import replaces the whole channel list instead of merging into the base, so a channel the list
  // lacks ends up empty, for which the result is -1.
  EXPECT_EQ(isRecordEmpty(image, 4, 0), -1);  // the base's channel 5 is not in the list

  // A list of only its header erases nothing unless --allow-empty says so.
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"import", "@header.csv", "-o", "@new.DAT", "--base", "@base.DAT"}), EXIT_FILE);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "nothing written: the list has no rows after its header, and taking it would erase every "
                "channel (--allow-empty takes it)"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "new.DAT"));
}

TEST_F(VerbCsv, ADataFileGoesOutAsCsvAndComesBackByteForByte) {
  ASSERT_EQ(run({"export", "@base.DAT", "-o", "@list.csv"}), EXIT_DONE);
  const std::string csv = readAll(dir / "list.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            std::string(channelCsvColumns[0]) +
                ",Name,Frequency,Duplex,Offset,Tone,"
                "rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,Mode,"
                "TStep,Skip,Power,Comment,BusyLockout,BeatShift");
  // The leading newline ties the match to the start of a row, and the empty second field is the
  // Name.
  EXPECT_NE(csv.find("\n1,,150.012500,split,450.100000,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n5,,162.550000,off,0.000000,"), std::string::npos) << csv;
  // The base is the exported file itself, so any byte that differs afterwards was changed on the
  // way through CSV.
  ASSERT_EQ(run({"import", "@list.csv", "-o", "@back.DAT", "--base", "@base.DAT"}), EXIT_DONE);
  EXPECT_EQ(readAll(dir / "back.DAT"), baseFile);

  // The hand-written list through a new data set of its model and out again.
  ASSERT_EQ(run({"import", "@good.csv", "-o", "@new.DAT", "--model", "rv-4470"}), EXIT_DONE);
  ASSERT_EQ(run({"export", "@new.DAT", "--output", "@new.csv"}), EXIT_DONE);
  // This holds only while the fixture is written exactly as export writes it, down to column
  // order, decimals and line ends.
  EXPECT_EQ(readAll(dir / "new.csv"), readAll(dir / "good.csv"));
}

}  // namespace
