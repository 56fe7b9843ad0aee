// The Tuning Mode menu: each adjustment entered with its keys, its value stepped and sent, and left
// with the key reset; the menu's print line.
#include "radio/tuning.h"

#include <cstdio>
#include <cstring>

#include "core/radio_image.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/test_mode.h"
#include "radio/transfer.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/help_topics.h"
#include "screen/hot_keys.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

// These codes have other uses too: 0x11 is also the transmit key of setTransmit, 0x16 is
// TEST_ENTRY_KEY, and 0x17 is part of KEY_RESET_SEQUENCE.
static constexpr uint8_t KEY_FREQUENCY = 0x17;
static constexpr uint8_t KEY_RF_POWER = 0x11;
static constexpr uint8_t KEY_BATTERY = 0x16;
static constexpr uint8_t KEY_SQUELCH = 0x12;
static constexpr uint8_t KEY_SG = 0x14;
static constexpr uint8_t KEY_DSG = 0x15;

// Columns of the defaults: the fourth character of the model code.
enum TuningBand : uint8_t { TUNING_VHF = 0, TUNING_UHF = 1, TUNING_OTHER = 2, TUNING_BAND_COUNT = 3 };

// One tuning item: how it is chosen and sent; its title, byte and display are tuningValues[item].
struct TuningItemRow {
  const char* menuText;                 // the item's menu line
  uint8_t key;                          // the radio key that selects it
  uint8_t keyPresses;                   // how often the key is pressed and released (2: open squelch)
  uint8_t narrowFirst;                  // 1: the narrow select comes before the key
  uint8_t letter;                       // the letter of its value frame
  uint8_t transmits;                    // 1: the radio transmits while it is adjusted
  uint8_t defaults[TUNING_BAND_COUNT];  // the byte stored when it is not set (0xFF)
};

static const TuningItemRow TUNING_ITEMS[TUNING_ITEM_COUNT] = {
    {"Frequency Tune", KEY_FREQUENCY, 1, 0, 'f', 1, {145, 145, 145}},
    {"RF Power", KEY_RF_POWER, 1, 0, 'P', 1, {50, 80, 65}},
    {"Battery", KEY_BATTERY, 1, 0, 'B', 1, {90, 90, 90}},
    {"Squelch (Tight)", KEY_SQUELCH, 1, 0, 'M', 0, {5, 5, 5}},
    {"Squelch (Open)", KEY_SQUELCH, 2, 0, 'm', 0, {35, 35, 35}},
    {"SG  Deviation (Wide)", KEY_SG, 1, 0, 'Q', 1, {100, 150, 125}},
    {"DSG Deviation (Wide)", KEY_DSG, 1, 0, 'D', 1, {70, 150, 110}},
    {"SG  Deviation (Narrow)", KEY_SG, 1, 1, 'Q', 1, {60, 100, 80}},
    {"DSG Deviation (Narrow)", KEY_DSG, 1, 1, 'D', 1, {70, 150, 110}},
};

// Both keys are held down together before either is released, so the order of the four frames
// matters.
const uint8_t KEY_RESET_SEQUENCE[KEY_RESET_FRAMES][2] = {
    {0x13, RADIO_KEY_PRESS}, {0x17, RADIO_KEY_PRESS}, {0x13, RADIO_KEY_RELEASE}, {0x17, RADIO_KEY_RELEASE}};

static TestModeState& st = testModeState;

static constexpr int16_t MODEL_CODE_FOURTH = MODEL_CODE_OFFSET + 3;  // '1' VHF, '2' UHF

// The menu and the Caution box.
static constexpr int16_t MENU_COLUMN = 11;
static constexpr int16_t MENU_TOP = 9;
static constexpr int16_t MENU_WIDTH = 27;
static constexpr int16_t MENU_HEIGHT = 14;
static constexpr int16_t MENU_FIRST_LINE = 12;
// The bar covers the menu text without its two leading blanks: MENU_COLUMN + 1 + 2 = 14, and the
// longest texts have 22 characters.
static constexpr int16_t BAR_COLUMN = 14;
static constexpr int16_t BAR_CELLS = 22;
static constexpr int16_t CAUTION_COLUMN = 40;
static constexpr int16_t CAUTION_WIDTH = 35;
static constexpr int16_t CAUTION_HEIGHT = 6;

