// The program's version, release date and the maker's notice, in one place: the title screen and
// the About box show them, the data-file header stores the version's digits, and --version (of
// zep71r and of zep71r-radiosim) prints the version and the notice.
#pragma once

inline constexpr char versionText[] = "3.20";         // a digit, the dot, two digits
inline constexpr char releaseText[] = "OCT/15/2002";  // the release date
inline constexpr const char* MAKER_NOTICE[2] = {"Copyright (C) 2002 HALVERN Corp.",  // the maker's
                                                "All rights reserved."};             // two-line notice
