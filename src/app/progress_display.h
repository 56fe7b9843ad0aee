// The progress of a verb's radios on stderr: on a terminal one line per radio with its stage and a
// bar, redrawn in place as the blocks go; anywhere else (a log file, a pipe) one line per step,
// when a radio begins a stage. The summary lines are not drawn here (they go to stdout).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void progressBegin(const std::vector<std::string>& ports, int fd, bool terminal);  // every radio waiting
void progressShow(int radio, int16_t stage, int16_t done, int16_t total);  // a stage, its bytes done of total
void progressResult(int radio, const char* word);  // the radio finished: its result word on its line
void progressEnd();                                // the last picture stays; nothing more is drawn
