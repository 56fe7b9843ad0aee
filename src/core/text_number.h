// Reading typed texts as numbers: the leading number of a text, as the C library's atof and atoi
// read it (leading blanks, a sign, digits, a decimal point and an exponent), and 0 for a text that
// does not begin with a number. Hexadecimal, "inf" and "nan" forms are not numbers here. Beside
// them, the two text helpers the file formats read their cells and values with.
#pragma once
#include <cstdint>
#include <string>

double readTextNumber(const char* text);  // the leading decimal number of a text, 0 when none
int32_t readTextInteger(
    const char* text);  // the leading integer of a text, 0 when none, saturated to 32 bits
// A plain decimal number as a file writes one: digits with at most one point, at least one digit,
// no sign, blank or exponent, and at most PLAIN_DECIMAL_MAX characters.
constexpr int PLAIN_DECIMAL_MAX = 20;
bool isPlainDecimal(const char* text);

std::string trimmedText(const std::string& text);  // without its blanks and tabs at either end
bool sameTextIgnoringCase(const std::string& a, const std::string& b);  // equal but for the case of letters
