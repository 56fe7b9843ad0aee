// The program-wide state every layer shares: the exit flag, the service items, the tick count, the
// critical-error code, the table's reset request and the number texts.
#include "core/program_state.h"

#include <cstdio>

uint8_t exitRequested = 0;
uint8_t memoryMapEnabled = 0;
volatile uint16_t tickCount = 0;
uint8_t criticalError = 0;
uint8_t tableResetRequested = 0;
char numberText[129][4];

void fillNumberTexts() {
  for (int i = 0; i <= 128; ++i) std::snprintf(numberText[i], sizeof numberText[i], "%3d", i);
}
