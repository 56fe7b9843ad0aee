// What the bench sees of the station: a port's line from its events (the state, its colour, the
// counts, the last fingerprint, why it failed), cut to a narrow terminal without losing the end
// of its colour; the events as lines and as JSON records; and the exit code of a station.
#include "app/station_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/station.h"

// A port's line shows the first 16 of these digits, "f19be915f09ce717".
static const char SHA[] = "f19be915f09ce717ad537ea8291e3cb176fd47ff184be9c0fa966304c844aa11";

static StationEvent event(int32_t kind, int32_t sequence = 0) {
  StationEvent e;
  // Fields a test does not set are then zero or empty text, and no comparison depends on what was
  // left in memory.
  std::memset(&e, 0, sizeof e);
  e.kind = kind;
  e.sequence = sequence;
  std::strcpy(e.time, "2027-01-03T09:40:55+0000");
  return e;
}

static StationEvent progress(int16_t stage, int16_t done, int16_t total) {
  StationEvent e = event(STATION_PROGRESS, 1);
  e.stage = stage;
  e.done = done;
  e.total = total;
  return e;
}

static RadioOutcome ended(int16_t exitCode, const char* reason) {
  RadioOutcome out;
  std::memset(&out, 0, sizeof out);
  out.exitCode = exitCode;
  std::strcpy(out.reason, reason);
  // A fingerprint goes with a finished radio alone; the failed ones leave it empty, which the
  // port's line shows as "-".
  if (exitCode == EXIT_DONE) std::strcpy(out.sha256, SHA);
  return out;
}

// The line without its looks.
static std::string plain(std::string line) {
  // Searches again after each removal, until no sequence is left. A look runs from the escape
  // character to its closing "m", so the text between two looks stays.
  for (size_t at; (at = line.find("\x1b[")) != std::string::npos;)
    line.erase(at, line.find('m', at) - at + 1);
  return line;
}

