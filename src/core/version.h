// The program's version and release date, in one place: the title screen and the About box show
// them, the data-file header stores the version's digits and --version prints both.
#pragma once

inline constexpr char versionText[] = "3.20";         // a digit, the dot, two digits
inline constexpr char releaseText[] = "OCT/15/2002";  // the release date
