// What the radio verbs say of a radio: the summary line, its JSON line (--json and the audit log)
// and the messages on stderr, made from one outcome; names from outside that would forge a column
// or spoil the line; who ran the run; and the totals.
#include "app/radio_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/printable_text.h"
#include "app/verb_options.h"

// Two different values of full length, so a report that put the file's fingerprint in place of the
// radio's would be noticed.
static const char FILE_SHA[] = "1111111111111111111111111111111111111111111111111111111111111111";
static const char RADIO_SHA[] = "2222222222222222222222222222222222222222222222222222222222222222";

// The empty third field is the sudo user: a run started without sudo.
static RunIdentity sampleRun() {
  return RunIdentity{"0123456789abcdef0123456789abcdef", "tech", "", "bench-pc", "3.20"};
}

// A write --verify of an RV-4470 whose read-back found block 0x1A8 different.
static RadioOutcome differingWrite() {
  RadioOutcome out;
  // Clears every flag, count and text, so the fields not set below read as false, zero or empty.
  // The other tests change a copy of this outcome.
  std::memset(&out, 0, sizeof out);
  out.exitCode = EXIT_DIFFERENT;
  out.stage = STAGE_END;
  // 123 blocks of 8 bytes are the 984 bytes expected in the JSON line.
  out.blocks = 123;
  std::strcpy(out.model, "RV-4470");
  out.identified = true;
  const uint8_t id[IDENTIFICATION_LENGTH] = {'P', '1', '5', '0', '8', 0xF0, 0x00, 0x00};
  std::memcpy(out.identification, id, sizeof id);
  // The model block holds the identification in reverse, so 'P' ends up in its last byte.
  for (int i = 0; i < IDENTIFICATION_LENGTH; ++i) out.modelBlock[MODEL_BLOCK_SIZE - 1 - i] = id[i];
  std::strcpy(out.sha256, RADIO_SHA);
  std::strcpy(out.fileSha256, FILE_SHA);
  // The count and the offset given here as text must agree with differingCount and differing[0]
  // below.
  std::strcpy(out.reason, "1 block differs: 0x1A8");
  out.durationMs = 14250;
  out.differingCount = 1;
  out.differing[0] = 0x1A8;
  // The bytes read back from the radio, which the note on the differing block prints as eight
  // times FF.
  std::memset(out.readBack, 0xFF, sizeof out.readBack);
  return out;
}

// Empty fields are kept, so the number of fields is the number of tabs plus one. A newline at the
// end stays in the last field unless the caller cuts it off first.
static std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// One outcome goes through all three forms, the text line, the JSON line and the notes, so they
// cannot tell different stories about the same radio.
TEST(RadioReport, ARadioThatDiffersShowsWhatItHoldsAndNamesTheFilesFingerprintLast) {
  const RadioReport report = makeRadioReport(VERB_WRITE, "/dev/ttyUSB0", "FLEET.DAT", sampleRun(),
                                             "2026-12-22T14:32:07+0100", differingWrite());
  const std::string text = radioReportText(report);
  ASSERT_EQ(text.back(), '\n');
  const std::vector<std::string> fields = fieldsOf(text.substr(0, text.size() - 1));
  ASSERT_EQ(fields.size(), 5u) << text;
  EXPECT_EQ(fields[0], "/dev/ttyUSB0");
  EXPECT_EQ(fields[1], "RV-4470");
  EXPECT_EQ(fields[2], "differs");
  EXPECT_EQ(fields[3], RADIO_SHA);
  // The fourth column already holds the fingerprint of what the radio contains, so the file's own
  // follows the reason.
  EXPECT_EQ(fields[4], std::string("1 block differs: 0x1A8; file sha256 ") + FILE_SHA);

  const std::string line = radioReportJson(report);
  ASSERT_EQ(line.back(), '\n');
  // The ordered type keeps the keys as they stand in the line; the plain json type would sort them
  // by name and hide a change of order.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(line);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  // The order is part of what is checked: a key that is added, dropped or moved fails here. The
  // keys "output", "sequence" and "readable" are absent for this write.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "format_version", "record",          "time",   "run_id", "operator",      "sudo_user",
                      "host",           "program_version", "verb",   "port",   "model",         "band",
                      "identification", "band_byte",       "result", "exit",   "bytes",         "blocks",
                      "sha256",         "file_sha256",     "file",   "backup", "backup_sha256", "differing",
                      "duration_ms",    "reason"}));
  EXPECT_EQ(json["format_version"], 1);
  EXPECT_EQ(json["sha256"], RADIO_SHA);
  EXPECT_EQ(json["file_sha256"], FILE_SHA);
  EXPECT_EQ(json["file"], "FLEET.DAT");
  EXPECT_EQ(json["band"], "VHF 1: 150 - 174 MHz");
  EXPECT_EQ(json["identification"], "5031353038F00000");
  EXPECT_EQ(json["band_byte"], "F0");
  EXPECT_EQ(json["differing"], nlohmann::ordered_json::array({"0x1A8"}));
  EXPECT_EQ(json["duration_ms"], 14250);
  EXPECT_EQ(json["bytes"], 984);
  EXPECT_EQ(json["operator"], "tech");
  EXPECT_EQ(json["run_id"], "0123456789abcdef0123456789abcdef");

  // The file's image is all zero here, so the note is compared only up to the word before the
  // file's bytes.
  const std::string notes = radioReportNotes(report, differingWrite(), RadioImage{});
  EXPECT_NE(notes.find("zep71r write: /dev/ttyUSB0: 1 block differs: 0x1A8\n"), std::string::npos) << notes;
  EXPECT_NE(
      notes.find("zep71r write: /dev/ttyUSB0: block 0x1A8 differs: radio FF FF FF FF FF FF FF FF, file"),
      std::string::npos)
      << notes;
}

