// The window's font: the 256 characters of code page 437 as 8x16 bitmaps, the shape of the VGA
// text mode's own font, drawn by the window backend.
#pragma once
#include <cstdint>

constexpr int WINDOW_GLYPH_WIDTH = 8;
constexpr int WINDOW_GLYPH_HEIGHT = 16;

// One byte per scan line from the top; bit 7 is the leftmost pixel.
extern const uint8_t windowFontGlyphs[256][WINDOW_GLYPH_HEIGHT];
