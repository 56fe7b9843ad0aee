// The verbs' command line: what each verb takes and refuses, the ports with their globs and the
// same device given twice under two names, and the usage error every verb reports alike.
#include "app/verb_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_fixture.h"

// Builds an argument vector for the parser, with the verb as the first word and no program name
// before it. The words are taken by value and walked by reference, so the pointers lead into this
// function's own writable copies and stay valid for the length of the call. The result is 0 for a
// parsed line and 1 for an error, whose text is in out->error.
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
  // Some rules show only in pairs of rows. --port may be repeated where a verb takes several
  // devices, but --backup, --output and --count may not, and the message uses the spelling of the
  // second one: -o followed by --output reports --output. A --help already seen lets a later
  // unknown option pass. The longest --count value is too large for 64 bits and must be refused
  // like 1000001, not wrap into the range.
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
      {{"read", "--port", "/dev/ttyUSB0", "-o", "R.DAT", "F.DAT"}, "read takes no data file (F.DAT)"},
      {{"write", "--port", "/dev/ttyUSB0"}, "write needs one data file"},
      {{"write", "F.DAT", "--port", "/dev/ttyUSB0", "-o", "X.DAT"}, "write takes no option -o"},
      {{"verify", "F.DAT", "--port", "/dev/ttyUSB0", "--backup", "bk"}, "verify takes no option --backup"},
      {{"info", "F.DAT", "--port", "/dev/ttyUSB0"}, "info takes no option --port"},
      {{"diff", "A.DAT"}, "diff needs two data files"},
      {{"diff", "A.DAT", "B.DAT", "--bogus"}, "diff takes no option --bogus"},
      {{"write", "F.DAT", "--port", "rfc2217://bench-pc"},
       "--port rfc2217://bench-pc: the port number is missing (HOST:PORT)"},
      {{"read", "--port=", "-o", "R.DAT"}, "option --port needs a value"},
      {{"write", "F.DAT", "--port", "/dev/a", "--backup", "a", "--backup=b"}, "--backup is given twice"},
      {{"diff", "A.DAT", "B.DAT", "--help", "--bogus"}, nullptr},
      {{"export", "F.DAT"}, nullptr},
      {{"export", "F.DAT", "-o", "F.csv"}, nullptr},
      {{"export", "-o", "F.csv"}, "export needs one data file"},
      {{"export", "A.DAT", "B.DAT"}, "export needs one data file"},
      {{"export", "F.DAT", "-o", "a.csv", "--output", "b.csv"}, "--output is given twice"},
      {{"export", "F.DAT", "--port", "/dev/ttyUSB0"}, "export takes no option --port"},
      {{"export", "F.DAT", "-x"}, "export takes no option -x"},
      {{"import", "L.csv", "-o", "O.DAT", "--model", "RV-4470"}, nullptr},
      {{"import", "-", "-o=O.DAT", "--base=B.DAT"}, nullptr},
      {{"import", "--model", "RV-4470", "-o", "O.DAT"}, "import needs one channel list"},
      {{"import", "L.csv", "--model", "RV-4470"}, "import needs -o OUT.DAT"},
      {{"import", "L.csv", "-o", "O.DAT"}, "import needs --base BASE.DAT or --model NAME"},
      {{"import", "L.csv", "-o", "O.DAT", "--model", "RV-4470", "--base", "B.DAT"},
       "import takes --base or --model, not both"},
      {{"import", "L.csv", "-o", "O.DAT", "--model"}, "option --model needs a value"},
      {{"import", "L.csv", "-o", "O.DAT", "--modle", "x"}, "import takes no option --modle"},
      {{"import", "L.csv", "-o", "O.DAT", "--model", "RV-4470", "--verify"},
       "import takes no option --verify"},
      {{"export", "F.DAT", "--skip-bad"}, "export takes no option --skip-bad"},
      {{"ports"}, nullptr},
      {{"ports", "--bogus"}, "ports takes no option --bogus"},
      {{"ports", "ttyUSB0"}, "ports takes no argument (ttyUSB0)"},
      {{"ports", "--json"}, nullptr},
      {{"models"}, nullptr},
      {{"models", "--json"}, nullptr},
      {{"models", "RV-4470"}, "models takes no argument (RV-4470)"},
      {{"identify", "--port", "/dev/ttyUSB0", "--json", "--log", "l", "--trace", "t"}, nullptr},
      {{"identify"}, "identify needs --port DEV"},
      {{"identify", "--port", "/dev/ttyUSB0", "-o", "X.DAT"}, "identify takes no option -o"},
      {{"identify", "--port", "/dev/ttyUSB0", "--force"}, "identify takes no option --force"},
      {{"read", "--port", "/dev/ttyUSB0", "-o", "R.DAT", "--json"}, nullptr},
      {{"info", "F.DAT", "--json"}, nullptr},
      {{"diff", "A.DAT", "B.DAT", "--json"}, nullptr},
      {{"export", "F.DAT", "--json"}, "export takes no option --json"},
      {{"dump", "F.DAT", "--json"}, "dump takes no option --json"},
      // "--" ends the options: a file whose name begins with a dash.
      {{"info", "--", "--help"}, nullptr},
      {{"diff", "A.DAT", "--", "-B.DAT"}, nullptr},
      {{"info", "--", "F.DAT", "--json"}, "info needs one data file"},
      {{"write", "--port", "/dev/ttyUSB0", "--", "--verify"}, nullptr},
      {{"station", "F.DAT", "--port", "/dev/a", "--port", "/dev/b", "--verify", "--backup", "bk", "--force",
        "--count", "60", "--quiet", "--json", "--log", "l", "--trace", "t"},
       nullptr},
      {{"station", "F.DAT", "--port", "/dev/a", "--count=1"}, nullptr},
      {{"station", "--port", "/dev/a"}, "station needs one data file"},
      {{"station", "F.DAT"}, "station needs --port DEV"},
      {{"station", "F.DAT", "--port", "/dev/a", "-o", "X.DAT"}, "station takes no option -o"},
      {{"station", "F.DAT", "--port", "/dev/a", "--count", "0"},
       "--count needs a number of radios from 1 to 1000000 (0)"},
      {{"station", "F.DAT", "--port", "/dev/a", "--count", "-3"},
       "--count needs a number of radios from 1 to 1000000 (-3)"},
      {{"station", "F.DAT", "--port", "/dev/a", "--count", "12x"},
       "--count needs a number of radios from 1 to 1000000 (12x)"},
      {{"station", "F.DAT", "--port", "/dev/a", "--count", "1000001"},
       "--count needs a number of radios from 1 to 1000000 (1000001)"},
      {{"station", "F.DAT", "--port", "/dev/a", "--count", "99999999999999999999"},
       "--count needs a number of radios from 1 to 1000000 (99999999999999999999)"},
      {{"station", "F.DAT", "--port", "/dev/a", "--count", "2", "--count", "3"}, "--count is given twice"},
      {{"write", "F.DAT", "--port", "/dev/a", "--count", "3"}, "write takes no option --count"},
      {{"write", "F.DAT", "--port", "/dev/a", "--quiet"}, "write takes no option --quiet"},
  };
  for (const Case& c : cases) {
    // Some lines consist of the verb alone, so the second word is read only when there is one.
    SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
    // Each case gets fresh options, so a flag or an error of the previous line cannot carry over.
    VerbOptions options;
    int16_t result = parse(c.words, &options);
    if (c.error == nullptr) {
      EXPECT_EQ(result, 0) << options.error;
    } else {
      EXPECT_EQ(result, 1);
      // The text is compared in full, without the name of the program or a line end:
      // verbUsageError adds those when it prints.
      EXPECT_EQ(options.error, c.error);
    }
  }
  VerbOptions options;
  // Both ways of giving a value are mixed here, as a separate word and after an equals sign. The
  // ports have to keep the order of the command line, and a flag that was not given stays false.
  ASSERT_EQ(parse({"write", "F.DAT", "--port", "/dev/a", "--port", "tcp://h:1", "--backup=bk", "--verify"},
                  &options),
            0);
  EXPECT_EQ(options.verb, VERB_WRITE);
  EXPECT_EQ(options.files, (std::vector<std::string>{"F.DAT"}));
  EXPECT_EQ(options.ports, (std::vector<std::string>{"/dev/a", "tcp://h:1"}));
  EXPECT_EQ(options.backupDirectory, "bk");
  EXPECT_TRUE(options.verify);
  EXPECT_FALSE(options.force);

  VerbOptions station;
  // The leading zero does not make the number octal: 060 is sixty radios, not forty-eight.
  ASSERT_EQ(parse({"station", "F.DAT", "--port", "/dev/a", "--count", "060", "--quiet"}, &station), 0);
  EXPECT_EQ(station.verb, VERB_STATION);
  EXPECT_EQ(station.radioCount, 60);
  EXPECT_TRUE(station.quiet);
  VerbOptions endless;
  ASSERT_EQ(parse({"station", "F.DAT", "--port", "/dev/a"}, &endless), 0);
  // Zero means that no count was given. It cannot be confused with a typed value, because --count
  // accepts nothing below 1.
  EXPECT_EQ(endless.radioCount, 0);
  EXPECT_FALSE(endless.quiet);

  VerbOptions imported;
  ASSERT_EQ(parse({"import", "-", "--output=O.DAT", "--model", "8870"}, &imported), 0);
  // The three flags for doubtful rows are off unless asked for. The two parses that follow show
  // that each is set by its own option and that setting one does not set another.
  EXPECT_FALSE(imported.skipBad || imported.renumber || imported.allowEmpty);
  VerbOptions rows;
  ASSERT_EQ(
      parse({"import", "L.csv", "--renumber", "-o", "O.DAT", "--allow-empty", "--model", "8870"}, &rows), 0);
  EXPECT_TRUE(rows.renumber && rows.allowEmpty);
  EXPECT_FALSE(rows.skipBad);
  VerbOptions skipping;
  ASSERT_EQ(parse({"import", "L.csv", "--skip-bad", "-o", "O.DAT", "--model", "8870"}, &skipping), 0);
  EXPECT_TRUE(skipping.skipBad);
  EXPECT_EQ(imported.verb, VERB_IMPORT);
  // A lone dash is kept as the name of the channel list and is not taken for an option. The model
  // is stored as typed, and base stays empty because import accepts one of the two.
  EXPECT_EQ(imported.files, (std::vector<std::string>{"-"}));
  EXPECT_EQ(imported.output, "O.DAT");
  EXPECT_EQ(imported.model, "8870");
  EXPECT_EQ(imported.base, "");

  VerbOptions ended;
  ASSERT_EQ(parse(
                {
                    "write",
                    "--port",
                    "/dev/a",
                    "--",
                    "--verify",
                },
                &ended),
            0);
  // After the double dash the word is a file name even though this verb has an option spelled the
  // same, so it must appear among the files and leave the flag unset.
  EXPECT_EQ(ended.files, (std::vector<std::string>{"--verify"}));
  EXPECT_FALSE(ended.verify);
  EXPECT_FALSE(ended.help);
  VerbOptions help;
  ASSERT_EQ(parse({"info", "--", "--help"}, &help), 0);
  // Help is otherwise accepted ahead of the remaining checks, so this shows that the double dash
  // comes before it: the word becomes the one data file that info needs.
  EXPECT_FALSE(help.help);
  EXPECT_EQ(help.files, (std::vector<std::string>{"--help"}));
}

