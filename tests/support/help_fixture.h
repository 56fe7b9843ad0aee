// A help file for the tests: the page table's titles (print_help/help_pages.h), and pages of
// numbered lines.
#pragma once
#include <string>
#include <vector>

#include "print_help/help_pages.h"

// A help file of pages 0..51 with the page table's titles; page p has lines[p] lines (5 where
// lines is shorter), "Page P line K" for K = 1.., so a line shows where it comes from.
std::string sampleHelpFile(const std::vector<int>& lines);
// The sample help file as A:\ZEP71R\ZEP71R.HLP of the test drives (the default help path).
void installSampleHelpFile(const std::vector<int>& lines);