TEST(RadioReport, EachFormKeepsItsMeaningForEveryVerb) {
  // A plain write keeps the file's fingerprint: nothing was read back.
  RadioOutcome written = differingWrite();
  // Exit code, difference count, reason and fingerprint change together; leaving one behind would
  // describe a radio that is both done and different.
  written.exitCode = EXIT_DONE;
  written.differingCount = 0;
  written.reason[0] = '\0';
  std::strcpy(written.sha256, FILE_SHA);
  std::strcpy(written.backupFile, "bk/12221432.DAT");
  std::strcpy(written.backupSha256, RADIO_SHA);
  RadioReport report = makeRadioReport(VERB_WRITE, "/dev/ttyUSB0", "F.DAT", sampleRun(), "t", written);
  EXPECT_EQ(radioReportText(report),
            std::string("/dev/ttyUSB0\tRV-4470\tdone\t") + FILE_SHA + "\tbackup bk/12221432.DAT\n");
  nlohmann::json json = nlohmann::json::parse(radioReportJson(report));
  EXPECT_EQ(json["backup_sha256"], RADIO_SHA);
  EXPECT_FALSE(json.contains("output"));
  EXPECT_FALSE(json.contains("sequence"));
  // A radio that went well has nothing to say on stderr.
  EXPECT_EQ(radioReportNotes(report, written, RadioImage{}), "");

  // A read names the file it made in "output", and "file" stays the data file written or compared.
  RadioOutcome read = written;
  // A zero in the first character empties each text, which takes the backup and the file's
  // fingerprint out of the report.
  read.backupFile[0] = read.backupSha256[0] = read.fileSha256[0] = '\0';
  std::strcpy(read.outputFile, "READ.DAT");
  report = makeRadioReport(VERB_READ, "/dev/ttyUSB0", "", sampleRun(), "t", read);
  // The line is split with its newline still on, so the last field ends with it.
  EXPECT_EQ(fieldsOf(radioReportText(report))[4], "file READ.DAT\n");
  json = nlohmann::json::parse(radioReportJson(report));
  EXPECT_EQ(json["output"], "READ.DAT");
  EXPECT_EQ(json["file"], "");

  // identify: the band in the fourth column, and whether this program reads the radio.
  RadioOutcome identified = differingWrite();
  identified.exitCode = EXIT_DONE;
  // Without a fingerprint the fourth column is free, and identify puts the band there.
  identified.reason[0] = identified.sha256[0] = identified.fileSha256[0] = '\0';
  identified.differingCount = 0;
  report = makeRadioReport(VERB_IDENTIFY, "/dev/ttyUSB0", "", sampleRun(), "t", identified);
  EXPECT_EQ(
      radioReportText(report),
      "/dev/ttyUSB0\tRV-4470\tdone\tVHF 1: 150 - 174 MHz\tID 5031353038F00000, band byte F0: this program "
      "reads it\n");
  EXPECT_EQ(nlohmann::json::parse(radioReportJson(report))["readable"], true);

  // A station's radio: its number on its port first in the last field, and in the JSON line after
  // the port; the file is the one it writes.
  report = makeRadioReport(VERB_STATION, "/dev/ttyUSB0", "F.DAT", sampleRun(), "t", written);
  // makeRadioReport has no parameter for the number, so it is set on the finished report before
  // the line is made.
  report.sequence = 7;
  EXPECT_EQ(fieldsOf(radioReportText(report))[4], "radio 7; backup bk/12221432.DAT\n");
  json = nlohmann::json::parse(radioReportJson(report));
  EXPECT_EQ(json["verb"], "station");
  EXPECT_EQ(json["sequence"], 7);
  EXPECT_EQ(json["file"], "F.DAT");
  // Searched in the raw line, because the plain json object used above does not keep the order of
  // the keys.
  EXPECT_NE(radioReportJson(report).find("\"port\":\"/dev/ttyUSB0\",\"sequence\":7,"), std::string::npos);

  // A link failure ends with the next step; a radio whose process was lost does not.
  RadioOutcome failed{};
  failed.exitCode = EXIT_LINK;
  std::strcpy(failed.reason, "Permission denied");
  report = makeRadioReport(VERB_READ, "/dev/pts/0", "", sampleRun(), "t", failed);
  EXPECT_EQ(radioReportText(report), "/dev/pts/0\t-\tlink failure\t-\tPermission denied\n");
  EXPECT_EQ(
      radioReportNotes(report, failed, RadioImage{}),
      "zep71r read: /dev/pts/0: Permission denied; check the cable and the radio's power; `zep71r ports` "
      "lists the serial ports\n");
  // Only this flag differs from the case before, and the advice on cable and ports must go with
  // it.
  failed.processLost = true;
  report = makeRadioReport(VERB_READ, "/dev/pts/0", "", sampleRun(), "t", failed);
  EXPECT_EQ(radioReportNotes(report, failed, RadioImage{}), "zep71r read: /dev/pts/0: Permission denied\n");
}

