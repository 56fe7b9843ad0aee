// The drive letters of the PC and the host directories that stand for them: A: is the user's
// data directory, C: the home directory, others as the command line maps them.
#pragma once
#include <string>

void setDriveDirectory(char letter, const std::string& hostDir);  // map a letter; an empty dir unmaps it
std::string driveHostDirectory(char letter);                      // the letter's host directory, "" if none
bool isDriveMapped(char letter);                                  // true when the letter has a directory
int driveNumber(char letter);            // 0 for A: (either case) to 25 for Z:; -1 for anything else
std::string defaultUserDataDirectory();  // $XDG_DATA_HOME/zep71r, else $HOME/.local/share/zep71r
std::string homeDirectory();             // $HOME, else the user's home from the password file
