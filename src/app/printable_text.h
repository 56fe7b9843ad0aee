// A name or a reason from outside (a port, a path, a host's error) made safe to print in a line of
// text: a control character cannot forge a column or move the terminal's cursor, and a byte that
// is not UTF-8 cannot spoil the line. And bytes printed as hex.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text with a backslash doubled, a tab, newline or carriage return as \t, \n or \r, every other
// control character (C0, DEL, the C1 controls) and every byte that is not part of a UTF-8
// character as \xHH; the rest as it is.
std::string printableText(std::string_view text);
// The bytes as hex, two digits each (upper case, or lower), separator between each two.
std::string hexText(const uint8_t* bytes, size_t count, const char* separator = "", bool lowerCase = false);
