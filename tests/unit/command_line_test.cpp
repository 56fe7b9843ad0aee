// The command line: how an option's value is taken, by the interactive program's options and by
// the verbs alike ("--name VALUE" or "--name=VALUE", a value missing at the end or empty, a longer
// word that is another option); the help text, with what a new user needs first and the service
// argument kept out of it.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The outcome of one takeOptionValue call, its out parameters gathered so that a table row can
// state all of it.
struct Taken {
  int16_t result;
  std::string name;
  std::string value;
  int at;  // *i afterwards
};

// Calls takeOptionValue with the index on the first word. The words come by value because argv
// points into them, so they must stay alive and unmoved during the call.
Taken take(std::vector<std::string> words, std::vector<const char*> names) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  int i = 0;
  const char* name = "";
  // A value left unwritten shows up as this word, so the OPTION_MISSING rows, which expect an
  // empty value, prove that it was cleared.
  std::string value = "untouched";
  const int16_t result =
      takeOptionValue(static_cast<int>(argv.size()), argv.data(), &i, names, &name, &value);
  // For OPTION_OTHER the value is masked and goes unchecked, but the name is not, so it must stay
  // empty.
  return {result, name, result == OPTION_OTHER ? "" : value, i};
}

TEST(CommandLine, AnOptionValueIsTakenInEitherFormAndAMissingOneIsSaid) {
  const std::vector<const char*> port = {"--port"};
  const std::vector<const char*> output = {"-o", "--output"};
  struct Case {
    std::vector<std::string> words;
    std::vector<const char*> names;
    Taken expected;
  };
  // The index ends on the last word used, not past it: 1 when the value is the second word, 0 when
  // it follows the equals sign. A missing value leaves it at 0, even if the second word is there
  // but empty.
  const std::vector<Case> cases = {
      {{"--port", "/dev/a"}, port, {OPTION_TAKEN, "--port", "/dev/a", 1}},
      {{"--port=/dev/a", "next"}, port, {OPTION_TAKEN, "--port", "/dev/a", 0}},
      {{"--port", "--log"}, port, {OPTION_TAKEN, "--port", "--log", 1}},  // the next word, whatever it is
      {{"--port="}, port, {OPTION_MISSING, "--port", "", 0}},
      {{"--port"}, port, {OPTION_MISSING, "--port", "", 0}},
      {{"--port", ""}, port, {OPTION_MISSING, "--port", "", 0}},
      {{"--portal", "x"}, port, {OPTION_OTHER, "", "", 0}},
      {{"-port", "x"}, port, {OPTION_OTHER, "", "", 0}},
      {{"-o", "F.DAT"}, output, {OPTION_TAKEN, "-o", "F.DAT", 1}},
      {{"--output=F.DAT"}, output, {OPTION_TAKEN, "--output", "F.DAT", 0}},
      {{"-oF.DAT"}, output, {OPTION_OTHER, "", "", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    const Taken got = take(c.words, c.names);
    EXPECT_EQ(got.result, c.expected.result);
    EXPECT_EQ(got.name, c.expected.name);
    EXPECT_EQ(got.value, c.expected.value);
    EXPECT_EQ(got.at, c.expected.at);
  }
}

TEST(CommandLine, TheProgramsOptionsSayAMissingValueByName) {
  struct Case {
    std::vector<std::string> words;
    const char* error;  // nullptr: parsed
  };
  // The --drive row has a value, but not one of the form L=DIR, so its message differs from the
  // missing-value one.
  const std::vector<Case> cases = {
      {{"zep71r", "--com1", "rfc2217://127.0.0.1:2217", "--settings=/tmp/Z.BK", "tolvik"}, nullptr},
      {{"zep71r", "--com1"}, "option --com1 needs a value"},
      {{"zep71r", "--settings="}, "option --settings needs a value"},
      {{"zep71r", "--trace", ""}, "option --trace needs a value"},
      {{"zep71r", "--drive", "B"}, "--drive needs L=DIR, for example --drive B=/media/floppy"},
      {{"zep71r", "--com3", "x"}, "unknown option --com3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[1]);
    std::vector<std::string> words = c.words;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    CommandLine options;
    const int result = parseCommandLine(static_cast<int>(argv.size()), argv.data(), &options);
    // These values belong to the single row that parses; another such row would need expectations
    // of its own.
    if (c.error == nullptr) {
      EXPECT_EQ(result, 0) << options.error;
      EXPECT_EQ(options.com[0], "rfc2217://127.0.0.1:2217");
      EXPECT_EQ(options.settings, "/tmp/Z.BK");
      EXPECT_TRUE(options.tolvik);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(options.error, c.error);
    }
  }
}

TEST(CommandLine, TheWindowsScaleIsAWholeNumberFromOneToEight) {
  // One number drives three checks: 8 expects result 0, scale 8 and no error; 0 expects result 1,
  // scale 0 and the message. The values 2x and 10 start with a digit that would pass alone, so the
  // whole value has to be judged.
  struct Case {
    std::string word;
    int scale;  // 0: refused
  } cases[] = {{"--scale=1", 1},  {"--scale=8", 8},  {"--scale=3", 3},  {"--scale=0", 0}, {"--scale=9", 0},
               {"--scale=10", 0}, {"--scale=2x", 0}, {"--scale=-1", 0}, {"--scale= 2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<std::string> words = {"zep71r", "--window", c.word};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    CommandLine options;
    const int result = parseCommandLine(static_cast<int>(argv.size()), argv.data(), &options);
    EXPECT_EQ(result, c.scale == 0 ? 1 : 0);
    EXPECT_EQ(options.scale, c.scale);
    EXPECT_EQ(options.error, c.scale == 0 ? "--scale needs a whole number from 1 to 8" : "");
  }
}

TEST(CommandLine, HelpNamesTheLoneAltKeyAndWhereDriveAIsButNotTheServiceArgument) {
  const std::string help = commandLineUsage();
  EXPECT_EQ(help.substr(0, help.find('\n')), "Usage: zep71r [options]");
  EXPECT_EQ(help.find("tolvik"), std::string::npos);
  EXPECT_NE(help.find("F12"), std::string::npos);
  // The line break and the indentation are part of the text searched for, so wrapping the help
  // differently fails here.
  EXPECT_NE(help.find("A: = $XDG_DATA_HOME/zep71r (usually\n                  ~/.local/share/zep71r)"),
            std::string::npos);
}

TEST(CommandLine, TheServiceArgumentStillWorks) {
  // Case and position count: TOLVIK, and tolvik after another plain word, leave the flag false,
  // yet both lines parse without an error.
  struct Case {
    std::vector<const char*> args;
    bool tolvik;
  } cases[] = {
      {{"zep71r", "tolvik"}, true},  {{"zep71r", "--mono", "tolvik"}, true},
      {{"zep71r", "TOLVIK"}, false}, {{"zep71r", "other", "tolvik"}, false},
      {{"zep71r"}, false},
  };
  for (const Case& c : cases) {
    CommandLine options;
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    ASSERT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data(), &options), 0);
    // The last row holds the program name alone, so args[1] needs the guard.
    EXPECT_EQ(options.tolvik, c.tolvik) << (c.args.size() > 1 ? c.args[1] : "");
  }
}

}  // namespace
