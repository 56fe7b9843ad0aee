// The command interpreter on the host: a shell that ran counts as a normal return whatever its
// last command gave; only an interpreter that could not be started is a failure.
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string scriptShell(const std::string& body) {
  char path[] = "/tmp/zep71r-shell-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path, 0755);
  return path;
}

TEST(CommandInterpreter, AnyExitOfAShellThatRanIsANormalReturn) {
  for (const char* body : {"exit 0", "exit 1", "no_such_command_zep71r 2>/dev/null; exit 127"}) {
    std::string shell = scriptShell(body);
    setenv("SHELL", shell.c_str(), 1);
    EXPECT_EQ(runCommandInterpreter(), 0) << body;
    std::remove(shell.c_str());
  }
}

TEST(CommandInterpreter, AnInterpreterThatCannotStartIsAFailure) {
  setenv("SHELL", "/nonexistent/zep71r-shell", 1);
  EXPECT_NE(runCommandInterpreter(), 0);
}

}  // namespace