// The near words differ from a verb by a small slip: two neighbouring letters exchanged (exprot),
// one left out (verfy), one added (importt) or a capital (Export). With three letters too many,
// exporting is no longer near.
TEST(VerbOptions, AFirstWordNearAVerbIsAMisspellingAndAnyOtherStartsTheProgram) {
  struct Case {
    const char* word;
    // The verb the user probably meant, or VERB_NONE when the word is not to be reported as a
    // misspelling.
    int16_t meant;
  };
  const std::vector<Case> cases = {
      {"exprot", VERB_EXPORT},
      {"reda", VERB_READ},
      {"wirte", VERB_WRITE},
      {"Export", VERB_EXPORT},
      {"verfy", VERB_VERIFY},
      {"idnetify", VERB_IDENTIFY},
      {"modles", VERB_MODELS},
      {"dmup", VERB_DUMP},
      {"biuld", VERB_BUILD},
      {"prots", VERB_PORTS},
      {"importt", VERB_IMPORT},
      {"inf", VERB_INFO},
      {"staton", VERB_STATION},
      // The service keyword starts the program with its service items, and so does any word far
      // from every verb; an option is the program's.
      {"tolvik", VERB_NONE},
      {"tolvic", VERB_NONE},
      {"RADIO1.DAT", VERB_NONE},
      {"--demo", VERB_NONE},
      {"-x", VERB_NONE},
      {"exporting", VERB_NONE},
      {"", VERB_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(verbMisspelled(c.word), c.meant);
  }
}

TEST(VerbOptions, EveryVerbHasItsOwnHelpAndTheUsageErrorOfThemAll) {
  // The loop relies on the verb constants being consecutive, with VERB_READ the lowest and
  // VERB_STATION the highest. A verb numbered outside that range would not be tested here.
  for (int16_t verb = VERB_READ; verb <= VERB_STATION; ++verb) {
    SCOPED_TRACE(verbName(verb));
    EXPECT_EQ(verbFromName(verbName(verb)), verb);
    const std::string usage = verbUsage(verb);
    EXPECT_EQ(usage.rfind(std::string("Usage: zep71r ") + verbName(verb), 0), 0u) << usage;
    // The blank after the name makes it match as a whole word, so a longer name with the same
    // beginning cannot satisfy the check.
    EXPECT_NE(verbsSummary().find(std::string("  zep71r ") + verbName(verb) + " "), std::string::npos);
    // Capturing has to begin before the call that prints. The error line comes first and the
    // verb's usage follows it, and the return value 2 is the same for every verb.
    testing::internal::CaptureStderr();
    EXPECT_EQ(verbUsageError(verb, "what was wrong"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("zep71r ") + verbName(verb) + ": what was wrong\n" + usage);
  }
  EXPECT_EQ(verbFromName("tolvik"), VERB_NONE);
  EXPECT_NE(verbUsage(VERB_WRITE).find("--backup DIR"), std::string::npos);
  // The help has to agree with the parser, which refuses --backup for verify and accepts --force.
  EXPECT_EQ(verbUsage(VERB_VERIFY).find("--backup"), std::string::npos);
  EXPECT_NE(verbUsage(VERB_VERIFY).find("--force"), std::string::npos);
  // Each exit code from 0 to 8 must begin a line of the summary, after two blanks and followed by
  // two more. The line break in the pattern keeps a digit elsewhere in the text from counting.
  for (int code = 0; code <= 8; ++code)
    EXPECT_NE(verbsSummary().find("\n  " + std::to_string(code) + "  "), std::string::npos) << code;
}

TEST(VerbOptions, AGlobIsExpandedAndTheSameDeviceTwiceIsRefusedHoweverItIsNamed) {
  const std::string dir = makeTestDrives().root + "/by-id";
  std::filesystem::create_directories(dir);
  // The files are made with b before a, so the ascending order expected below has to come from the
  // expansion. The name other does not fit the pattern and must stay out.
  for (const char* name : {"usb-radio-b", "usb-radio-a", "other"}) std::ofstream(dir + "/" + name) << "x";
  // A second name for usb-radio-a that the pattern usb-* does not match, so the two can meet only
  // through the file they lead to.
  std::filesystem::create_symlink(dir + "/usb-radio-a", dir + "/link-to-a");

  std::vector<std::string> ports;
  std::string error;
  ASSERT_EQ(expandPorts({dir + "/usb-*", "tcp://127.0.0.1:4001"}, &ports, &error), 0) << error;
  // The matches take the place of their pattern, and the network address passes through unchanged
  // behind them.
  EXPECT_EQ(ports,
            (std::vector<std::string>{dir + "/usb-radio-a", dir + "/usb-radio-b", "tcp://127.0.0.1:4001"}));

  // A glob that matches nothing is a mistake on the command line, named before any radio is touched.
  EXPECT_EQ(expandPorts({dir + "/usb-*", dir + "/nothing-*"}, &ports, &error), 1);
  // The first pattern does match, but one pattern without a match fails the whole call. The
  // message quotes the pattern as it was given.
  EXPECT_EQ(error, "--port '" + dir + "/nothing-*' matches no device");

  struct Case {
    std::vector<std::string> given;
    std::string error;
  };
  // Sameness is decided in several ways. Equal text is enough, even for a device that need not
  // exist. Links and dot-dot steps are followed to the file behind them, and host names are
  // compared without regard to case. The message keeps the names as given, and for a port that
  // came from a glob it adds the pattern in parentheses, so the user can find the word to change.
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
    // The ports and the error text are reused from the calls before. The exact comparison that
    // follows requires each failure to replace the old message, not add to it.
    EXPECT_EQ(expandPorts(c.given, &ports, &error), 1);
    EXPECT_EQ(error, c.error);
  }
  // The same host and port through the two kinds are two ports as far as the program can tell.
  EXPECT_EQ(expandPorts({"rfc2217://bench-pc:2217", "tcp://bench-pc:2217"}, &ports, &error), 0);
}