TEST(StationDisplay, APortsLineFollowsItsRadiosFromWaitingToDoneOrFailed) {
  StationPortView view;
  view.port = "/dev/ttyUSB0";
  struct Step {
    StationEvent event;
    RadioOutcome outcome;
    bool hasOutcome;
    std::string line;  // without its looks, on 120 columns
    const char* look;  // the state's look
  };
  // The steps act on one view in turn, so each line depends on those before it. A radio going away
  // brings back WAITING but keeps the counts and the fingerprint; a failure replaces the
  // fingerprint with "-" and adds its reason. The wrong model counts as failed too, hence failed
  // 2. The share is cut, not rounded: 448 of 984 is 45.5 and shows as 45%.
  const std::vector<Step> steps = {
      {event(STATION_WAITING), {}, false, "/dev/ttyUSB0  WAITING         done 0  failed 0  -", "\x1b[1m"},
      {event(STATION_RADIO_FOUND, 1),
       {},
       false,
       "/dev/ttyUSB0  IDENTIFYING     done 0  failed 0  -",
       "\x1b[1m"},
      {progress(STAGE_WRITE, 448, 984),
       {},
       false,
       "/dev/ttyUSB0  WRITING 45%     done 0  failed 0  -",
       "\x1b[1m"},
      {progress(STAGE_VERIFY, 984, 984),
       {},
       false,
       "/dev/ttyUSB0  VERIFYING 100%  done 0  failed 0  -",
       "\x1b[1m"},
      {event(STATION_RADIO_ENDED, 1), ended(EXIT_DONE, ""), true,
       "/dev/ttyUSB0  DONE 1          done 1  failed 0  f19be915f09ce717", "\x1b[1;32m"},
      {event(STATION_RADIO_GONE, 1),
       {},
       false,
       "/dev/ttyUSB0  WAITING         done 1  failed 0  f19be915f09ce717",
       "\x1b[1m"},
      {event(STATION_RADIO_ENDED, 2),
       ended(EXIT_LINK, "the write stopped at block 0x138: the radio did not answer"), true,
       "/dev/ttyUSB0  FAILED          done 1  failed 1  -  the write stopped at block 0x138: the radio did "
       "not answer",
       "\x1b[1;31m"},
      {event(STATION_RADIO_ENDED, 3), ended(EXIT_WRONG_MODEL, "Model type is wrong: the radio is RV-8870"),
       true, "/dev/ttyUSB0  WRONG MODEL     done 1  failed 2  -  Model type is wrong: the radio is RV-8870",
       "\x1b[1;33m"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    stationViewApply(&view, step.event, step.hasOutcome ? &step.outcome : nullptr);
    // The port column is 12 wide, exactly the length of "/dev/ttyUSB0", so the name is neither cut
    // nor padded and the state begins two spaces after it.
    const std::string line = stationLineText(view, 12, 120, true);
    EXPECT_EQ(plain(line), step.line);
    // Position 0 means the line begins with this text, so the look must start right at the state
    // and not at the port's name.
    EXPECT_EQ(line.find(std::string("/dev/ttyUSB0  ") + step.look), 0u) << line;
    EXPECT_EQ(stationLineText(view, 12, 120, false).find("/dev/ttyUSB0  \x1b[1m"), 0u) << "bold, no colour";
  }
  // Comes after three radios on the same view: the counts 1 and 2 have to survive the loss of the
  // port, while its reason takes the place of the last radio's.
  StationEvent missing = event(STATION_PORT_MISSING);
  std::strcpy(missing.reason, "No such file or directory");
  stationViewApply(&view, missing, nullptr);
  EXPECT_EQ(plain(stationLineText(view, 12, 120, true)),
            "/dev/ttyUSB0  NO PORT         done 1  failed 2  -  No such file or directory");
}

TEST(StationDisplay, ALineNeverWrapsAndItsStateKeepsTheEndOfItsColour) {
  StationPortView view;
  view.port = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A100-if00-port0";
  const RadioOutcome failed = ended(EXIT_LINK, "the radio did not answer the identification");
  stationViewApply(&view, event(STATION_RADIO_ENDED, 4), &failed);
  for (int columns : {120, 80, 40, 36, 20, 2}) {
    SCOPED_TRACE(columns);
    const std::string line = stationLineText(view, 32, columns, true);
    // One column stays free, since a character in the last one can make a terminal wrap: 80
    // columns allow 79 characters and 2 allow 1. Looks take no room on the screen, so they are
    // removed before counting.
    EXPECT_LE(plain(line).size(), static_cast<size_t>(columns > 1 ? columns - 1 : 1));
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // On a very narrow terminal the cut may come before the state, and then there is no colour to
    // end. Where the colour did begin, its reset has to survive the cut, or it would run on into
    // what is printed next.
    if (line.find("\x1b[1;31m") != std::string::npos) {
      EXPECT_NE(line.find("\x1b[0m"), std::string::npos);
    }
  }
  // A name too long for its column loses its beginning, because the end tells adapters apart:
  // three dots and the last 29 characters fill the 32. Two spaces and "FAILED" bring it to the 40
  // compared.
  EXPECT_EQ(plain(stationLineText(view, 32, 80, true)).substr(0, 40),
            "...232R_USB_UART_A100-if00-port0  FAILED");
  // A reason from outside cannot move the cursor.
  view.detail = "bad\x1b[2Jname";
  EXPECT_EQ(stationLineText(view, 32, 200, true).find("\x1b[2J"), std::string::npos);
  // Each of the three copies brings its one failure along, which makes the 3 failed; the 40 done
  // come from the middle port alone.
  std::vector<StationPortView> views(3, view);
  views[1].radiosDone = 40;
  EXPECT_EQ(stationTotalsLine(views, 80), "3 ports: 40 done, 3 failed");
}

TEST(StationDisplay, EachEventIsALineOfTextAndAJsonRecordOfItsKind) {
  const RunIdentity run{"0123456789abcdef0123456789abcdef", "tech", "", "bench-pc", "3.20"};
  StationEvent found = event(STATION_RADIO_FOUND, 2);
  // Copied by length because the identification holds zero bytes, at which a string copy would
  // stop. All eight appear in the hex text, 50 31 35 30 38 for "P1508" and then F0 00 00.
  std::memcpy(found.identification, "P1508\xF0\x00\x00", 8);
  StationEvent missing = event(STATION_PORT_MISSING);
  std::strcpy(missing.reason, "the port went away: Input/output error");
  struct Case {
    StationEvent event;
    const char* line;    // "" none
    const char* record;  // "" none
  };
  // A stage is told once, at its start: 0 of 984 bytes gives a line with 984 / 8 = 123 blocks,
  // while 8 of 984 gives none, nor does a stage with a total of 0. The end of a radio gives
  // neither line nor record here.
  const std::vector<Case> cases = {
      {event(STATION_WAITING), "zep71r station: /dev/a: waiting for a radio\n", "waiting"},
      {missing,
       "zep71r station: /dev/a: no port: the port went away: Input/output error (tried again every 3 s)\n",
       "port missing"},
      {found, "zep71r station: /dev/a: radio 2 answered (identification 5031353038F00000)\n", "radio found"},
      {progress(STAGE_WRITE, 0, 984), "zep71r station: /dev/a: radio 1: write (123 blocks)\n", "stage"},
      {progress(STAGE_WRITE, 8, 984), "", ""},
      {progress(STAGE_CHECK, 0, 0), "", ""},
      {event(STATION_RADIO_GONE, 2), "zep71r station: /dev/a: radio 2 went away\n", "radio gone"},
      {event(STATION_RADIO_ENDED, 2), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(stationEventLine("/dev/a", c.event), c.line);
    const std::string json = stationEventJson("/dev/a", run, c.event);
    // An event without a record gives empty text, which is no JSON and would make the parser
    // throw, so the case ends before it.
    if (c.record[0] == '\0') {
      EXPECT_EQ(json, "");
      continue;
    }
    const nlohmann::json record = nlohmann::json::parse(json);
    // Checked on the raw text because the parsed object no longer tells the order of the keys, and
    // the version and the kind are to come first.
    EXPECT_EQ(json.rfind("{\"format_version\":1,\"record\":", 0), 0u) << json;
    EXPECT_EQ(record["record"], c.record);
    EXPECT_EQ(record["port"], "/dev/a");
    EXPECT_EQ(record["run_id"], run.runId);
    EXPECT_EQ(record["time"], "2027-01-03T09:40:55+0000");
    // Waiting and a missing port belong to no radio and carry the number 0, so no sequence is
    // asked of their records.
    if (c.event.sequence > 0) {
      EXPECT_EQ(record["sequence"], c.event.sequence);
    }
  }
  EXPECT_EQ(nlohmann::json::parse(stationEventJson("/dev/a", run, found))["identification"],
            "5031353038F00000");
  EXPECT_EQ(nlohmann::json::parse(stationEventJson("/dev/a", run, progress(STAGE_VERIFY, 0, 984)))["stage"],
            "verify");
  EXPECT_EQ(nlohmann::json::parse(stationEventJson("/dev/a", run, missing))["reason"], missing.reason);
  RadioTotals totals;
  countRadio(&totals, EXIT_DONE);
  countRadio(&totals, EXIT_LINK);
  const nlohmann::json sum = nlohmann::json::parse(stationTotalsJson(run, totals));
  EXPECT_EQ(sum["record"], "totals");
  EXPECT_EQ(sum["radios"], 2);
  EXPECT_EQ(sum["done"], 1);
  EXPECT_EQ(sum["failed"], 1);
}

TEST(Station, TheExitCodeIsZeroOnlyWhenEveryRadioWasDone) {
  struct Case {
    std::vector<int> codes;
    int whole;
  };
  // No radios at all counts as done. One done radio among others that were not gives
  // EXIT_FLEET_MIXED, whatever went wrong with the others. With none done, a code they share is
  // the station's own, and a wrong model together with a failed link gives EXIT_LINK.
  const std::vector<Case> cases = {
      {{}, EXIT_DONE},
      {{EXIT_DONE, EXIT_DONE, EXIT_DONE}, EXIT_DONE},
      {{EXIT_DONE, EXIT_WRONG_MODEL, EXIT_DONE}, EXIT_FLEET_MIXED},
      {{EXIT_DONE, EXIT_DIFFERENT}, EXIT_FLEET_MIXED},  // a radio that differs after its write failed
      {{EXIT_DONE, EXIT_STOPPED}, EXIT_FLEET_MIXED},
      {{EXIT_LINK, EXIT_LINK}, EXIT_LINK},
      {{EXIT_WRONG_MODEL, EXIT_LINK}, EXIT_LINK},
  };
  for (const Case& c : cases) EXPECT_EQ(stationExitCode(c.codes), c.whole);
}
