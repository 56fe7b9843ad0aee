/*
 * Brings the headless program to a known channel table and plants channels without typing them.
 * The first startTableWithModel starts the program; later ones rebuild the main screen in the same
 * process, so the cursor, the reset request and the last key of the case before are cleared by
 * hand. putTestChannel makes no drawing call of its own.
 */
#include "table_fixture.h"

#include "app/program.h"
#include "core/frequency.h"
#include "core/model_table.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "program_fixture.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"

void startTableWithModel(int16_t model) {
  static bool started = false;
  if (!started) {
    startHeadlessProgramWithScreen();
    started = true;
  } else {
    releaseAllScreens();
    setDefaultPaths();
    buildMainScreen();
  }
  channelTable.currentRow = channelTable.windowRow = channelTable.currentColumn = 0;
  tableResetRequested = 0;
  lastKey = KEY_NONE;
  setModel(model);
  saveScreen(0);
  drawChannelScreen(0);
  drawHeaderLine(0);
  drawAllChannelRows(0);
  restoreScreen(0);
}

void putTestChannel(int16_t r, const char* rx) {
  encodeFrequency(r, 0, rx);
  encodeFrequency(r, 1, rx);
  editRecord(r)[REC_CHANNEL_FLAGS] = FLAG_BUSY_LOCKOUT_OFF | FLAG_BEAT_SHIFT_OFF;
  editRecord(r)[15] = static_cast<uint8_t>(0xA0 + r);
  // Record 0 gets references 1 and 21, record 15 gets 16 and 36, so with 16 channels no value
  // stands in both tables.
  editImage.bytes[DECODE_TABLE_REF_OFFSET + r] = static_cast<uint8_t>(r + 1);
  editImage.bytes[ENCODE_TABLE_REF_OFFSET + r] = static_cast<uint8_t>(r + 21);
}

std::string storedFrequency(int16_t r, int16_t side) {
  char text[16];
  formatFrequency(r, side, text);
  return text;
}

int tableRowOf(int16_t record) {
  return 7 + record;
}