// A port name comes from outside and may hold any byte. The text line must stay one line of five
// columns, and the JSON line must still parse.
TEST(RadioReport, NamesFromOutsideNeitherForgeAColumnNorSpoilTheLine) {
  struct Case {
    std::string port;
    std::string shown;  // in the text line
    bool utf8;          // the name is UTF-8, so JSON keeps it as it is
  };
  // The backslash is doubled too, or a name with a written \t would look like one with a real tab.
  // C3 A9 is a whole character and stays; C2 9B is valid UTF-8 but a control character, so the
  // text escapes it while JSON keeps it. That literal is split in two because the hex escape would
  // otherwise swallow the 2 after it.
  const std::vector<Case> cases = {
      {"/dev/radio\tdone", "/dev/radio\\tdone", true},
      {"/dev/radio\n2", "/dev/radio\\n2", true},
      {"/dev/\xFFradio", "/dev/\\xFFradio", false},
      {"/dev/\x1b[2Jradio", "/dev/\\x1B[2Jradio", true},
      {"/dev/r\\adio", "/dev/r\\\\adio", true},
      {"/dev/funk\xC3\xA9", "/dev/funk\xC3\xA9", true},  // UTF-8 stays as it is
      {"/dev/c1\xC2\x9B"
       "2J",
       "/dev/c1\\xC2\\x9B2J", true},                        // a C1 control (CSI) does not
      {"/dev/cut\xC3", "/dev/cut\\xC3", false},             // a character cut short
      {"/dev/over\xC0\xAF", "/dev/over\\xC0\\xAF", false},  // an overlong form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(printableText(c.port), c.shown);
    RadioOutcome failed{};
    failed.exitCode = EXIT_LINK;
    // The name stands in the reason as well, so the last column has to be escaped just like the
    // first.
    std::snprintf(failed.reason, sizeof failed.reason, "%s: No such file or directory", c.port.c_str());
    const RadioReport report = makeRadioReport(VERB_READ, c.port, "", sampleRun(), "t", failed);
    const std::string text = radioReportText(report);
    EXPECT_EQ(fieldsOf(text).size(), 5u) << text;
    // The first newline found is the last character, so there is no other in the line.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    EXPECT_EQ(fieldsOf(text)[0], c.shown);
    // With exceptions off, a line that does not parse gives a discarded value, which the next
    // check reports as a plain failure.
    const nlohmann::json json = nlohmann::json::parse(radioReportJson(report), nullptr, false);
    ASSERT_FALSE(json.is_discarded());
    const std::string port = json["port"];
    // Valid UTF-8 comes back as it was; a byte that is not is U+FFFD.
    if (c.utf8)
      EXPECT_EQ(port, c.port);
    else
      EXPECT_NE(port.find("\xEF\xBF\xBD"), std::string::npos) << port;
  }
}

