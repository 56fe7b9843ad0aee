// The progress of a verb's radios on stderr: on a terminal one line per radio with its stage and a
// bar, redrawn in place as the blocks go and cut to the terminal's width, or, with more radios than
// the terminal has rows, one line of counts; anywhere else (a log file, a pipe) one line per step,
// when a radio begins a stage. The summary lines are not drawn here: progressHide takes the lines
// away before one is printed where they stand, and the next change draws them again below it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/terminal_lines.h"

// Every radio waiting. terminal: the progress is drawn in place on a terminal of the size that
// size() gives at each drawing (nullptr: the size of the terminal at fd).
void progressBegin(const std::vector<std::string>& ports, int fd, bool terminal,
                   ProgressTerminal (*size)(int fd) = nullptr);
void progressShow(int radio, int16_t stage, int16_t done, int16_t total);  // a stage, its bytes done of total
void progressResult(int radio, const char* word);  // the radio finished: its result word on its line
void progressHide();                               // the lines taken away (a terminal's), to be drawn again
void progressEnd();                                // the last picture stays; nothing more is drawn
