/*
 * Writes one figure to stdout, six significant digits, flushed at once.
 */
#include "bench_figures.h"

#include <cstdio>

void printFigure(const char* name, double value) {
  std::printf("figure %s %.6g\n", name, value);
  std::fflush(stdout);
}
