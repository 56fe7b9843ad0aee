// Fuzz target for the command line: the input, cut at NUL bytes into words, is the argument list
// of the program and of a verb. parseCommandLine must accept it or say why, and every value it
// keeps must be a word of the list or the part after "=" of one; so must every value a verb's
// command line keeps (a station's count within its range, as given); the option reader they
// share must step only over words that are there and give each option's value as it stands; and a
// first word is taken for a misspelled verb only when it is near a verb's name, never for the
// service keyword or an option.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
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

// Every word through the option reader, as a verb's loop steps through its arguments: it steps
// only over words that are there and gives each option's value as it stands.
static void checkOptionReader(int argc, char** argv) {
  static const char* const names[] = {"-o", "--output", "--base", "--model", "--o"};
  for (int i = 1; i < argc; ++i) {
    for (const char* name : names) {
      int at = i;
      const char* which = nullptr;
      std::string value = "unchanged";
      const int16_t taken =
          takeOptionValue(argc, argv, &at, std::span<const char* const>(&name, 1), &which, &value);
      const size_t n = std::strlen(name);
      check(taken == OPTION_OTHER || taken == OPTION_TAKEN || taken == OPTION_MISSING,
            "takeOptionValue gave a result it has not");
      check(at == i || (taken == OPTION_TAKEN && at == i + 1), "the reader stepped where it may not");
      check(at < argc, "the reader stepped past the last word");
      if (taken == OPTION_OTHER) {
        check(value == "unchanged" && which == nullptr, "a value for another option");
        continue;
      }
      check(which == name, "the option taken is not the one named");
      check(std::strncmp(argv[i], name, n) == 0, "an option taken for another name");
      if (taken == OPTION_TAKEN) {
        check(!value.empty(), "an empty value taken");
        check(at == i + 1 ? value == argv[i + 1] : value == argv[i] + n + 1, "a value not as given");
      } else {
        check(value.empty(), "a missing value with a value");
      }
    }
  }
}

// The words as a verb's command line (the first word the verb): accepted or refused with a reason,
// and every value kept as a word gave it. The ports are left out, and so are lines with a glob's
// characters: a glob of --port is expanded over the file system.
static void checkVerbLine(int argc, char** argv, const std::vector<std::string>& words) {
  if (argc < 2) return;
  for (const std::string& word : words)
    if (word.find_first_of("*?[") != std::string::npos) return;
  VerbOptions options;
  const int16_t result = parseVerbOptions(argc - 1, argv + 1, &options);
  check(result == 0 || result == 1, "parseVerbOptions gave a result it has not");
  if (result == 1) {
    check(!options.error.empty(), "a refused verb line without a reason");
    return;
  }
  if (options.json) check(isWordValue(words, "--json"), "--json without its word");
  for (const std::string* value : {&options.output, &options.backupDirectory, &options.trace, &options.log,
                                   &options.base, &options.model, &options.count})
    check(value->empty() || isWordValue(words, *value), "a verb's value that no word gave");
  for (const std::string& file : options.files) check(isWordValue(words, file), "a file that no word gave");
  if (options.quiet) check(isWordValue(words, "--quiet"), "--quiet without its word");
  // A count is a number of radios the station can reach, and only one that a word gave (--help
  // ends the line before a count is read).
  if (!options.help)
    check(options.count.empty() == (options.radioCount == 0),
          "a count kept without its number, or the reverse");
  check(options.radioCount >= 0 && options.radioCount <= STATION_COUNT_MOST, "a count out of its range");
  if (options.radioCount > 0)
    check(std::strtol(options.count.c_str(), nullptr, 10) == options.radioCount, "a count not as given");
}

// A misspelled verb is a word within two edits of the verb it names: at most two letters longer or
// shorter; the service keyword and an option never are.
static void checkMisspelling(const std::string& word) {
  const int16_t meant = verbMisspelled(word.c_str());
  if (word == "tolvik" || (!word.empty() && word[0] == '-'))
    check(meant == VERB_NONE, "a keyword taken for a verb");
  if (meant == VERB_NONE) return;
  const long difference = static_cast<long>(word.size()) - static_cast<long>(std::strlen(verbName(meant)));
  check(difference >= -2 && difference <= 2, "a misspelling further than two edits from its verb");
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
  checkOptionReader(argc, argv.data());
  checkVerbLine(argc, argv.data(), words);
  if (argc > 1) checkMisspelling(words[1]);
  return 0;
}