// The level box.
static constexpr int16_t LEVEL_COLUMN = 23;
static constexpr int16_t LEVEL_TOP = 10;
static constexpr int16_t LEVEL_WIDTH = 35;
static constexpr int16_t LEVEL_HEIGHT = 10;
static constexpr int16_t LEVEL_BAR_COLUMN = 25;  // the bar of v / 8 full blocks, row 14
static constexpr int16_t LEVEL_BAR_ROW = 14;
static constexpr int16_t FINE_BAR_COLUMN = 37;  // the bar of v mod 8 full blocks, row 16
static constexpr int16_t FINE_BAR_ROW = 16;
static constexpr int16_t DATA_COLUMN = 35;
static constexpr int16_t DATA_ROW = 18;
static constexpr int16_t RX_TX_COLUMN = 21;  // "RX" and "TX" of the test box behind
static constexpr int16_t RX_ROW = 7;

// Gives the raw byte, not the figure shown: an inverted item has to be converted by the caller.
// Writing through the pointer changes editImage at once.
uint8_t* tuningValuePtr(int16_t item) {
  return editImage.bytes + tuningValues[item].offset;
}

// Picks the default by the fourth character of the model code; anything but '1' or '2' takes the
// TUNING_OTHER column. The default is stored as a raw byte, without regard to inversion.
void defaultTuningValue(int16_t item) {
  const uint8_t fourth = editImage.bytes[MODEL_CODE_FOURTH];
  const int16_t band = fourth == '1' ? TUNING_VHF : fourth == '2' ? TUNING_UHF : TUNING_OTHER;
  *tuningValuePtr(item) = TUNING_ITEMS[item].defaults[band];
}

// Moves the shown value by one and stops at the ends instead of wrapping. For an inverted item
// with byte 100, shown as 155, Right gives lower = true, so the byte becomes 99 and the figure
// 156.
void stepTuningValue(int16_t item, int16_t down) {
  if (item < 0 || item >= TUNING_ITEM_COUNT) return;
  uint8_t& byte = *tuningValuePtr(item);
  // The inverted items are shown as 255 - byte: their byte moves against the arrow.
  const bool lower = tuningValues[item].inverted ? !down : down != 0;
  if (lower && byte > 0)
    --byte;
  else if (!lower && byte < 255)
    ++byte;
}

// --- frames ---

int16_t resetRadioKeys(RadioLink& link) {
  for (const auto& key : KEY_RESET_SEQUENCE)
    if (sendKeyAction(link, key[0], key[1], RADIO_KEY_FORM_RESET) != 0) return 1;
  // The radio is out of any adjustment, and transmits no more.
  if (st.radioKeying == KEYING_ADJUSTMENT) noteRadioKeying(KEYING_NONE);
  return 0;
}

// A radio may hear what it does not answer: every frame goes out, so no key of the chord stays
// held, each in the item key's form (the reset's bytes with the normal reply time-out).
void sendWholeKeyReset(RadioLink& link) {
  for (const auto& key : KEY_RESET_SEQUENCE) sendKeyAction(link, key[0], key[1], RADIO_KEY_FORM_ITEM);
  if (st.radioKeying == KEYING_ADJUSTMENT) noteRadioKeying(KEYING_NONE);
}

int16_t pressItemKey(RadioLink& link, int16_t item) {
  if (item < 0 || item >= TUNING_ITEM_COUNT) return 1;
  const TuningItemRow& row = TUNING_ITEMS[item];
  for (int16_t i = 0; i < row.keyPresses; ++i) {
    if (sendKeyAction(link, row.key, RADIO_KEY_PRESS, RADIO_KEY_FORM_ITEM) != 0) return 1;
    if (sendKeyAction(link, row.key, RADIO_KEY_RELEASE, RADIO_KEY_FORM_ITEM) != 0) return 1;
  }
  return 0;
}

int16_t selectTuningItem(RadioLink& link, int16_t item) {
  if (item >= 0 && item < TUNING_ITEM_COUNT && TUNING_ITEMS[item].narrowFirst && sendNarrowSelect(link) != 0)
    return 1;
  return pressItemKey(link, item);
}

int16_t sendTuningValue(RadioLink& link, int16_t item) {
  return sendTuningValue(link, TUNING_ITEMS[item].letter, *tuningValuePtr(item));
}

// --- dialogs ---

