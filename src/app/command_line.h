// The command line: zep71r [options] [tolvik].
#pragma once
#include <string>
#include <utility>
#include <vector>

struct CommandLine {
  std::string com[2];                                // --com1 DEV, --com2 DEV ("" keeps the default)
  std::string lpt1;                                  // --lpt1 TARGET ("" keeps the default)
  std::string trace;                                 // --trace FILE: the serial trace ("" none)
  std::string settings;                              // --settings FILE ("" keeps ./ZEP71R.BK)
  std::vector<std::pair<char, std::string>> drives;  // --drive L=DIR, in order
  bool mono = false;                                 // --mono: a monochrome adapter
  bool demo = false;                                 // --demo: COM1 is the emulated radio
  bool quiet = false;                                // --quiet: no terminal bell
  bool window = false;                               // --window: a window of its own, not the terminal
  bool help = false;                                 // --help
  bool version = false;                              // --version
  bool tolvik = false;                               // the first non-option argument is exactly "tolvik"
  std::string error;                                 // what was wrong, when parsing failed
};

// The value of option `name` at argv[*i], given as "--opt VALUE" (*i moves on) or "--opt=VALUE":
// false when argv[*i] is another option; OPTION_VALUE_MISSING when the value is not there.
bool takeOptionValue(int argc, char** argv, int* i, const char* name, std::string* value);
inline constexpr char OPTION_VALUE_MISSING[] = "\x01";

int parseCommandLine(int argc, char** argv, CommandLine* out);  // 0 parsed; 1 error (out->error says why)
const char* commandLineUsage();                                 // the --help text
