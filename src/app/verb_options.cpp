/*
 * Turns the words after the program's name into a filled VerbOptions, and produces the help and
 * error text that goes with them. One table, indexed by verb number, says what a verb takes and
 * needs; two smaller tables tie option names to a permission bit and to the VerbOptions member
 * that receives the result, so the parser itself knows few options by name. parseVerbOptions walks
 * the words first, then checks what is missing, and hands the collected --port values to
 * expandPorts last. expandPorts resolves globs and uses portIdentity to refuse one device named
 * twice. The tables are constant, and the functions keep no state between calls.
 */
#include "app/verb_options.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "platform/net_serial.h"

// The options a verb may take (VerbShape.takes) and must be given (VerbShape.needs).
enum VerbOptionBit : uint16_t {
  // The bits are tested with & against takes and needs, so a new option group needs a bit of its
  // own; both fields are 16 bits wide and bits 0 to 11 are used here.
  TAKES_PORT = 1 << 0,    // --port DEV, repeatable
  TAKES_OUTPUT = 1 << 1,  // -o, --output
  TAKES_BACKUP = 1 << 2,  // --backup DIR
  TAKES_VERIFY = 1 << 3,  // --verify
  TAKES_FORCE = 1 << 4,   // --force
  TAKES_LOGS = 1 << 5,    // --trace FILE, --log FILE
  TAKES_BASE = 1 << 6,    // --base BASE.DAT (import needs it or --model)
  TAKES_MODEL = 1 << 7,   // --model NAME
  // One bit stands for three flags, so a verb takes them together or not at all; the entries of
  // FLAG_OPTIONS repeat the bit.
  TAKES_ROWS = 1 << 8,    // --skip-bad, --renumber, --allow-empty
  TAKES_JSON = 1 << 9,    // --json
  TAKES_COUNT = 1 << 10,  // --count N
  TAKES_QUIET = 1 << 11,  // --quiet
};

// What a verb takes, and its --help.
struct VerbShape {
  // Matched whole and with its case by verbFromName; it also opens the parser's error messages, as
  // in "write needs one data file".
  const char* name;
  // An exact number, not a minimum: parseVerbOptions refuses one file too many just as it refuses
  // one too few.
  int16_t files;            // the files it names
  // Follows "takes" when the verb wants no file and "needs" otherwise, so the words have to read
  // well after that verb.
  const char* fileWords;    // said when their number is wrong: "one data file", "no argument"
  uint16_t takes;           // VerbOptionBit
  // parseVerbOptions checks these three bits and no others here. TAKES_BASE means that exactly one
  // of --base and --model must be given, so a verb for which --base is optional, such as diff, has
  // the bit in takes but not here.
  uint16_t needs;           // of TAKES_PORT, TAKES_OUTPUT, TAKES_BASE
  // Read only when needs holds TAKES_OUTPUT; the other verbs leave it empty.
  const char* outputWords;  // the -o it needs: "FILE.DAT"
  // Has to end in a newline, since verbsSummary joins these texts with nothing between them. It
  // may run over two lines, as for import and build.
  const char* summary;      // its line in the program's --help
  // Ends in a newline too; verbUsage adds one more, which makes the blank line before the options.
  const char* usage;        // its --help: the synopsis and what it does
  // May be empty, as for identify, whose options all come from the shared texts that verbUsage
  // appends.
  const char* options;      // its --help: the options of its own
};

// In the --help of read, write and verify: the options they share, and what they print.
static const char RADIO_OPTIONS[] =
    "  --port DEV      a serial device, rfc2217://HOST:PORT or tcp://HOST:PORT;\n"
    "                  repeat it, or give a quoted glob such as\n"
    "                  '/dev/serial/by-id/*', to work on several radios at once, one\n"
    "                  process each (the same device twice is refused)\n"
    "  --trace FILE    a timestamped trace of the serial line (FILE.PORT for each of\n"
    "                  several ports)\n"
    "  --log FILE      append one JSON line per radio to the audit log FILE\n";
// Kept apart from RADIO_OPTIONS, though verbUsage adds both under the same condition, TAKES_PORT.
// A verb without ports that takes --json describes it in its own options text instead.
static const char RADIO_JSON[] =
    "  --json          each radio's line as one JSON object instead (the fields of\n"
    "                  the audit log, see zep71r(1))\n";
