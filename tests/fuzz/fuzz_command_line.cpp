// Fuzz target for the command line: the input, cut at NUL bytes into words, is the argument list
// of the program and of a verb. parseCommandLine must accept it or say why, and every value it
// keeps must be a word of the list or the part after "=" of one; the verbs' option reader must
// step only over words that are there and give each option's value as it stands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/verb_options.h"

static void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_command_line: %s\n", what);
  std::abort();
}

// The value as one of the words gave it: the whole word, or what follows its first "=".
static bool isWordValue(const std::vector<std::string>& words, const std::string& value) {
  for (const std::string& word : words) {
    if (word == value) return true;
    const size_t equals = word.find('=');
    if (equals != std::string::npos && word.compare(equals + 1, std::string::npos, value) == 0) return true;
  }
  return false;
}

static void checkProgramOptions(int argc, char** argv, const std::vector<std::string>& words) {
  CommandLine line;
  const int result = parseCommandLine(argc, argv, &line);
  check(result == 0 || result == 1, "parseCommandLine gave a result it has not");
  if (result == 1) {
    check(!line.error.empty(), "a refused command line without a reason");
    return;
  }
  check(line.error.empty(), "an accepted command line with a reason");
  for (const std::string* value : {&line.com[0], &line.com[1], &line.lpt1, &line.trace, &line.settings})
    check(value->empty() || isWordValue(words, *value), "a value that no word gave");
  for (const auto& [letter, dir] : line.drives) {
    check(letter >= 'A' && letter <= 'Z', "a drive that is no letter");
    check(!dir.empty(), "a drive mapped to nothing");
    check(isWordValue(words, std::string(1, letter) + "=" + dir) ||
              isWordValue(words, std::string(1, static_cast<char>(letter - 'A' + 'a')) + "=" + dir),
          "a drive that no word gave");
  }
  if (line.tolvik) check(isWordValue(words, "tolvik"), "the service items without their word");
}

// Every word through the verbs' option reader, as a verb's loop steps through its arguments.
static void checkVerbOptions(int argc, char** argv) {
  static const char* const names[] = {"-o", "--output", "--base", "--model", "--o"};
  for (int i = 1; i < argc; ++i) {
    for (const char* name : names) {
      int at = i;
      std::string value = "unchanged";
      const int taken = verbOptionValue(argc, argv, &at, name, &value);
      const size_t n = std::strlen(name);
      check(taken == VERB_OPTION_OTHER || taken == VERB_OPTION_TAKEN || taken == VERB_OPTION_MISSING,
            "verbOptionValue gave a result it has not");
      check(at == i || (taken == VERB_OPTION_TAKEN && at == i + 1), "the reader stepped where it may not");
      check(at < argc, "the reader stepped past the last word");
      if (taken == VERB_OPTION_OTHER) {
        check(value == "unchanged", "a value for another option");
        continue;
      }
      check(std::strncmp(argv[i], name, n) == 0, "an option taken for another name");
      if (taken == VERB_OPTION_TAKEN) {
        check(!value.empty(), "an empty value taken");
        check(at == i + 1 ? value == argv[i + 1] : value == argv[i] + n + 1, "a value not as given");
      }
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"zep71r"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  checkProgramOptions(argc, argv.data(), words);
  checkVerbOptions(argc, argv.data());
  return 0;
}