int16_t linkErrorRetry(const RadioLink& link) {
  beep(2);
  saveScreen(TEST_ERROR_BACK_BUFFER);
  const int16_t answer = askConnectionRetry(link, TEST_RETRY_BUFFER, roleAttr[GENERAL_MESSAGE]);
  restoreScreen(TEST_ERROR_BACK_BUFFER);
  if (answer == 1) return 0;
  st.testAborted = 1;
  return 1;
}

int16_t sendTuningValueWithRetry(RadioLink& link, int16_t item, uint8_t previous) {
  while (sendTuningValue(link, item) != 0) {
    // The radio keeps the value it last acknowledged; so does the data.
    *tuningValuePtr(item) = previous;
    storeEditImage();
    if (linkErrorRetry(link) != 0) {
      discardScreen(ADJUST_BACK_BUFFER);
      return 1;
    }
  }
  return 0;
}

int16_t leaveTuningItem(RadioLink& link) {
  while (resetRadioKeys(link) != 0) {
    if (linkErrorRetry(link) != 0) {
      discardScreen(ADJUST_BACK_BUFFER);
      return 1;
    }
  }
  restoreScreen(ADJUST_BACK_BUFFER);
  return 0;
}

// --- the level box ---

void drawAdjustBox(int16_t buffer, int16_t item) {
  const uint8_t a = roleAttr[WINDOWS];
  saveScreen(buffer);
  drawBox(buffer, LEVEL_COLUMN, LEVEL_TOP, LEVEL_WIDTH, LEVEL_TOP + LEVEL_HEIGHT - 1, a);
  putCentredInBox(buffer, LEVEL_COLUMN, LEVEL_WIDTH, LEVEL_TOP + 1, a, tuningValues[item].title);
  putFrameLineAttr(buffer, LEVEL_COLUMN, LEVEL_TOP + 2, a, LEVEL_WIDTH, FRAME_DIVIDER);
  putTextAttr(buffer, LEVEL_COLUMN, LEVEL_TOP + 3, a, "\xBA 0                            255\xBA");
  putTextAttr(buffer, LEVEL_COLUMN, LEVEL_BAR_ROW, a,
              "\xBA \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
              "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0 \xBA");
  putTextAttr(buffer, LEVEL_COLUMN, FINE_BAR_ROW, a,
              "\xBA             \xB0\xB0\xB0\xB0\xB0\xB0\xB0             \xBA");
  drawShadow(buffer, LEVEL_COLUMN, LEVEL_TOP, LEVEL_WIDTH, LEVEL_HEIGHT);
  showKeyHints(buffer, "->:Up  <-:Down  Enter:Input  F5:Print  Alt:Abort  Esc:Main", "");
  restoreScreen(buffer);
}

// The value's bars and figure, straight to the screen; the test box's RX or TX marked behind.
static void showLevel(int16_t item) {
  // Splits the value into eighths: 145 gives 18 full blocks in the upper bar and 1 in the lower,
  // as 18 * 8 + 1 = 145. The largest value, 255, gives 31 and 7, the lengths of the shaded tracks.
  // Only full blocks are written, so drawAdjustBox must have redrawn the tracks first, or a
  // shrinking bar would leave old blocks behind.
  const int16_t v = shownTuningValue(editImage, item);
  char cells[40];
  std::memset(cells, 0xDB, sizeof cells);
  cells[v / 8] = '\0';
  putTextDirect(LEVEL_BAR_COLUMN, LEVEL_BAR_ROW, cells);
  std::memset(cells, 0xDB, sizeof cells);
  cells[v % 8] = '\0';
  putTextDirect(FINE_BAR_COLUMN, FINE_BAR_ROW, cells);
  putTextDirect(DATA_COLUMN, DATA_ROW, "Data : ");
  char figure[8];
  std::snprintf(figure, sizeof figure, "%3d", v);
  putTextDirect(DATA_COLUMN + 7, DATA_ROW, figure);

  saveScreen(ADJUST_BOX_BUFFER);
  // transmitOn is used as a row offset: 0 highlights RX on row 7 and 1 highlights TX on row 8,
  // while the other row gets the plain window colour.
  setAttrRun(ADJUST_BOX_BUFFER, RX_TX_COLUMN, static_cast<int16_t>(RX_ROW + st.transmitOn),
             roleAttr[BORDER_INFO], 2);
  setAttrRun(ADJUST_BOX_BUFFER, RX_TX_COLUMN, static_cast<int16_t>(RX_ROW + 1 - st.transmitOn),
             roleAttr[WINDOWS], 2);
  restoreScreen(ADJUST_BOX_BUFFER);
}