// The 984 bytes are 0x000..0x3D7, as 0x3D8 is 984; the remaining 40 of the 1,024, 0x3D8..0x3FF,
// are the tuning values that a write leaves alone. That is why the SHA-256 of a read and of a
// write cover different lengths.
static const char RADIO_RESULTS[] =
    "One line per radio on standard output as each radio ends, separated by tabs:\n"
    "the port, the model, the result, a SHA-256 and the file made or what went\n"
    "wrong. The SHA-256 is of the image read (read: its 1,024 bytes), written\n"
    "(write: the 984 of 0x000..0x3D7) or read back from the radio (verify, and a\n"
    "write that reads back); where that differs from the file, the file's is\n"
    "named last. The totals go to standard error, and so does progress. Ctrl+C\n"
    "(SIGINT), SIGTERM and SIGQUIT stop every radio after its current block, give\n"
    "its port back and end the run by that signal; a hang-up (SIGHUP: the terminal\n"
    "closed) does the same, but lets a write that has begun finish. Ctrl+Z stops\n"
    "the run once the radios are done.\n";
// Takes the place of RADIO_RESULTS for identify, which handles no image and so has no SHA-256 or
// file to report.
static const char IDENTIFY_RESULTS[] =
    "One line per radio on standard output as each radio ends, separated by tabs:\n"
    "the port, the model, the result (done: this program reads it; wrong model:\n"
    "it does not), the band and the identification as the radio gave it; the\n"
    "totals on standard error. Exit code 0 when every radio is one this program\n"
    "reads, 3 for a link failure, 4 for a radio it does not read.\n";

// Takes the place of RADIO_RESULTS for station, whose ports report many radios in turn instead of
// one result each.
static const char STATION_RESULTS[] =
    "On a terminal (standard error) one line per port: WAITING, WRITING 45%,\n"
    "VERIFYING, DONE n (green; n is the radio's number on its port), FAILED and why\n"
    "(red) or WRONG MODEL, with the radios done and failed there since the start\n"
    "and the last radio's SHA-256, and the bell as each radio ends; elsewhere one\n"
    "line per event on standard error. Each radio's summary line goes to standard\n"
    "output as it ends, as write prints it; with --json every event is a JSON\n"
    "object there. A port that is missing or goes away is tried again every 3\n"
    "seconds. Ctrl+C (SIGINT) and a hang-up end the station once the radios being\n"
    "written are done, SIGTERM and SIGQUIT after their current block; the totals\n"
    "follow. Exit code 0 when every radio was done, 6 when some failed; after a\n"
    "signal, the signal's.\n";

