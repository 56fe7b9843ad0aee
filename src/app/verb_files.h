// The files of the command-line verbs, by host path: a data file read whole and checked, a text
// file read whole ("-" is standard input), and either written through a temporary file renamed
// over the old one ("-" or "" is standard output). Each failure is said on stderr as
// "zep71r VERB: PATH: reason" and gives VERB_EXIT_FILE; success gives VERB_EXIT_DONE.
#pragma once
#include <cstddef>
#include <string>

#include "core/radio_image.h"

int verbReadDataFile(const char* verb, const std::string& path, RadioImage* image);
int verbWriteDataFile(const char* verb, const std::string& path, const RadioImage& image);
int verbReadTextFile(const char* verb, const std::string& path, size_t maxSize, std::string* text);
int verbWriteTextFile(const char* verb, const std::string& path, const std::string& text);
