// The Test Frequency window of the Edit menu: the receive and transmit frequencies of the sixteen
// test frequencies (records 16..31), typed or cleared cell by cell.
#pragma once
#include <cstdint>

extern int16_t testFreqColumn;  // cell under the cursor: 0 RX, 1 TX (kept for the whole run)
extern int16_t testFreqRow;     // test frequency under the cursor: 0..15 (kept for the whole run)

void drawTestFrequencyDialog(int16_t buffer);  // the whole window from editImage, then shown
void testFrequencyDialog();  // the window; ends with Esc (menus close) or Alt (Edit menu stays)
