// The station as the bench sees it: a port's view from its events, its line on a terminal with the
// state in bold and colour, the totals, the drawing in place and the bell; the events as lines of
// text and as JSON records.
#include "app/station_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/exit_codes.h"
#include "app/json_lines.h"
#include "app/printable_text.h"

static constexpr int STATE_WIDTH = 14;   // the state's column: "VERIFYING 100%"
static constexpr int SHA_SHOWN = 16;     // the digits of the last SHA-256 a line shows
static constexpr int PORT_COLUMNS = 24;  // the port column at most, a longer port keeps its end

static const char BOLD[] = "\x1b[1m";
static const char GREEN[] = "\x1b[1;32m";
static const char RED[] = "\x1b[1;31m";
static const char YELLOW[] = "\x1b[1;33m";
static const char PLAIN[] = "\x1b[0m";
static const char BELL[] = "\a";

// The display on the terminal.
struct StationDisplay {
  TerminalLines drawn;  // fd -1: nothing is drawn
  bool colour;
};

static StationDisplay display = {{}, false};

void stationViewApply(StationPortView* view, const StationEvent& event, const RadioOutcome* outcome) {
  switch (event.kind) {
    case STATION_WAITING:
    case STATION_RADIO_GONE:
      view->show = SHOW_WAITING;
      view->detail.clear();
      break;
    case STATION_PORT_MISSING:
      view->show = SHOW_MISSING;
      view->detail = event.reason;
      break;
    case STATION_RADIO_FOUND:
      view->show = SHOW_WORKING;
      view->sequence = event.sequence;
      view->stage = STAGE_CHECK;
      view->done = view->total = 0;
      view->detail.clear();
      break;
    case STATION_PROGRESS:
      view->show = SHOW_WORKING;
      view->stage = event.stage;
      view->done = event.done;
      view->total = event.total;
      break;
    case STATION_RADIO_ENDED:
      if (outcome == nullptr) break;
      view->sequence = event.sequence;
      view->lastSha256 = outcome->sha256;
      view->detail = outcome->exitCode == EXIT_DONE ? "" : outcome->reason;
      view->show = outcome->exitCode == EXIT_DONE          ? SHOW_DONE
                   : outcome->exitCode == EXIT_WRONG_MODEL ? SHOW_WRONG_MODEL
                                                           : SHOW_FAILED;
      ++(outcome->exitCode == EXIT_DONE ? view->radiosDone : view->radiosFailed);
      break;
    default:
      break;
  }
}

static std::string stateWord(const StationPortView& view) {
  static const char* const WORKING[] = {"IDENTIFYING", "BACKUP", "WRITING", "VERIFYING", "READING", ""};
  switch (view.show) {
    case SHOW_WAITING:
      return "WAITING";
    case SHOW_MISSING:
      return "NO PORT";
    case SHOW_WORKING: {
      std::string word = view.stage >= STAGE_CHECK && view.stage < STAGE_END ? WORKING[view.stage] : "";
      if (view.total > 0) word += " " + std::to_string(view.done * 100 / view.total) + "%";
      return word;
    }
    case SHOW_DONE:
      return "DONE " + std::to_string(view.sequence);
    case SHOW_FAILED:
      return "FAILED";
    case SHOW_WRONG_MODEL:
      return "WRONG MODEL";
    default:
      return "OPENING";
  }
}

static const char* stateLook(int16_t show, bool colour) {
  if (!colour) return BOLD;
  return show == SHOW_DONE ? GREEN : show == SHOW_FAILED ? RED : show == SHOW_WRONG_MODEL ? YELLOW : BOLD;
}

std::string stationLineText(const StationPortView& view, int portWidth, int columns, bool colour) {
  const std::string head = terminalLinesPort(view.port, portWidth) + "  ";
  std::string word = stateWord(view);
  std::string line = head + word;
  if (static_cast<int>(word.size()) < STATE_WIDTH)
    line.append(static_cast<size_t>(STATE_WIDTH) - word.size(), ' ');
  line += "  done " + std::to_string(view.radiosDone) + "  failed " + std::to_string(view.radiosFailed) +
          "  " + (view.lastSha256.empty() ? std::string("-") : view.lastSha256.substr(0, SHA_SHOWN));
  if (!view.detail.empty()) line += "  " + printableText(view.detail);
  const size_t length = terminalLinesFit(line, columns);
  line.resize(length);
  // The state in its look, as far as the line still holds it.
  const size_t wordStart = head.size();
  if (length <= wordStart) return line;
  const size_t wordEnd = std::min(length, wordStart + word.size());
  return line.substr(0, wordStart) + stateLook(view.show, colour) +
         line.substr(wordStart, wordEnd - wordStart) + PLAIN + line.substr(wordEnd);
}

