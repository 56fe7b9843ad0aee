// The page table of the help file: its pages in order, each with the title its page starts with.
// The help file's builder checks the source against it; the help index names the same pages.
#pragma once
#include <cstdint>

#include "screen/help_topics.h"

constexpr int16_t HELP_PAGE_COUNT = HELP_HELP_PATH + 1;  // pages 0..51

extern const char* const helpPageTitles[HELP_PAGE_COUNT];  // page number -> title