// In VerbKind order.
static const VerbShape VERB_SHAPES[] = {
    {"", 0, "", 0, 0, "", "", "", ""},
    {"read", 0, "no data file", TAKES_PORT | TAKES_OUTPUT | TAKES_LOGS | TAKES_JSON,
     TAKES_PORT | TAKES_OUTPUT, "FILE.DAT",
     "  zep71r read --port DEV... -o FILE.DAT|DIR   radios into data files\n",
     "Usage: zep71r read --port DEV [--port DEV ...] -o FILE.DAT|DIR [--json]\n"
     "                   [--trace FILE] [--log FILE]\n"
     "Reads the whole memory of the radio on each port (0x000..0x3FF) into a data\n"
     "file, with the frames, pacing, time-outs and model check of Program -> Read\n"
     "from radio.\n",
     "  -o FILE.DAT     the data file to make (an existing one is replaced once the\n"
     "                  new one is whole; a device, a FIFO or a socket never is);\n"
     "                  \"-\" writes it to standard output, the summary line then to\n"
     "                  standard error\n"
     "  -o DIR          or a directory, where the image gets a new 8.3 name\n"
     "                  (MMDDhhmm.DAT, a letter added when that is taken); several\n"
     "                  ports need a directory (also --output)\n"},
    {"write", 1, "one data file",
     TAKES_PORT | TAKES_BACKUP | TAKES_VERIFY | TAKES_FORCE | TAKES_LOGS | TAKES_JSON, TAKES_PORT, "",
     "  zep71r write FILE.DAT --port DEV...         a data file into radios\n",
     "Usage: zep71r write FILE.DAT --port DEV [--port DEV ...] [--backup DIR]\n"
     "                    [--verify] [--force] [--json] [--trace FILE] [--log FILE]\n"
     "Writes 0x000..0x3D7 of the data file to the radio on each port, as Program ->\n"
     "Write to radio does (the tuning values at 0x3D8..0x3FF stay the radio's).\n",
     "  --backup DIR    first read the radio and keep its old image in DIR under a\n"
     "                  new 8.3 name (MMDDhhmm.DAT, a letter added when that is\n"
     "                  taken); a failed backup read stops the write\n"
     "  --verify        read 0x000..0x3D7 back and compare it with the file, naming\n"
     "                  each block that differs\n"
     "  --force         write also to a radio whose model ID or band byte is not the\n"
     "                  file's (refused otherwise; Write to radio asks \"Model type\n"
     "                  is wrong. Overwrite ?\"); it overrides nothing else\n"},
    {"verify", 1, "one data file", TAKES_PORT | TAKES_FORCE | TAKES_LOGS | TAKES_JSON, TAKES_PORT, "",
     "  zep71r verify FILE.DAT --port DEV...        radios compared with a data file\n",
     "Usage: zep71r verify FILE.DAT --port DEV [--port DEV ...] [--force] [--json]\n"
     "                     [--trace FILE] [--log FILE]\n"
     "Compares 0x000..0x3D7 of the radio on each port with the data file, without\n"
     "writing, and names each block that differs.\n",
     "  --force         compare also with a radio whose model ID or band byte is not\n"
     "                  the file's (refused otherwise); it overrides nothing else\n"},
    {"info", 1, "one data file", TAKES_JSON, 0, "",
     "  zep71r info FILE.DAT                        a data file as text\n",
     "Usage: zep71r info FILE.DAT [--json]\n"
     "The model, band, monitor key, optional features, channels and test frequencies\n"
     "of a data file as text on standard output, in the columns of the edit data\n"
     "print-out, and the SHA-256 of the image.\n",
     "  --json          the same as one JSON object on one line (see zep71r(1))\n"},
    {"diff", 2, "two data files", TAKES_BASE | TAKES_JSON, 0, "",
     "  zep71r diff A.DAT B.DAT                     what two data files differ in\n",
     "Usage: zep71r diff A.DAT B.DAT [--base BASE.DAT] [--json]\n"
     "What differs between two data files in words (the model, option by option,\n"
     "channel by channel, the test frequencies), then the differing bytes in hex:\n"
     "exit code 0 when they are equal, 1 when not.\n",
     "  --base BASE.DAT the data file that a configuration text naming only some\n"
     "                  keys is applied to\n"
     "  --json          one JSON object per line instead: each difference in words,\n"
     "                  then each row of differing bytes (see zep71r(1))\n"},
    {"export", 1, "one data file", TAKES_OUTPUT, 0, "",
     "  zep71r export FILE.DAT [-o FILE.csv]        the channels as CSV\n",
     "Usage: zep71r export FILE.DAT [-o FILE.csv]\n"
     "Writes the channels of a data file as CSV (the generic channel-list columns:\n"
     "Location, Name, Frequency, Duplex, Offset, Tone, ..., then BusyLockout and\n"
     "BeatShift) to standard output.\n",
     "  -o FILE.csv     into FILE.csv instead (replaced once the new one is whole;\n"
     "                  also --output)\n"},
    {"import", 1, "one channel list", TAKES_OUTPUT | TAKES_BASE | TAKES_MODEL | TAKES_ROWS,
     TAKES_OUTPUT | TAKES_BASE, "OUT.DAT",
     "  zep71r import FILE.csv -o OUT.DAT (--base BASE.DAT | --model NAME)\n"
     "                                              a data file of a CSV's channels\n",
     "Usage: zep71r import FILE.csv -o OUT.DAT (--base BASE.DAT | --model NAME)\n"
     "                     [--skip-bad] [--renumber] [--allow-empty]\n"
     "Makes a data file from a channel list in CSV (\"-\" reads standard input):\n"
     "the channels of the list on the model, band, options and test frequencies\n"
     "of a data file or of a new data set. A row the radio cannot hold is named\n"
     "with its line number and every reason, and then nothing is written. A row\n"
     "stored otherwise than written (on the raster, a tone rounded, outside the\n"
     "band, a width other than the radio's Wide/Narrow) is named as a warning.\n",
     "  -o OUT.DAT      the data file to make (replaced once the new one is\n"
     "                  whole; also --output)\n"
     "  --base BASE.DAT the model, band, options and test frequencies of this\n"
     "                  data file\n"
     "  --model NAME    or of a new data set of this model: RV-4410, RV-4470,\n"
     "                  RV-4410(A), RV-4460Z, RV-8810, RV-8870, RV-8810(A),\n"
     "                  RV-8860Z (\"RV-\" and the parentheses may be left out)\n"
     "  --skip-bad      write the rows that fit and name the others (exit code 7\n"
     "                  when rows were left out)\n"
     "  --renumber      the rows into channels 1, 2, ... in the order of the\n"
     "                  file, whatever their Location; rows beyond the model's\n"
     "                  channels are left out\n"
     "  --allow-empty   take a list without a row to store, erasing every\n"
     "                  channel of the base (refused otherwise)\n"},
    {"ports", 0, "no argument", TAKES_JSON, 0, "",
     "  zep71r ports                                the serial ports and their users\n",
     "Usage: zep71r ports [--json]\n"
     "Lists the serial ports without opening them: their names under\n"
     "/dev/serial/by-id, driver, USB vendor:product and product name, whether you\n"
     "may open each (and the fix when not), who has a port open, and whether\n"
     "ModemManager or brltty, which take serial adapters, is running.\n",
     "  --json          one JSON object per port and line instead, then one of the\n"
     "                  services (see zep71r(1))\n"},
    {"dump", 1, "one data file", TAKES_OUTPUT, 0, "",
     "  zep71r dump FILE.DAT [-o FILE.yaml]         the whole data file as YAML\n",
     "Usage: zep71r dump FILE.DAT [-o FILE.yaml]\n"
     "Writes the whole data file as one YAML document (format: zep71r-config 1) to\n"
     "standard output: the model, the options, the channels and test frequencies as\n"
     "the screens show them, the signal code table, the channel number map, the\n"
     "tuning values and, as kept bytes, every other byte, so that build makes the\n"
     "same 1,074 bytes again.\n",
     "  -o FILE.yaml    into FILE.yaml instead (replaced once the new one is whole;\n"
     "                  also --output)\n"},
    {"build", 1, "one configuration text", TAKES_OUTPUT | TAKES_BASE, TAKES_OUTPUT, "FILE.DAT",
     "  zep71r build FILE.yaml -o FILE.DAT [--base BASE.DAT]\n"
     "                                              a data file from a YAML text\n",
     "Usage: zep71r build FILE.yaml -o FILE.DAT [--base BASE.DAT]\n"
     "Makes a data file from a configuration text (\"-\" reads standard input). A\n"
     "whole one, as dump writes it, gives back the same bytes; with --base, one that\n"
     "names only some keys changes just those in a copy of the base. Each value goes\n"
     "through the checks of the screen that edits it: one the radio cannot store is\n"
     "named with its line and column, and then nothing is written; one stored\n"
     "rounded (to the raster) is a warning.\n",
     "  -o FILE.DAT     the data file to make (replaced once the new one is whole;\n"
     "                  also --output)\n"
     "  --base BASE.DAT the data file that a text naming only some keys changes\n"},
    {"models", 0, "no argument", TAKES_JSON, 0, "",
     "  zep71r models                               the models and bands it knows\n",
     "Usage: zep71r models [--json]\n"
     "Lists the radio models this program reads and writes: each model's name, its\n"
     "stored model code, its channels, and the bands it offers with their\n"
     "frequencies.\n",
     "  --json          one JSON object per model and line instead (see zep71r(1))\n"},
    {"identify", 0, "no data file", TAKES_PORT | TAKES_LOGS | TAKES_JSON, TAKES_PORT, "",
     "  zep71r identify --port DEV...               what radios are on the ports\n",
     "Usage: zep71r identify --port DEV [--port DEV ...] [--json]\n"
     "                       [--trace FILE] [--log FILE]\n"
     "Asks the radio on each port for its identification, as a read begins, and\n"
     "says its model and band and whether this program reads it, without reading\n"
     "its memory (of a radio that gives the generic identification, the model\n"
     "block, 8 bytes, decides, as for a read).\n",
     ""},
    {"station", 1, "one data file",
     TAKES_PORT | TAKES_BACKUP | TAKES_VERIFY | TAKES_FORCE | TAKES_LOGS | TAKES_JSON | TAKES_COUNT |
         TAKES_QUIET,
     TAKES_PORT, "", "  zep71r station FILE.DAT --port DEV...       one radio after another per cable\n",
     "Usage: zep71r station FILE.DAT --port DEV [--port DEV ...] [--verify]\n"
     "                      [--backup DIR] [--force] [--count N] [--quiet] [--json]\n"
     "                      [--trace FILE] [--log FILE]\n"
     "A programming station: on each port it waits for a radio, writes the data\n"
     "file to it as write does (the same model check, backup and read-back), then\n"
     "waits for that radio to go before it waits for the next, so that no radio is\n"
     "written twice. While it waits it asks the identification at most every 500 ms\n"
     "and sends nothing else; a radio is gone once two go unanswered. A radio of\n"
     "another model is refused, and waited out as well.\n",
     "  --verify        read each radio back and compare it with the file\n"
     "  --backup DIR    first read each radio and keep its old image in DIR under a\n"
     "                  new 8.3 name; a failed backup read stops that radio's write\n"
     "  --force         write also to a radio whose model ID or band byte is not the\n"
     "                  file's (refused otherwise), and take a file of a model this\n"
     "                  program does not know; it overrides nothing else\n"
     "  --count N       end once N radios were done\n"
     "  --quiet         no bell as a radio ends\n"},
};
// Counts the empty entry 0 as well: 14 entries, so the valid verbs are 1 to 13. The loops below
// therefore start at 1, and the range checks use verb > 0 && verb < VERB_COUNT. An entry added to
// VerbKind needs its row at the same position in the table.
static constexpr int16_t VERB_COUNT = sizeof VERB_SHAPES / sizeof VERB_SHAPES[0];