std::string stationTotalsLine(const std::vector<StationPortView>& views, int columns) {
  int done = 0, failed = 0;
  for (const StationPortView& view : views) {
    done += view.radiosDone;
    failed += view.radiosFailed;
  }
  std::string line = std::to_string(views.size()) + " port" + (views.size() == 1 ? "" : "s") + ": " +
                     std::to_string(done) + " done, " + std::to_string(failed) + " failed";
  line.resize(terminalLinesFit(line, columns));
  return line;
}

void stationDisplayBegin(int fd, ProgressTerminal (*size)(int fd)) {
  const char* noColour = std::getenv("NO_COLOR");
  display = StationDisplay{terminalLinesOn(fd, size), noColour == nullptr || noColour[0] == '\0'};
}

void stationDisplayDraw(const std::vector<StationPortView>& views) {
  if (display.drawn.fd < 0) return;
  const ProgressTerminal size = display.drawn.size(display.drawn.fd);
  int portWidth = 0;
  for (const StationPortView& view : views)
    portWidth = std::max(portWidth, std::min(PORT_COLUMNS, static_cast<int>(view.port.size())));
  std::vector<std::string> lines;
  const size_t rows = views.size() + (views.size() > 1 ? 1 : 0);
  if (static_cast<int>(rows) < size.rows)
    for (const StationPortView& view : views)
      lines.push_back(stationLineText(view, portWidth, size.columns, display.colour));
  if (views.size() > 1 || lines.empty()) lines.push_back(stationTotalsLine(views, size.columns));
  terminalLinesDraw(display.drawn, lines);
}

void stationDisplayHide() {
  if (display.drawn.fd >= 0) terminalLinesHide(display.drawn);
}

void stationDisplayBell() {
  if (display.drawn.fd >= 0) terminalLinesWrite(display.drawn, BELL);
}

static std::string identificationHex(const StationEvent& event) {
  return hexText(event.identification, IDENTIFICATION_LENGTH);
}

std::string stationEventLine(const std::string& port, const StationEvent& event) {
  const std::string head = "zep71r station: " + printableText(port) + ": ";
  const std::string radio = "radio " + std::to_string(event.sequence);
  switch (event.kind) {
    case STATION_WAITING:
      return head + "waiting for a radio\n";
    case STATION_PORT_MISSING:
      return head + "no port: " + printableText(event.reason) + " (tried again every " +
             std::to_string(STATION_PORT_RETRY_MS / 1000) + " s)\n";
    case STATION_RADIO_FOUND:
      return head + radio + " answered (identification " + identificationHex(event) + ")\n";
    case STATION_PROGRESS:
      if (event.done != 0 || event.total <= 0) return "";
      return head + radio + ": " + radioStageName(event.stage) + " (" +
             std::to_string(event.total / BLOCK_LENGTH) + " blocks)\n";
    case STATION_RADIO_GONE:
      return head + radio + " went away\n";
    default:
      return "";
  }
}

static JsonObject eventRecord(const char* record, const std::string& port, const RunIdentity& run,
                              const StationEvent& event) {
  JsonObject line = jsonRecord(record);
  line["time"] = event.time;
  line["run_id"] = run.runId;
  line["port"] = port;
  if (event.sequence > 0) line["sequence"] = event.sequence;
  return line;
}

std::string stationEventJson(const std::string& port, const RunIdentity& run, const StationEvent& event) {
  switch (event.kind) {
    case STATION_WAITING:
      return jsonLine(eventRecord("waiting", port, run, event));
    case STATION_PORT_MISSING: {
      JsonObject line = eventRecord("port missing", port, run, event);
      line["reason"] = event.reason;
      line["retry_ms"] = STATION_PORT_RETRY_MS;
      return jsonLine(line);
    }
    case STATION_RADIO_FOUND: {
      JsonObject line = eventRecord("radio found", port, run, event);
      line["identification"] = identificationHex(event);
      return jsonLine(line);
    }
    case STATION_PROGRESS: {
      if (event.done != 0 || event.total <= 0) return "";
      JsonObject line = eventRecord("stage", port, run, event);
      line["stage"] = radioStageName(event.stage);
      line["blocks"] = event.total / BLOCK_LENGTH;
      return jsonLine(line);
    }
    case STATION_RADIO_GONE:
      return jsonLine(eventRecord("radio gone", port, run, event));
    default:
      return "";
  }
}

std::string stationTotalsJson(const RunIdentity& run, const RadioTotals& totals) {
  JsonObject line = jsonRecord("totals");
  line["run_id"] = run.runId;
  line["radios"] = totals.radios;
  line["done"] = totals.done;
  line["differ"] = totals.differing;
  line["failed"] = totals.failed;
  line["interrupted"] = totals.interrupted;
  return jsonLine(line);
}
