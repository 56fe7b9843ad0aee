// zep71r ports: the host's serial ports as text or JSON lines (platform/port_scan.h), none of them
// opened: their
// stable names, driver and USB identity, whether the user may open each and what to do when not,
// who holds one open, and whether ModemManager or brltty is running.
#pragma once
#include <string>

#include "app/verb_options.h"
#include "platform/port_scan.h"

int portsVerb(const VerbOptions& options);                       // EXIT_DONE, also when no port is found
void formatPortsReport(const PortScan& scan, std::string* out);  // the text portsVerb prints
// The JSON lines of --json: one per port, then one of the services.
void formatPortsJson(const PortScan& scan, std::string* out);
