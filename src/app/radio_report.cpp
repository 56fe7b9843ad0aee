// A radio's report: the record made from its outcome, its summary line, its JSON line, its
// messages on standard error, and the totals of a run.
#include "app/radio_report.h"

#include <pwd.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/exit_codes.h"
#include "app/json_lines.h"
#include "app/printable_text.h"
#include "app/verb_options.h"
#include "core/version.h"
#include "radio/protocol.h"

// Copies what one radio's job left in its RadioOutcome into a flat RadioReport, then renders that
// record as a tab-separated line, a JSON line or messages for standard error. A caller takes one
// RunIdentity per run, since each call draws a new id, and hands it to makeRadioReport for each
// radio. The printing functions decide by the record's exit code and by which strings are empty;
// only the messages also need the outcome and the data file, for the differing bytes. Totals are
// counted separately, from exit codes alone.
static constexpr size_t RUN_ID_BYTES = 16;
static const char NEXT_STEP_AFTER_LINK_FAILURE[] =
    "check the cable and the radio's power; `zep71r ports` lists the serial ports";

// Sixteen bytes become 32 lower-case hex digits. A short or failed getrandom discards what it gave
// and takes the fallback.
static std::string newRunId() {
  uint8_t bytes[RUN_ID_BYTES] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No random bytes: the time and the process still tell runs apart.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Two 64-bit values fill the 16 bytes exactly, so a change of RUN_ID_BYTES must change this
    // array too: the copy below takes its size from bytes, not from parts.
    const uint64_t parts[2] = {
        static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec),
        static_cast<uint64_t>(getpid())};
    std::memcpy(bytes, parts, sizeof bytes);
  }
  return hexText(bytes, sizeof bytes, "", true);
}

RunIdentity runIdentityNow() {
  RunIdentity run;
  run.runId = newRunId();
  // The account of the real user id: the environment can name anyone, the password database not.
  const passwd* account = getpwuid(getuid());
  // Copied into a string at once, because getpwuid returns storage that a later call may
  // overwrite. A user id without an entry gives, for example, "uid 1000".
  run.operatorName = account != nullptr ? account->pw_name : "uid " + std::to_string(getuid());
  const char* sudo = std::getenv("SUDO_USER");
  run.sudoUser = sudo != nullptr ? sudo : "";
  char host[256] = "";
  // The buffer starts zeroed and its last byte is withheld from the call, so a name cut to fit
  // still ends in a zero. On failure the host is an empty string.
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  run.host = host;
  run.version = versionText;
  return run;
}

// The sequence stays 0 here; a caller that numbers its radios sets it afterwards, before printing.
RadioReport makeRadioReport(int16_t verb, const std::string& port, const std::string& fileName,
                            const RunIdentity& run, const std::string& time, const RadioOutcome& outcome) {
  RadioReport report;
  report.time = time;
  report.run = run;
  report.verb = verbName(verb);
  report.port = port;
  report.model = outcome.model;
  // Without an identification the model block holds nothing to decode, so band, identification and
  // band byte stay empty.
  if (outcome.identified) {
    char band[BAND_LABEL_SIZE];
    modelBlockBandLabel(outcome.modelBlock, band);
    report.band = band;
    report.identification = hexText(outcome.identification, IDENTIFICATION_LENGTH);
    // BAND_BYTE_OFFSET is an address in the image while modelBlock starts at MODEL_BLOCK_OFFSET,
    // so the difference is the index within the block.
    report.bandByte = hexText(outcome.modelBlock + (BAND_BYTE_OFFSET - MODEL_BLOCK_OFFSET), 1);
  }
  report.result = radioResultWord(outcome.exitCode);
  report.exitCode = outcome.exitCode;
  report.blocks = outcome.blocks;
  // After a failure these are the blocks moved in the stage that broke off: 10 blocks of 8 bytes
  // give 80.
  report.bytes = outcome.blocks * BLOCK_LENGTH;
  report.sha256 = outcome.sha256;
  report.fileSha256 = outcome.fileSha256;
  report.file = verb == VERB_WRITE || verb == VERB_VERIFY || verb == VERB_STATION ? fileName : "";
  report.output = outcome.outputFile;
  report.backup = outcome.backupFile;
  report.backupSha256 = outcome.backupSha256;
  for (int16_t i = 0; i < outcome.differingCount; ++i) report.differing.push_back(outcome.differing[i]);
  report.durationMs = outcome.durationMs;
  report.reason = outcome.reason;
  report.processLost = outcome.processLost;
  return report;
}

static std::string orDash(const std::string& text) {
  return text.empty() ? "-" : text;
}

