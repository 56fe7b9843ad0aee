// The bench station: one process per port, as a fleet has (app/fleet), each serving its port for
// as long as the station runs (app/station_port: a radio written, waited out, the next one). The
// parent shows what each port does (app/station_display), prints each radio's summary line (text
// or JSON, app/radio_report) as it ends, counts the radios, and ends the station once --count
// radios were done, after the radios still being written are. SIGINT and SIGHUP (and the parent's
// end, which its children learn at once) end it the same way: no radio is left half written;
// SIGTERM and SIGQUIT stop each radio after its current block. Then the totals on stderr, and the
// station ends by the signal, or with the code of its radios.
#pragma once
#include <vector>

#include "app/fleet.h"

// What the station is to do.
struct StationPlan {
  FleetPlan fleet;  // as a fleet's: the write of every radio, a process for each port; --json
                    // gives every event as JSON beside the summary lines
  bool quiet;       // --quiet: no bell
  int count;        // --count N: end once N radios were done (0: never)
};

int runStation(const StationPlan& plan);  // the exit code; ends by a signal that ended it
// The exit code of a station from its radios' codes: 0 when every radio was done (or none came),
// 6 when some were done and others not, else the failure they share or the lowest of theirs.
int stationExitCode(const std::vector<int>& codes);