// The options of the verbs with a value. -o and --output are one option; --port may come again.
struct VerbValueOption {
  const char* name;
  // Checked against the verb's takes after the option is recognised, so a known option on the
  // wrong verb gets the same "takes no option" message as an unknown one.
  uint16_t bit;                     // VerbOptionBit
  // The null pointer is what parseVerbOptions tests to collect a value in a list instead of
  // storing it in a string.
  std::string VerbOptions::*field;  // where the value goes; nullptr for --port
};

// -o and --output point to the same member, which makes "-o A --output B" a repeated option.
// --trace and --log share a permission bit but keep separate members, so both may be given.
static const VerbValueOption VALUE_OPTIONS[] = {
    {"--port", TAKES_PORT, nullptr},
    {"-o", TAKES_OUTPUT, &VerbOptions::output},
    {"--output", TAKES_OUTPUT, &VerbOptions::output},
    {"--backup", TAKES_BACKUP, &VerbOptions::backupDirectory},
    {"--trace", TAKES_LOGS, &VerbOptions::trace},
    {"--log", TAKES_LOGS, &VerbOptions::log},
    {"--base", TAKES_BASE, &VerbOptions::base},
    {"--model", TAKES_MODEL, &VerbOptions::model},
    {"--count", TAKES_COUNT, &VerbOptions::count},
};

