// The numbered screen buffers: off-screen copies of the text page through which all drawing goes.
#pragma once
#include <cstdint>

constexpr int16_t SCREEN_BUFFER_BYTES = 4010;
constexpr int16_t SCREEN_BUFFER_SLOTS = 121;  // numbers 0 to 120

void saveScreen(int16_t n);                 // new buffer n := the visible page; hides the cursor
void restoreScreen(int16_t n);              // visible page := buffer n, which is released; hides the cursor
void discardScreen(int16_t n);              // release buffer n without showing it
void copyScreen(int16_t dst, int16_t src);  // buffer dst := buffer src, both stay owned
void releaseAllScreens();                   // release every buffer (shutdown)
bool requireBuffer(int16_t n);  // guard of every primitive: slot n holds a buffer (reports if not)
bool checkFits(int16_t n,
               int32_t endOffset);  // guard: a write ending at endOffset stays inside (reports if not)
uint8_t* bufferBytes(int16_t n);    // the 4,010 bytes of buffer n, or null when the slot is empty
bool bufferOwned(int16_t n);        // slot n holds a buffer (no report)
