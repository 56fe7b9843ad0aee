// The channel table for scenario tests: the main screen of a new data set with a chosen model,
// the cursor on channel 1, and channels put straight into the edit image.
#pragma once
#include <cstdint>
#include <string>

constexpr int16_t MODEL_RV4410 = 0;   // 2 channels
constexpr int16_t MODEL_RV4470 = 1;   // 16 channels
constexpr int16_t MODEL_RV4410A = 2;  // 4 channels

// The program is started once per test process; later calls (a table of cases) start the next
// case from a new data set on the same console. Beeps keep counting across cases.
void startTableWithModel(int16_t model);
// A used channel on record r: Rx = Tx = rx, Bsy and Shft "No ", codes off, the kept byte 15 =
// 0xA0 + r, decode reference r + 1 and encode reference r + 21.
void putTestChannel(int16_t r, const char* rx);
std::string storedFrequency(int16_t r, int16_t side);  // formatFrequency of editImage
int tableRowOf(int16_t record);                        // screen row of a record: 7 + record