// Esc or Alt in the level box: the value found on entry back, then the key reset.
static void abandonAdjustment(RadioLink& link, int16_t item, uint8_t entryValue, int16_t key) {
  const uint8_t previous = *tuningValuePtr(item);
  *tuningValuePtr(item) = entryValue;
  if (sendTuningValueWithRetry(link, item, previous) != 0) return;
  if (leaveTuningItem(link) == 0) {
    st.testAborted = 0;
    lastKey = key;
  }
}

// A stop signal ended the adjustment: its key reset went out before the program stopped, so the
// radio transmits no more. Back to the Tuning Mode menu without a frame more, the value the radio
// last acknowledged kept as Enter keeps it; boxShown: the level box is taken away. True when so.
static bool adjustmentEndedByStop(bool boxShown) {
  if (!st.adjustmentEndedByStop) return false;
  storeEditImage();
  if (boxShown) restoreScreen(ADJUST_BACK_BUFFER);
  st.testAborted = 0;
  lastKey = KEY_NONE;
  return true;
}

void adjustTuningItem(RadioLink& link, int16_t item) {
  st.testAborted = 1;  // cleared again only by a regular exit
  st.adjustmentEndedByStop = 0;
  st.transmitOn = TUNING_ITEMS[item].transmits;
  while (resetRadioKeys(link) != 0)
    if (linkErrorRetry(link) != 0) return;
  // From the item's key on, the radio may transmit until the next key reset.
  if (TUNING_ITEMS[item].transmits) noteRadioKeying(KEYING_ADJUSTMENT);
  while (selectTuningItem(link, item) != 0)
    if (linkErrorRetry(link) != 0 || adjustmentEndedByStop(false)) return;
  if (*tuningValuePtr(item) == 0xFF) defaultTuningValue(item);
  while (sendTuningValue(link, item) != 0)
    if (linkErrorRetry(link) != 0 || adjustmentEndedByStop(false)) return;
  const uint8_t entryValue = *tuningValuePtr(item);
  saveScreen(ADJUST_BACK_BUFFER);
  for (;;) {
    if (adjustmentEndedByStop(true)) return;
    drawAdjustBox(ADJUST_BOX_BUFFER, item);
    showLevel(item);
    getKey();
    if (adjustmentEndedByStop(true)) return;
    switch (lastKey) {
      case KEY_RIGHT:
      case KEY_LEFT: {
        const uint8_t previous = *tuningValuePtr(item);
        stepTuningValue(item, lastKey == KEY_LEFT ? 1 : 0);
        if (sendTuningValueWithRetry(link, item, previous) != 0) return;
        break;
      }
      case KEY_ENTER:
        storeEditImage();
        if (leaveTuningItem(link) == 0) st.testAborted = 0;
        return;
      case KEY_ESC:
      case KEY_ALT:
        abandonAdjustment(link, item, entryValue, lastKey);
        return;
      default:
        break;  // F5 has printed through the hot key; other keys do nothing
    }
  }
}

// --- the menu ---

void drawTuningMenu(int16_t buffer, int16_t item) {
  const uint8_t a = roleAttr[WINDOWS];
  saveScreen(buffer);
  drawBox(buffer, MENU_COLUMN, MENU_TOP, MENU_WIDTH, MENU_TOP + MENU_HEIGHT - 1, a);
  putTextAttr(buffer, MENU_COLUMN + 1, MENU_TOP + 1, a, "       Tuning Mode       ");
  putFrameLineAttr(buffer, MENU_COLUMN, MENU_TOP + 2, a, MENU_WIDTH, FRAME_DIVIDER);
  char line[MENU_WIDTH + 1];
  for (int16_t i = 0; i < TUNING_MENU_LINES; ++i) {
    // Two blanks and a field of 23 fill the 25 columns between the frame sides.
    std::snprintf(line, sizeof line, "  %-23s",
                  i < TUNING_ITEM_COUNT ? TUNING_ITEMS[i].menuText : "Print Tuning Data(=F5)");
    putTextAttr(buffer, MENU_COLUMN + 1, static_cast<int16_t>(MENU_FIRST_LINE + i), a, line);
  }
  drawShadow(buffer, MENU_COLUMN, MENU_TOP, MENU_WIDTH, MENU_HEIGHT);

  const uint8_t c = roleAttr[GENERAL_MESSAGE];
  drawBox(buffer, CAUTION_COLUMN, MENU_TOP, CAUTION_WIDTH, MENU_TOP + CAUTION_HEIGHT - 1, c);
  putTextAttr(buffer, CAUTION_COLUMN + 1, MENU_TOP + 1, c, "            Caution !!           ");
  putTextAttr(buffer, CAUTION_COLUMN + 1, MENU_TOP + 2, c, "  The radio begin to transmit    ");
  putTextAttr(buffer, CAUTION_COLUMN + 1, MENU_TOP + 3, c, "  when it enter to the transmit  ");
  putTextAttr(buffer, CAUTION_COLUMN + 1, MENU_TOP + 4, c, "  items.                         ");
  drawShadow(buffer, CAUTION_COLUMN, MENU_TOP, CAUTION_WIDTH, CAUTION_HEIGHT);

  showKeyHints(buffer, "\x18,\x19:Move  Enter:Select  Alt:Abort  Esc:Main", "");
  // The highlight comes after the menu lines, because drawing their text sets the attributes
  // again.
  setAttrRun(buffer, BAR_COLUMN, static_cast<int16_t>(MENU_FIRST_LINE + item), roleAttr[FEATURE_HIGHLIGHT],
             BAR_CELLS);
  restoreScreen(buffer);
}

