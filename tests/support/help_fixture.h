// A help file for the tests: the page table's titles, and pages of numbered lines.
#pragma once
#include <string>
#include <vector>

extern const std::vector<std::string> HELP_PAGE_TITLES;  // page number -> title, pages 0..51

// A help file of pages 0..51 with the page table's titles; page p has lines[p] lines (5 where
// lines is shorter), "Page P line K" for K = 1.., so a line shows where it comes from.
std::string sampleHelpFile(const std::vector<int>& lines);
// The sample help file as A:\ZEP71R\ZEP71R.HLP of the test drives (the default help path).
void installSampleHelpFile(const std::vector<int>& lines);
