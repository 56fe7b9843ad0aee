// The verbs' command line: what each verb takes and refuses, the ports with their globs and the
// same device given twice under two names.
#include "app/verb_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_fixture.h"

static int16_t parse(std::vector<std::string> words, VerbOptions* out) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  return parseVerbOptions(static_cast<int>(argv.size()), argv.data(), out);
}

TEST(VerbOptions, EachVerbTakesItsArgumentsAndRefusesTheRest) {
  struct Case {
    std::vector<std::string> words;
    const char* error;  // nullptr: parsed
  };
  const std::vector<Case> cases = {
      {{"read", "--port", "/dev/ttyUSB0", "-o", "R.DAT"}, nullptr},
      {{"read", "--port=/dev/ttyUSB0", "--output=R.DAT", "--trace", "t", "--log", "l"}, nullptr},
      {{"write", "F.DAT", "--port", "tcp://127.0.0.1:4001", "--backup", "bk", "--verify", "--force"},
       nullptr},
      {{"verify", "--force", "F.DAT", "--port", "/dev/ttyUSB0"}, nullptr},
      {{"info", "F.DAT"}, nullptr},
      {{"diff", "A.DAT", "B.DAT"}, nullptr},
      {{"read", "--help"}, nullptr},
      {{"read", "-o", "R.DAT"}, "read needs --port DEV"},
      {{"read", "--port", "/dev/ttyUSB0"}, "read needs -o FILE.DAT"},
      {{"read", "--port"}, "option --port needs a value"},
      {{"read", "--port", "/dev/ttyUSB0", "-o", "R.DAT", "--verify"}, "read takes no option --verify"},
      {{"read", "--port", "/dev/ttyUSB0", "-o", "R.DAT", "F.DAT"}, "read names no data file (F.DAT)"},
      {{"write", "--port", "/dev/ttyUSB0"}, "write needs one data file"},
      {{"write", "F.DAT", "--port", "/dev/ttyUSB0", "-o", "X.DAT"}, "write takes no -o"},
      {{"verify", "F.DAT", "--port", "/dev/ttyUSB0", "--backup", "bk"}, "verify takes no --backup"},
      {{"info", "F.DAT", "--port", "/dev/ttyUSB0"}, "info takes no --port"},
      {{"diff", "A.DAT"}, "diff needs two data files"},
      {{"diff", "A.DAT", "B.DAT", "--bogus"}, "diff takes no option --bogus"},
      {{"write", "F.DAT", "--port", "rfc2217://bench-pc"},
       "--port rfc2217://bench-pc: the port number is missing (HOST:PORT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
    VerbOptions options;
    int16_t result = parse(c.words, &options);
    if (c.error == nullptr) {
      EXPECT_EQ(result, 0) << options.error;
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(options.error, c.error);
    }
  }
  VerbOptions options;
  ASSERT_EQ(parse({"write", "F.DAT", "--port", "/dev/a", "--port", "tcp://h:1", "--backup=bk", "--verify"},
                  &options),
            0);
  EXPECT_EQ(options.verb, VERB_WRITE);
  EXPECT_EQ(options.files, (std::vector<std::string>{"F.DAT"}));
  EXPECT_EQ(options.ports, (std::vector<std::string>{"/dev/a", "tcp://h:1"}));
  EXPECT_EQ(options.backupDirectory, "bk");
  EXPECT_TRUE(options.verify);
  EXPECT_FALSE(options.force);
}

TEST(VerbOptions, AGlobIsExpandedAndTheSameDeviceTwiceIsRefusedHoweverItIsNamed) {
  const std::string dir = makeTestDrives().root + "/by-id";
  std::filesystem::create_directories(dir);
  for (const char* name : {"usb-radio-b", "usb-radio-a", "other"}) std::ofstream(dir + "/" + name) << "x";
  std::filesystem::create_symlink(dir + "/usb-radio-a", dir + "/link-to-a");

  std::vector<std::string> ports;
  std::string error;
  ASSERT_EQ(expandPorts({dir + "/usb-*", "tcp://127.0.0.1:4001"}, &ports, &error), 0) << error;
  EXPECT_EQ(ports,
            (std::vector<std::string>{dir + "/usb-radio-a", dir + "/usb-radio-b", "tcp://127.0.0.1:4001"}));

  ASSERT_EQ(expandPorts({dir + "/nothing-*"}, &ports, &error), 0);
  EXPECT_EQ(ports, (std::vector<std::string>{dir + "/nothing-*"}));  // opened, it fails as a missing device

  struct Case {
    std::vector<std::string> given;
    std::string error;
  };
  const std::vector<Case> twice = {
      {{"/dev/ttyUSB7", "/dev/ttyUSB7"}, "the same port is given twice: /dev/ttyUSB7 and /dev/ttyUSB7"},
      {{dir + "/link-to-a", dir + "/usb-*"},
       "the same port is given twice: " + dir + "/link-to-a and " + dir + "/usb-radio-a (" + dir + "/usb-*)"},
      {{"/dev/null", "/dev/../dev/null"}, "the same port is given twice: /dev/null and /dev/../dev/null"},
      {{"rfc2217://Bench-PC:2217", "rfc2217://bench-pc:2217"},
       "the same port is given twice: rfc2217://Bench-PC:2217 and rfc2217://bench-pc:2217"},
  };
  for (const Case& c : twice) {
    SCOPED_TRACE(c.given[0]);
    EXPECT_EQ(expandPorts(c.given, &ports, &error), 1);
    EXPECT_EQ(error, c.error);
  }
  // The same host and port through the two kinds are two ports as far as the program can tell.
  EXPECT_EQ(expandPorts({"rfc2217://bench-pc:2217", "tcp://bench-pc:2217"}, &ports, &error), 0);
}