// Covers the leading zero of small bytes, lower case on request, a single byte without a
// separator, and no bytes at all, which gives an empty text.
TEST(RadioReport, BytesAsHexHaveTwoDigitsEachAndTheSeparatorOnlyBetween) {
  const uint8_t bytes[] = {0x00, 0x0A, 0xF0, 0xFF};
  EXPECT_EQ(hexText(bytes, 4), "000AF0FF");
  EXPECT_EQ(hexText(bytes, 4, " "), "00 0A F0 FF");
  EXPECT_EQ(hexText(bytes, 4, "", true), "000af0ff");
  EXPECT_EQ(hexText(bytes + 2, 1, " "), "F0");
  EXPECT_EQ(hexText(bytes, 0, " "), "");
}

TEST(RadioReport, TheOperatorIsTheAccountOfTheRealUserAndEachRunHasItsOwnId) {
  // A false name is set on purpose: the operator must not be taken from this variable, which the
  // user can change.
  setenv("USER", "somebody-else", 1);
  // The tests may themselves be run under sudo, so the variable is removed before the first
  // identity is taken.
  unsetenv("SUDO_USER");
  const RunIdentity first = runIdentityNow();
  EXPECT_NE(first.operatorName, "somebody-else");
  EXPECT_FALSE(first.operatorName.empty());
  EXPECT_EQ(first.sudoUser, "");
  EXPECT_EQ(first.version, "3.20");
  EXPECT_FALSE(first.host.empty());
  ASSERT_EQ(first.runId.size(), 32u);
  EXPECT_EQ(first.runId.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Only the sudo user may change now; the operator has to stay the same as in the first run.
  setenv("SUDO_USER", "tech", 1);
  const RunIdentity second = runIdentityNow();
  EXPECT_EQ(second.operatorName, first.operatorName);
  EXPECT_EQ(second.sudoUser, "tech");
  EXPECT_NE(second.runId, first.runId);
}

// A link failure and a wrong model are counted together as failed, so six radios give 2 done, 1
// differ, 2 failed and 1 interrupted.
TEST(RadioReport, TheTotalsCountEachWayARadioEnds) {
  RadioTotals totals;
  for (int code : {EXIT_DONE, EXIT_DONE, EXIT_DIFFERENT, EXIT_LINK, EXIT_WRONG_MODEL, EXIT_STOPPED})
    countRadio(&totals, code);
  EXPECT_EQ(radioTotalsText("write", totals),
            "zep71r write: 6 radios: 2 done, 1 differ, 2 failed, 1 interrupted\n");
  RadioTotals one;
  countRadio(&one, EXIT_DONE);
  // One radio takes the singular, and the counts that are zero are still printed.
  EXPECT_EQ(radioTotalsText("read", one),
            "zep71r read: 1 radio: 1 done, 0 differ, 0 failed, 0 interrupted\n");
}