// Calls printData without a null check; printTuningFromMenu makes that check first.
static void printTuningData() {
  hotKeyActions.printData(PRINT_BUFFER, PRINT_KIND_TUNING_DATA);
}

// Line 9: the tuning data through the print entry point, run as the File menu's Print is, so that
// F3, F4 and F5 are ordinary keys while it runs.
static void printTuningFromMenu() {
  if (hotKeyActions.printData != nullptr) runAsHotKey(HOT_KEY_PRINT, printTuningData);
}

// The test channel again, until it is acknowledged; false when the question was answered Cancel.
static bool selectTestChannelAgain(RadioLink& link) {
  while (sendChannelSelect(link, st.testChannel) != 0) {
    beep(2);
    saveScreen(TEST_ERROR_BACK_BUFFER);
    if (askConnectionRetry(link, TEST_RETRY_BUFFER, roleAttr[GENERAL_MESSAGE]) != 1) {
      discardScreen(TEST_ERROR_BACK_BUFFER);
      restoreScreen(TUNING_BACK_BUFFER);
      st.testAborted = 1;
      return false;
    }
    restoreScreen(TEST_ERROR_BACK_BUFFER);
  }
  return true;
}

void tuningMenu(RadioLink& link) {
  saveScreen(TUNING_BACK_BUFFER);
  st.testAborted = 0;
  int16_t item = 0;
  for (;;) {
    helpTopic = static_cast<HelpTopic>(HELP_TUNE_FREQUENCY + item);
    drawTuningMenu(TUNING_MENU_BUFFER, item);
    getKey();
    switch (lastKey) {
      case KEY_DOWN:
        item = static_cast<int16_t>((item + 1) % TUNING_MENU_LINES);
        break;
      case KEY_UP:
        item = static_cast<int16_t>((item + TUNING_MENU_LINES - 1) % TUNING_MENU_LINES);
        break;
      case KEY_ENTER:
        if (item == TUNING_PRINT_LINE) {
          printTuningFromMenu();
          if (lastKey == KEY_ESC) {
            discardScreen(TUNING_BACK_BUFFER);
            return;
          }
          break;
        }
        if (!selectTestChannelAgain(link)) return;
        {
          const int16_t transmitOn = st.transmitOn;
          adjustTuningItem(link, item);
          if (st.testAborted) {
            discardScreen(TUNING_BACK_BUFFER);
            return;
          }
          st.transmitOn = transmitOn;
        }
        if (st.adjustmentEndedByStop) {
          // Left by a stop signal: the menu again, and nothing sent.
          st.adjustmentEndedByStop = 0;
          break;
        }
        {
          // How the item was left decides, not the key of a question in between.
          const int16_t leftWith = lastKey;
          if (!selectTestChannelAgain(link)) return;
          lastKey = leftWith;
        }
        if (lastKey == KEY_ESC) {
          discardScreen(TUNING_BACK_BUFFER);
          return;
        }
        break;
      case KEY_ESC:
        discardScreen(TUNING_BACK_BUFFER);
        return;
      case KEY_ALT:
        restoreScreen(TUNING_BACK_BUFFER);
        return;
      default:
        break;
    }
  }
}