// The options of the verbs without a value.
struct VerbFlagOption {
  const char* name;
  uint16_t bit;              // VerbOptionBit
  // A pointer to member, so the parser sets the right bool without a branch for each flag; a flag
  // given twice just sets it again.
  bool VerbOptions::*field;  // set when given
};

// A flag added here needs no change in the parsing loop, but a verb accepts it only once the bit
// is in that verb's takes.
static const VerbFlagOption FLAG_OPTIONS[] = {
    {"--verify", TAKES_VERIFY, &VerbOptions::verify},
    {"--force", TAKES_FORCE, &VerbOptions::force},
    {"--skip-bad", TAKES_ROWS, &VerbOptions::skipBad},
    {"--renumber", TAKES_ROWS, &VerbOptions::renumber},
    {"--allow-empty", TAKES_ROWS, &VerbOptions::allowEmpty},
    {"--json", TAKES_JSON, &VerbOptions::json},
    {"--quiet", TAKES_QUIET, &VerbOptions::quiet},
};

// The comparison is exact and minds case: "Read" is no verb here, although verbMisspelled finds it
// at a distance of 0 edits. A null name gives VERB_NONE.
int16_t verbFromName(const char* name) {
  for (int16_t v = 1; v < VERB_COUNT; ++v)
    if (name != nullptr && std::strcmp(name, VERB_SHAPES[v].name) == 0) return v;
  return VERB_NONE;
}

// Inclusive: a name two edits away still counts, one three away does not.
static constexpr int MISSPELLING_EDITS = 2;      // the edits a first word may be from a verb's name
static const char SERVICE_KEYWORD[] = "tolvik";  // starts the program with its service items

// The edits between two words, case aside: letters added, left out or changed, and two
// neighbours swapped, each one edit (the optimal string alignment distance).
static int editDistance(const std::string& a, const std::string& b) {
  // Works for empty words too: with n or m at 0 the loops below do nothing and the answer is the
  // length of the other word.
  const size_t n = a.size(), m = b.size();
  // d[i][j] is the number of edits that turn the first i letters of a into the first j letters of
  // b. The extra row and column stand for the empty beginning of a word.
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, 0));
  // Reaching an empty word from i letters takes i removals; the line after next does the same for
  // j additions.
  for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  // std::tolower is defined for unsigned char values and EOF, so a char that may be negative, such
  // as a byte of a UTF-8 letter, has to be converted first.
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const int cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      // The three ways to get here: leave out a letter of a, add a letter of b, or put one letter
      // for the other, which is free when they match.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two crossed neighbours cost one edit on top of the state before both letters. For "raed"
      // and "read" this sets d[3][3] to d[1][1] + 1 = 1, and the equal last letter keeps the
      // result at 1; without this step it would be 2. The tests on i and j keep the indexes i - 2
      // and j - 2 from going below 0.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  // The last cell compares the two whole words.
  return d[n][m];
}

// Offers a guess and changes nothing; an exact name also comes back, at 0 edits, so a caller that
// wants misspellings alone has to try verbFromName first.
int16_t verbMisspelled(const char* word) {
  // Options and the service keyword are turned away before any distance is measured, so they
  // cannot be mistaken for a verb however close they come.
  if (word == nullptr || word[0] == '-' || std::strcmp(word, SERVICE_KEYWORD) == 0) return VERB_NONE;
  int16_t nearest = VERB_NONE;
  // One more than the limit, so the first name within two edits is accepted by the same comparison
  // that later looks for a nearer one.
  int best = MISSPELLING_EDITS + 1;
  for (int16_t v = 1; v < VERB_COUNT; ++v) {
    const int edits = editDistance(word, VERB_SHAPES[v].name);
    // Strictly smaller, so on a tie the verb that comes first in the table stays. "port" is 2
    // edits from both export and import, and export is held until ports, at 1 edit, replaces it.
    if (edits < best) {
      best = edits;
      nearest = v;
    }
  }
  return nearest;
}

