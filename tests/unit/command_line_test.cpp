// The command line's help text: what a new user needs first, and the service argument kept out
// of it.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, HelpNamesTheLoneAltKeyAndWhereDriveAIsButNotTheServiceArgument) {
  const std::string help = commandLineUsage();
  EXPECT_EQ(help.substr(0, help.find('\n')), "Usage: zep71r [options]");
  EXPECT_EQ(help.find("tolvik"), std::string::npos);
  EXPECT_NE(help.find("F12"), std::string::npos);
  EXPECT_NE(help.find("A: = $XDG_DATA_HOME/zep71r (usually ~/.local/share/zep71r)"), std::string::npos);
}

TEST(CommandLine, TheServiceArgumentStillWorks) {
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
    EXPECT_EQ(options.tolvik, c.tolvik) << (c.args.size() > 1 ? c.args[1] : "");
  }
}

}  // namespace
