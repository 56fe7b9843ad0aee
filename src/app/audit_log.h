// The audit log of the verbs (--log FILE): one JSON object per line and radio, appended: the
// radio's report as radioReportJson makes it (app/radio_report: who ran it, where, with which
// version and run id, the radio's identification, the result, the fingerprints, the files and the
// time taken). Every process of a fleet appends its own line with one write to a descriptor opened
// with O_APPEND, so the lines of radios finishing together never mix.
#pragma once
#include <cstdint>
#include <string>

#include "app/radio_report.h"

std::string auditTimeNow();                                      // the local time, ISO 8601 with its offset
int16_t auditLogAppend(int fd, const RadioReport& report);       // one write of the line: 0, or 1 not written
int auditLogOpen(const std::string& path, std::string* reason);  // O_APPEND descriptor, or -1 with *reason
