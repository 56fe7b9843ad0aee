// Host files on the test drives: the data directory of A:, a file written byte for byte, and the
// names a directory holds.
#pragma once
#include <string>
#include <vector>

std::string dataDir();                                               // host directory of A:\ZEP71R\DATA
void writeBytes(const std::string& path, const std::string& bytes);  // the file holds exactly bytes
std::vector<std::string> directoryNames(const std::string& dir);     // the names in dir, sorted
