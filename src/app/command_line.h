// The command line: zep71r [options] [tolvik]; and how every option with a value is read, here
// and by the verbs (app/verb_options).
#pragma once
#include <cstdint>
#include <span>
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
  int scale = 0;                                     // --scale N (1-8); 0: the kept or the desktop's scale
  bool help = false;                                 // --help
  bool version = false;                              // --version
  bool tolvik = false;                               // the first non-option argument is exactly "tolvik"
  std::string error;                                 // what was wrong, when parsing failed
};

// Results of takeOptionValue.
enum OptionValueResult : int16_t {
  OPTION_OTHER = 0,    // argv[*i] is none of the options
  OPTION_TAKEN = 1,    // *value holds the value; *i is on the last word it used
  OPTION_MISSING = 2,  // the option is there without a value (or with an empty one)
};

// One of the options `names` at argv[*i], given as "NAME VALUE" (*i moves on to VALUE) or
// "NAME=VALUE"; *name is the one it is (as listed), for OPTION_TAKEN and OPTION_MISSING.
int16_t takeOptionValue(int argc, char** argv, int* i, std::span<const char* const> names, const char** name,
                        std::string* value);

int parseCommandLine(int argc, char** argv, CommandLine* out);  // 0 parsed; 1 error (out->error says why)
const char* commandLineUsage();                                 // the --help text