// The last field: done, the files it made; otherwise what went wrong, and for an image that
// differs the file's SHA-256 beside the radio's; the backup, which is kept either way.
static std::string detailField(const RadioReport& report) {
  if (report.verb == "identify") {
    // A radio that never identified has only its reason to show; one that did but cannot be read
    // shows its ID as well.
    if (report.identification.empty()) return report.reason;
    const std::string id = "ID " + report.identification + ", band byte " + report.bandByte;
    return report.exitCode == EXIT_DONE ? id + ": this program reads it" : id + ": " + report.reason;
  }
  std::string detail = report.exitCode == EXIT_DONE ? "" : report.reason;
  if (!report.output.empty() && report.exitCode == EXIT_DONE) detail = "file " + report.output;
  if (report.exitCode == EXIT_DIFFERENT && report.sha256 != report.fileSha256)
    detail += "; file sha256 " + report.fileSha256;
  if (!report.backup.empty()) detail += (detail.empty() ? "" : "; ") + std::string("backup ") + report.backup;
  // The number goes in front last, giving for example "radio 3; file a.dat; backup b.dat".
  // Identify has returned before this point.
  if (report.sequence > 0)
    detail = "radio " + std::to_string(report.sequence) + (detail.empty() ? "" : "; ") + detail;
  return detail;
}

// Escaping turns a tab or newline in the port or the detail into visible text, so neither can add
// a column or a line.
std::string radioReportText(const RadioReport& report) {
  const std::string fourth = report.verb == "identify" ? report.band : report.sha256;
  return printableText(report.port) + "\t" + orDash(report.model) + "\t" + report.result + "\t" +
         orDash(fourth) + "\t" + printableText(detailField(report)) + "\n";
}

// Names go in without printableText's escapes, so a reader gets them as they were given. Sequence,
// readable and output appear only where they apply; the other keys are present even when empty.
std::string radioReportJson(const RadioReport& report) {
  JsonObject line = jsonRecord("radio");
  line["time"] = report.time;
  line["run_id"] = report.run.runId;
  line["operator"] = report.run.operatorName;
  line["sudo_user"] = report.run.sudoUser;
  line["host"] = report.run.host;
  line["program_version"] = report.run.version;
  line["verb"] = report.verb;
  line["port"] = report.port;
  if (report.sequence > 0) line["sequence"] = report.sequence;
  line["model"] = report.model;
  line["band"] = report.band;
  line["identification"] = report.identification;
  line["band_byte"] = report.bandByte;
  line["result"] = report.result;
  line["exit"] = report.exitCode;
  if (report.verb == "identify") line["readable"] = report.exitCode == EXIT_DONE;
  line["bytes"] = report.bytes;
  line["blocks"] = report.blocks;
  line["sha256"] = report.sha256;
  line["file_sha256"] = report.fileSha256;
  line["file"] = report.file;
  if (!report.output.empty()) line["output"] = report.output;
  line["backup"] = report.backup;
  line["backup_sha256"] = report.backupSha256;
  // Made an array explicitly, so that no differing blocks gives an empty list. Address 16 is
  // written as "0x010".
  JsonObject differing = JsonObject::array();
  for (int address : report.differing) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%03X", static_cast<unsigned>(address));
    differing.push_back(text);
  }
  line["differing"] = differing;
  line["duration_ms"] = report.durationMs;
  line["reason"] = report.reason;
  return jsonLine(line);
}

// The outcome must be the one the report was made from: the loop takes addresses and read-back
// bytes from it, not from the report. Each line repeats the verb and port, so it can be understood
// alone.
std::string radioReportNotes(const RadioReport& report, const RadioOutcome& outcome, const RadioImage& file) {
  if (report.exitCode == EXIT_DONE) return "";
  const std::string head = "zep71r " + report.verb + ": " + printableText(report.port) + ": ";
  std::string notes = head + printableText(report.reason);
  // The cable advice is left out when the radio's process was lost, as that says nothing about the
  // link.
  if (report.exitCode == EXIT_LINK && !report.processLost)
    notes += std::string("; ") + NEXT_STEP_AFTER_LINK_FAILURE;
  notes += "\n";
  if (!report.backup.empty())
    notes += head + "the radio's old image is kept in " + printableText(report.backup) + "\n";
  // Each address is the start of a whole block below RADIO_WRITE_LENGTH, so BLOCK_LENGTH bytes can
  // be taken from both images.
  for (int16_t i = 0; i < outcome.differingCount; ++i) {
    const int16_t at = outcome.differing[i];
    char line[64];
    std::snprintf(line, sizeof line, "block 0x%03X differs: radio ", static_cast<unsigned>(at));
    notes += head + line + hexText(outcome.readBack + at, BLOCK_LENGTH, " ") + ", file " +
             hexText(file.bytes + at, BLOCK_LENGTH, " ") + "\n";
  }
  return notes;
}

// Each call raises radios and exactly one other counter, so the four add up to radios. Link
// failures, wrong models and file errors all land in failed.
void countRadio(RadioTotals* totals, int exitCode) {
  ++totals->radios;
  if (exitCode == EXIT_DONE)
    ++totals->done;
  else if (exitCode == EXIT_DIFFERENT)
    ++totals->differing;
  else if (exitCode == EXIT_STOPPED)
    ++totals->interrupted;
  else
    ++totals->failed;
}

std::string radioTotalsText(const char* verb, const RadioTotals& totals) {
  char text[160];
  // Only a count of 1 drops the "s"; 0 gives "0 radios".
  std::snprintf(text, sizeof text, "zep71r %s: %d radio%s: %d done, %d differ, %d failed, %d interrupted\n",
                verb, totals.radios, totals.radios == 1 ? "" : "s", totals.done, totals.differing,
                totals.failed, totals.interrupted);
  return text;
}