// Gives an empty string, not a null pointer, for VERB_NONE or a number outside the table;
// verbUsageError relies on that when it looks at the first character.
const char* verbName(int16_t verb) {
  return verb > 0 && verb < VERB_COUNT ? VERB_SHAPES[verb].name : "";
}

// Answers from the table, so a verb that gains TAKES_PORT there counts as a radio verb without a
// change here.
bool verbTakesPorts(int16_t verb) {
  return verb > 0 && verb < VERB_COUNT && (VERB_SHAPES[verb].takes & TAKES_PORT) != 0;
}

// Puts the text together in a fixed order: synopsis, the verb's own options, the shared radio
// options, --help, then the results and exit codes. A verb without ports skips the shared parts.
std::string verbUsage(int16_t verb) {
  // Reached for a word that is no verb, by way of verbUsageError; the text points to the general
  // help since there is no row to print.
  if (verb <= VERB_NONE || verb >= VERB_COUNT) return "Try zep71r --help.\n";
  const VerbShape& shape = VERB_SHAPES[verb];
  std::string text = std::string(shape.usage) + "\n" + shape.options;
  if (shape.takes & TAKES_PORT) text += std::string(RADIO_JSON) + RADIO_OPTIONS;
  text += "  --help          this text\n\n";
  // Identify and station have output of their own; read, write and verify fall through to the
  // common text. A new verb that takes ports gets the common text unless it is named here.
  if (shape.takes & TAKES_PORT)
    text += std::string(verb == VERB_IDENTIFY  ? IDENTIFY_RESULTS
                        : verb == VERB_STATION ? STATION_RESULTS
                                               : RADIO_RESULTS) +
            "\n";
  // Ends with its own exit codes instead of the general reference, so it returns before the last
  // line.
  if (verb == VERB_PORTS)
    return text +
           "Exit code 0, also when no port is found (2 for a wrong argument, 5 when standard\n"
           "output cannot be written).\n";
  return text + "Exit codes: see zep71r --help.\n";
}

std::string verbsSummary() {
  std::string text = "Verbs (zep71r VERB --help for the options of each):\n";
  // Table order is the order shown to the user; starting at 1 leaves out the empty entry.
  for (int16_t v = 1; v < VERB_COUNT; ++v) text += VERB_SHAPES[v].summary;
  text +=
      "Where a verb reads a FILE.DAT, a configuration text that dump made serves too.\n"
      "\n"
      "Exit codes:\n"
      "  0  done; for diff and verify: equal\n"
      "  1  the images differ (diff, verify, write --verify)\n"
      "  2  usage: an unknown option, a misspelled verb, a missing or wrong\n"
      "     argument, the same port twice, a --port glob that matches nothing, a\n"
      "     trace or log file that cannot be opened\n"
      "  3  link failure: the port is missing, busy, refused, or the radio did not\n"
      "     answer or answered with a wrong reply\n"
      "  4  wrong model: the radio is not the file's model (a refused write or\n"
      "     verify), or a radio this program does not read\n"
      "  5  file error: not a data file, truncated, unreadable, a refused row of a\n"
      "     channel list or value of a configuration text, or an output that cannot\n"
      "     be written (or is a device, a FIFO or a socket), standard output too\n"
      "  6  a fleet where some radios failed and others were done (each line says\n"
      "     which), or a station whose radios were not all done\n"
      "  7  import --skip-bad: written without the rows it named on stderr\n"
      "  8  the program cannot start: no terminal, a terminal it cannot drive\n"
      "     (TERM unset, dumb or unknown), no display or no window module for\n"
      "     --window\n"
      "  Stopped by Ctrl+C (SIGINT), SIGTERM, SIGHUP or SIGQUIT, a verb gives every\n"
      "  port back and ends by that signal (the shell shows 130, 143, 129 or 131).\n";
  return text;
}

// Returns the exit code so that a caller can report the error and leave in one statement.
int verbUsageError(int16_t verb, const std::string& what) {
  const char* name = verbName(verb);
  // Without a verb name the space is dropped too, giving "zep71r: what" instead of "zep71r :
  // what". The message goes in as an argument, not as the format, so a percent sign in a file name
  // or option prints as it is.
  std::fprintf(stderr, "zep71r%s%s: %s\n%s", name[0] ? " " : "", name, what.c_str(), verbUsage(verb).c_str());
  return EXIT_USAGE;
}

static int16_t usageError(VerbOptions* out, const std::string& why) {
  // Stores the reason and gives back the parser's failure value, so that each check in
  // parseVerbOptions can be a single return; printing is left to the caller.
  out->error = why;
  return 1;
}

