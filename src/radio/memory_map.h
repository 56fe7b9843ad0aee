// The two service commands of the Program menu: the memory map, a hexadecimal view of the image in
// which single bytes can be overwritten (the PC's copy only), and Clear EEPROM, which tells the
// radio to erase its memory (the images stay as they are).
#pragma once
#include <cstdint>

struct RadioLink;

// How drawMemoryMapRows brings the rows up to date.
enum MapRedraw : int16_t {
  MAP_NONE = 0,        // no row changes
  MAP_NEW_TOP = 1,     // one new row at the top (screen row 6), the rest scrolled down
  MAP_NEW_BOTTOM = 2,  // one new row at the bottom (screen row 21), the rest scrolled up
  MAP_ALL = 3,         // all sixteen rows
};

constexpr int16_t MAP_TOP_ROW = 6;       // screen row of the highest row shown (top + 240)
constexpr int16_t MAP_BOTTOM_ROW = 21;   // screen row of the row at top
constexpr int16_t MAP_BYTE_COLUMN = 18;  // column of a row's first byte; byte k at 18 + 3k
constexpr int16_t MAP_LAST_TOP = 768;    // highest offset of the bottom row

void memoryMapCommand();                  // the memory map; lastKey is the key that ended it
void drawMemoryMapFrame(int16_t buffer);  // frame, headings, shadow and key hints (open buffer)
void drawMemoryMapRows(int16_t buffer, int16_t top, int16_t cursor,
                       int16_t mode);  // rows and marks (open buffer)
void editMemoryByte(int16_t buffer, int16_t top,
                    int16_t cursor);  // edit the byte at cursor until a key ends it
// Warn, then erase the radio's memory over the menu commands' link, with Retry on failure.
void clearEepromCommand(RadioLink& link);
