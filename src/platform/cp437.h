// Code page 437, the PC's character set, and its way to and from Unicode for the terminal.
#pragma once
#include <cstdint>
#include <string>

// The Unicode character that shows each code page 437 byte on a terminal: NUL as a blank, the
// control range 0x01-0x1F and 0x7F as the PC's graphic characters, the line-drawing set as box
// drawing characters.
extern const uint16_t cp437ToUnicode[256];

int unicodeToCp437(uint32_t codePoint);                 // the code page 437 byte for a character; -1 none
void appendUtf8(std::string& out, uint32_t codePoint);  // append one character as UTF-8 (U+FFFD if invalid)
