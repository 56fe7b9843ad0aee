// The Test Frequency window: the sixteen test frequencies' Rx and Tx cells, typed or cleared cell by
// cell.
#include "editors/test_frequencies.h"

#include <cstdio>
#include <cstring>

#include "core/frequency.h"
#include "core/radio_image.h"
#include "editors/frequency_cell.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/field_editor.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/text_screen.h"

int16_t testFreqColumn = 0;
int16_t testFreqRow = 0;

static const int16_t TEST_FREQUENCY_COUNT = 16;
static const int16_t FREQUENCY_LENGTH = 9;
static const char* const NO_FREQUENCY = "         ";  // the text of an empty or cleared cell

static int16_t cellColumn(int16_t side) {
  return static_cast<int16_t>(30 + 14 * side);
}

void drawTestFrequencyDialog(int16_t buffer) {
  const uint8_t a = roleAttr[WINDOWS];
  saveScreen(buffer);
  drawBox(buffer, 21, 2, 36, 22, a);
  putTextAttr(buffer, 22, 3, a, "          Test Frequency          ");
  putFrameLineAttr(buffer, 21, 4, a, 36, FRAME_DIVIDER);
  putTextAttr(buffer, 22, 5, a, "         RX [MHz]      TX [MHz]   ");
  for (int16_t i = 1; i <= TEST_FREQUENCY_COUNT; ++i) {
    const int16_t row = static_cast<int16_t>(i + 5);
    const int16_t record = static_cast<int16_t>(TEST_RECORD_BASE - 1 + i);
    char text[40];
    std::snprintf(text, sizeof text, "  %2d : [         ]   [         ]  ", i);
    putTextAttr(buffer, 22, row, a, text);
    formatFrequency(record, 0, text);
    putText(buffer, cellColumn(0), row, text);
    formatFrequency(record, 1, text);
    putText(buffer, cellColumn(1), row, text);
  }
  drawShadow(buffer, 21, 2, 36, 21);
  showKeyHints(buffer, "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", "");
  restoreScreen(buffer);
}

// A message over the window until a key is pressed, then the screen as it was under it.
static void reportOverWindow(bool invalidData) {
  saveScreen(TEST_FREQUENCY_WINDOW_BUFFER);
  if (invalidData)
    errorInvalidData();
  else
    errorFirstInputFrequency(1, static_cast<int16_t>(TEST_RECORD_BASE + testFreqRow));
  waitAnyKey();
  restoreScreen(TEST_FREQUENCY_WINDOW_BUFFER);
}

// Blanks the cell of a side in the row under the cursor on the screen.
static void blankCell(int16_t side) {
  saveScreen(TEST_FREQUENCY_WINDOW_BUFFER);
  putTextAttr(TEST_FREQUENCY_WINDOW_BUFFER, cellColumn(side), static_cast<int16_t>(6 + testFreqRow),
              roleAttr[WINDOWS], NO_FREQUENCY);
  restoreScreen(TEST_FREQUENCY_WINDOW_BUFFER);
}

// From the RX cell to the TX cell; from the TX cell to the RX cell of the next test frequency.
static void advance() {
  if (testFreqColumn == 0) {
    testFreqColumn = 1;
  } else {
    testFreqRow = static_cast<int16_t>((testFreqRow + 1) % TEST_FREQUENCY_COUNT);
    testFreqColumn = 0;
  }
}

// Enter on the RX cell: n is editField's result and text the cell's text.
static void enterReceive(int16_t record, int16_t n, char* text) {
  switch (judgeFrequencyEntry(text, n)) {
    case FREQUENCY_CLEAR:
      // No receive frequency: the whole test frequency is deleted.
      clearTestFrequency(editImage, record);
      advance();
      return;
    case FREQUENCY_INVALID:
      reportOverWindow(true);
      return;
    case FREQUENCY_STORE:
      break;
  }
  storeTestReceiveFrequency(editImage, record, text, narrowMode);
  advance();
}

// Enter on the TX cell: n is editField's result and text the cell's text.
static void enterTransmit(int16_t record, int16_t n, char* text) {
  if (isRecordEmpty(record, 0) != 0) {
    if (n <= 0) {
      advance();
      return;
    }
    blankCell(1);
    reportOverWindow(false);
    testFreqColumn = 0;
    return;
  }
  switch (judgeFrequencyEntry(text, n)) {
    case FREQUENCY_CLEAR:
      clearTestTransmitFrequency(editImage, record);
      advance();
      return;
    case FREQUENCY_INVALID:
      reportOverWindow(true);
      return;
    case FREQUENCY_STORE:
      encodeFrequency(record, 1, text);
      advance();
      return;
  }
}

void testFrequencyDialog() {
  screenMode = MODE_EDIT_MENU;
  saveScreen(TEST_FREQUENCY_ENTRY_BUFFER);
  for (;;) {
    drawTestFrequencyDialog(TEST_FREQUENCY_WINDOW_BUFFER);
    helpTopic = HELP_TEST_FREQUENCY;
    const int16_t side = testFreqColumn;
    const int16_t record = static_cast<int16_t>(TEST_RECORD_BASE + testFreqRow);
    char text[20] = {};
    formatFrequency(record, side, text);
    const int16_t n = editField(cellColumn(side), static_cast<int16_t>(6 + testFreqRow), roleAttr[WINDOWS],
                                FREQUENCY_LENGTH, FIELD_DECIMAL, text);
    switch (lastKey) {
      case KEY_ESC:
      case KEY_ALT:
        restoreScreen(TEST_FREQUENCY_ENTRY_BUFFER);
        return;
      case KEY_UP:
        testFreqRow = static_cast<int16_t>(testFreqRow == 0 ? TEST_FREQUENCY_COUNT - 1 : testFreqRow - 1);
        break;
      case KEY_DOWN:
        testFreqRow = static_cast<int16_t>(testFreqRow == TEST_FREQUENCY_COUNT - 1 ? 0 : testFreqRow + 1);
        break;
      case KEY_LEFT:
      case KEY_RIGHT:
        testFreqColumn = static_cast<int16_t>(1 - testFreqColumn);
        break;
      case KEY_ENTER:
        if (n == -1)
          advance();
        else if (side == 0)
          enterReceive(record, n, text);
        else
          enterTransmit(record, n, text);
        break;
      default:
        break;
    }
  }
}
