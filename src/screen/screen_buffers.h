// The numbered screen buffers: off-screen copies of the text page through which all drawing goes.
#pragma once
#include <cstdint>

constexpr int16_t SCREEN_BUFFER_BYTES = 4010;
constexpr int16_t SCREEN_BUFFER_SLOTS = 121;  // numbers 0 to 120

void saveScreen(int16_t buffer);     // new buffer := the visible page; hides the cursor
void restoreScreen(int16_t buffer);  // visible page := the buffer, which is released; hides the cursor
void discardScreen(int16_t buffer);  // release the buffer without showing it
void copyScreen(int16_t buffer, int16_t source);  // buffer := buffer source, both stay owned
void releaseAllScreens();                         // release every buffer (shutdown)
bool requireBuffer(int16_t buffer);  // guard of every primitive: the slot holds a buffer (reports if not)
bool checkFits(int16_t buffer,
               int32_t endOffset);     // guard: a write ending at endOffset stays inside (reports if not)
uint8_t* bufferBytes(int16_t buffer);  // the 4,010 bytes of the buffer, or null when the slot is empty
bool bufferOwned(int16_t buffer);      // the slot holds a buffer (no report)