// The option with a value at argv[*i], or nullptr; *taken is a takeOptionValue result.
static const VerbValueOption* takeVerbValue(int argc, char** argv, int* i, std::string* value,
                                            int16_t* taken) {
  // Offers the word to takeOptionValue under one name at a time, which tells this function which
  // table entry matched. *i is passed on because a value may stand in the next word, which the
  // caller's loop must then not read as a file.
  for (const VerbValueOption& option : VALUE_OPTIONS) {
    const char* name = nullptr;
    *taken = takeOptionValue(argc, argv, i, {&option.name, 1}, &name, value);
    // A matching option whose value is missing is returned as well. The caller can then first say
    // that the verb does not take the option, and only after that complain about the value.
    if (*taken != OPTION_OTHER) return &option;
  }
  // No name matched: *taken is OPTION_OTHER, and the word is a file or an unknown option.
  return nullptr;
}

// Expects a fresh VerbOptions and a real word in argv[0]: files are appended, and a string that
// already holds something is taken for an option given before. On a result of 1 the members may be
// partly filled, so error is the one to use.
int16_t parseVerbOptions(int argc, char** argv, VerbOptions* out) {
  out->verb = verbFromName(argv[0]);
  if (out->verb == VERB_NONE) return usageError(out, std::string("unknown verb ") + argv[0]);
  const VerbShape& shape = VERB_SHAPES[out->verb];
  const std::string verb = shape.name;
  // The --port values as typed. They are kept aside until the whole line has been checked, since
  // expanding them looks at the file system.
  std::vector<std::string> given;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Comes before the other tests, so after "--" even "--help" or a second "--" is a file name.
    if (optionsEnded) {
      out->files.push_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    // Ends the parse with success at once, skipping the checks for files and needed options, so
    // "write --help" works without a data file. An error in an earlier word has already been
    // returned by then.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      out->help = true;
      return 0;
    }
    const VerbFlagOption* flag = nullptr;
    // Flags are compared as whole words, so "--json=1" is not the flag --json; it goes on to the
    // value options and is refused as unknown.
    for (const VerbFlagOption& candidate : FLAG_OPTIONS)
      if (std::strcmp(arg, candidate.name) == 0) flag = &candidate;
    if (flag != nullptr) {
      // The permission is checked before the member is set, so a refused flag leaves no trace in
      // out.
      if ((shape.takes & flag->bit) == 0) return usageError(out, verb + " takes no option " + flag->name);
      out->*flag->field = true;
      continue;
    }
    std::string value;
    int16_t taken = OPTION_OTHER;
    const VerbValueOption* option = takeVerbValue(argc, argv, &i, &value, &taken);
    if (option == nullptr) {
      // A lone "-" has no second character and passes as a file name; import and build use it for
      // standard input.
      if (arg[0] == '-' && arg[1] != '\0') return usageError(out, verb + " takes no option " + arg);
      out->files.push_back(arg);
      continue;
    }
    const std::string name = option->name;
    if ((shape.takes & option->bit) == 0) return usageError(out, verb + " takes no option " + name);
    if (taken == OPTION_MISSING) return usageError(out, "option " + name + " needs a value");
    // --port is the one option that may be repeated, so it leaves before the check for a second
    // value.
    if (option->field == nullptr) {
      given.push_back(value);
      continue;
    }
    std::string& field = out->*option->field;
    // The message carries the name used the second time: "-o A --output B" gives "--output is
    // given twice".
    if (!field.empty()) return usageError(out, name + " is given twice");
    field = value;
  }
  // From here on the checks concern the line as a whole, so a bad option is reported before a
  // missing file, and a missing file before a missing port.
  if (static_cast<int16_t>(out->files.size()) != shape.files) {
    if (shape.files == 0)
      return usageError(out, verb + " takes " + shape.fileWords + " (" + out->files[0] + ")");
    return usageError(out, verb + " needs " + shape.fileWords);
  }
  if ((shape.needs & TAKES_PORT) && given.empty()) return usageError(out, verb + " needs --port DEV");
  if ((shape.needs & TAKES_OUTPUT) && out->output.empty())
    return usageError(out, verb + " needs -o " + shape.outputWords);
  // True when both are empty or both are filled, since needs asks for exactly one. The test inside
  // tells the two cases apart.
  if ((shape.needs & TAKES_BASE) && out->base.empty() == out->model.empty()) {
    if (out->base.empty()) return usageError(out, verb + " needs --base BASE.DAT or --model NAME");
    return usageError(out, verb + " takes --base or --model, not both");
  }
  // Without --count this is skipped and radioCount stays 0, which means no end.
  if (!out->count.empty()) {
    const bool digits =
        out->count.size() <= 7 && out->count.find_first_not_of("0123456789") == std::string::npos;
    // Seven digits are enough for the limit of 1,000,000 and few enough that strtol cannot
    // overflow a long. Anything else, such as "-5", "3x" or eight digits, becomes 0 and fails the
    // range check below together with a real 0; "9999999" is converted and fails at the upper end.
    const long count = digits ? std::strtol(out->count.c_str(), nullptr, 10) : 0;
    if (count < 1 || count > STATION_COUNT_MOST)
      return usageError(out, "--count needs a number of radios from 1 to " +
                                 std::to_string(STATION_COUNT_MOST) + " (" + out->count + ")");
    out->radioCount = static_cast<int>(count);
  }
  // Last, so that a plain mistake on the line is reported without a glob or stat. A verb without
  // ports passes an empty list and gets an empty one back.
  if (expandPorts(given, &out->ports, &out->error) != 0) return 1;
  return 0;
}

