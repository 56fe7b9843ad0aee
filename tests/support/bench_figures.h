// The figures of a benchmark in a form tests/bench/report reads: one line "figure NAME VALUE" each,
// printed beside the benchmark's own text.
#pragma once

void printFigure(const char* name, double value);
