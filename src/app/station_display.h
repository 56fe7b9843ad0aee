// What the bench sees of the station. On a terminal one line per port, redrawn in place: the state
// in capitals and bold (WAITING, WRITING 45%, VERIFYING 30%, DONE n in green, FAILED in red, WRONG
// MODEL in yellow, NO PORT), the radios done and failed on that port since the start, the last
// radio's SHA-256 and why it failed, cut to the terminal's width; with several ports a line of
// totals below; the bell as a radio ends. Anywhere else one line per event, and with --json each
// event as a JSON record. Summary lines are printed elsewhere: stationDisplayHide takes the lines
// away first, and the next drawing puts them below.
#pragma once
#include <string>
#include <vector>

#include "app/progress_display.h"
#include "app/radio_report.h"
#include "app/station_port.h"

// What a port's line shows.
enum StationShow : int16_t {
  SHOW_OPENING = 0,      // before the port told anything
  SHOW_WAITING = 1,      // no radio on it
  SHOW_MISSING = 2,      // the port cannot be opened (detail: why)
  SHOW_WORKING = 3,      // a radio's work: its stage and how far it came
  SHOW_DONE = 4,         // the radio is done (and still on the port)
  SHOW_FAILED = 5,       // its work failed (detail: why)
  SHOW_WRONG_MODEL = 6,  // it was refused as another model (detail: why)
};

// One port as the bench sees it.
struct StationPortView {
  std::string port;  // as it may be printed
  int16_t show = SHOW_OPENING;
  int16_t stage = 0;  // SHOW_WORKING: the RadioStage, its bytes done of total
  int16_t done = 0;
  int16_t total = 0;
  int32_t sequence = 0;    // the radio on the port, or the last one
  std::string detail;      // why it failed, was refused, or the port is missing
  int radiosDone = 0;      // since the start
  int radiosFailed = 0;    // since the start: failed, refused, differing or stopped
  std::string lastSha256;  // of the last radio ("" none)
};

// The event applied to the port's view (outcome: of a STATION_RADIO_ENDED).
void stationViewApply(StationPortView* view, const StationEvent& event, const RadioOutcome* outcome);
// A port's line: the port in a column portWidth wide, the state, the counts, the last SHA-256 (its
// first 16 digits) and the detail, within columns - 1 characters; the state in bold and, with
// colour, in its colour.
std::string stationLineText(const StationPortView& view, int portWidth, int columns, bool colour);
// "3 ports: 41 done, 2 failed", within columns - 1 characters.
std::string stationTotalsLine(const std::vector<StationPortView>& views, int columns);

// The display on a terminal at fd (colour unless NO_COLOR is set; size: nullptr for the
// terminal's own size at each drawing).
void stationDisplayBegin(int fd, ProgressTerminal (*size)(int fd) = nullptr);
void stationDisplayDraw(const std::vector<StationPortView>& views);  // again, where it changed
void stationDisplayHide();  // the lines taken away, to be drawn again by the next drawing
void stationDisplayBell();  // the terminal's bell

// The event as a line of text ("zep71r station: PORT: waiting for a radio\n"), "" for none (a
// stage's progress after its start, and a radio's end, which its summary line tells).
std::string stationEventLine(const std::string& port, const StationEvent& event);
// The event as a JSON line (record "waiting", "port missing", "radio found", "stage" at a stage's
// start, "radio gone"), "" for none.
std::string stationEventJson(const std::string& port, const RunIdentity& run, const StationEvent& event);
// The totals of the station as a JSON line (record "totals").
std::string stationTotalsJson(const RunIdentity& run, const RadioTotals& totals);