static bool hasPattern(const std::string& path) {
  // The characters that glob treats as special; a path without them is kept even when no such
  // device exists.
  return path.find_first_of("*?[") != std::string::npos;
}

// Builds a text key that expandPorts compares for equality. The leading word (net, device, file or
// path) keeps the kinds apart, so equal numbers from two kinds cannot match.
std::string portIdentity(const std::string& port) {
  NetPortAddress address;
  if (netPortParse(port.c_str(), &address, nullptr) > NET_PORT_NONE) {
    std::string host = address.host;
    // Host names do not depend on case, so "Bench" and "bench" have to give one key. Hosts are
    // compared as text: a name and its numeric address remain two ports.
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "net " + std::to_string(address.kind) + " " + host + " " + std::to_string(address.port);
  }
  struct stat st {};
  // stat follows symbolic links, so a link under /dev/serial/by-id and the /dev/ttyUSB0 it leads
  // to give the same key.
  if (stat(port.c_str(), &st) == 0) {
    // For a character device st_rdev names the device itself, so two separate nodes for it match
    // as well; st_dev and st_ino would name the nodes.
    if (S_ISCHR(st.st_mode)) return "device " + std::to_string(st.st_rdev);
    return "file " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
  }
  // Nothing can be asked about a path that stat cannot reach, so its spelling is the key, and two
  // spellings of it count as different.
  return "path " + port;
}

int16_t expandPorts(const std::vector<std::string>& given, std::vector<std::string>* ports,
                    std::string* error) {
  // Filled in step: givenAs[i] is the --port word that led to expanded[i]. They differ only for a
  // glob, and the error message needs both.
  std::vector<std::string> expanded, givenAs;
  for (const std::string& port : given) {
    // Tested before the pattern check, so a network form that contains a bracket or a question
    // mark is not handed to glob.
    if (netPortIsNetwork(port.c_str())) {
      const char* why = nullptr;
      if (netPortParse(port.c_str(), nullptr, &why) == NET_PORT_BAD) {
        *error = "--port " + port + ": " + why;
        return 1;
      }
      expanded.push_back(port);
      givenAs.push_back(port);
    } else if (hasPattern(port)) {
      glob_t matches{};
      // With no flags set, glob sorts its matches and returns nonzero when there are none, so the
      // order of the ports is the same from run to run while the devices stay the same.
      const int found = glob(port.c_str(), 0, nullptr, &matches);
      for (size_t i = 0; found == 0 && i < matches.gl_pathc; ++i) {
        // Copied into a string here, because globfree releases the names right after the loop.
        expanded.push_back(matches.gl_pathv[i]);
        givenAs.push_back(port);
      }
      // Runs ahead of the error return, so the result is released on both ways out.
      globfree(&matches);
      if (found != 0) {
        *error = "--port '" + port + "' matches no device";
        return 1;
      }
    } else {
      expanded.push_back(port);
      givenAs.push_back(port);
    }
  }
  // identities[j] belongs to expanded[j]; the loop compares a port with those before it, which
  // includes two matches of one glob.
  std::vector<std::string> identities;
  for (size_t i = 0; i < expanded.size(); ++i) {
    std::string identity = portIdentity(expanded[i]);
    for (size_t j = 0; j < identities.size(); ++j) {
      if (identities[j] == identity) {
        // Adds the pattern in parentheses when the path came from one. "--port /dev/ttyUSB0 --port
        // '/dev/ttyUSB*'" can give "/dev/ttyUSB0 and /dev/ttyUSB0 (/dev/ttyUSB*)", which shows
        // where the second came from.
        const std::string first =
            givenAs[j] == expanded[j] ? expanded[j] : expanded[j] + " (" + givenAs[j] + ")";
        const std::string second =
            givenAs[i] == expanded[i] ? expanded[i] : expanded[i] + " (" + givenAs[i] + ")";
        *error = "the same port is given twice: " + first + " and " + second;
        return 1;
      }
    }
    identities.push_back(identity);
  }
  *ports = expanded;
  // *ports was assigned just before this, after the last check, so a failed call leaves the
  // caller's list as it was.
  return 0;
}
