// Key Assignment and Optional Feature: the dialogs that set the monitor key and the optional
// features in editImage.
#include "editors/options.h"

#include <cstring>

#include "core/channel_text.h"
#include "core/radio_image.h"
#include "core/text_number.h"
#include "menu/menus.h"
#include "screen/buffer_numbers.h"
#include "screen/field_editor.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

int16_t optionField = 0;

static const int16_t TOT_STEPS = 11;  // Off and 30 s .. 300 s

static uint8_t& moniKey() {
  return editImage.bytes[MONI_KEY_FUNCTION_OFFSET];
}
static uint8_t& totSetting() {
  return editImage.bytes[TOT_SETTING_OFFSET];
}
static uint8_t& squelchLevel() {
  return editImage.bytes[SQUELCH_LEVEL_OFFSET];
}
static uint8_t& featureFlags() {
  return editImage.bytes[FEATURE_FLAGS_OFFSET];
}

void drawKeyAssignmentDialog(int16_t buffer) {
  const uint8_t a = roleAttr[WINDOWS];
  const uint8_t hi = roleAttr[FEATURE_HIGHLIGHT];
  saveScreen(buffer);
  drawBox(buffer, 15, 7, 36, 11, a);
  putTextAttr(buffer, 16, 8, a, "          Key Assignment          ");
  putFrameLineAttr(buffer, 15, 9, a, 36, FRAME_DIVIDER);
  putTextAttr(buffer, 16, 10, a, "  Moni key  : [                 ] ");
  char text[24];
  formatMoniKey(0, text);
  putText(buffer, 31, 10, text);
  setAttrRun(buffer, 18, 10, hi, 8);
  setAttrRun(buffer, 30, 10, hi, 19);
  drawShadow(buffer, 15, 7, 36, 5);
  showKeyHints(buffer, "Space,F2:Select  Alt:Abort  Esc:Main", "Space,F2:Select");
  restoreScreen(buffer);
}

void keyAssignmentDialog() {
  // The mode of its menu item, so that F1 climbs from the Moni Key page to the Key Assignment index.
  screenMode = MODE_KEY_ASSIGNMENT;
  normaliseMoniKey(editImage);  // the dialog shows and steps a stored 0xFF as the 0 it reads as
  saveScreen(OPTIONS_ENTRY_BUFFER);
  for (;;) {
    helpTopic = HELP_MONI_KEY;
    drawKeyAssignmentDialog(OPTIONS_DIALOG_BUFFER);
    getKey();
    if (lastKey == KEY_F2) {
      moniKey() = static_cast<uint8_t>((moniKey() + 1) % 4);
    } else if (lastKey == KEY_SHIFT_F2) {
      moniKey() = static_cast<uint8_t>((moniKey() + 3) % 4);
    } else if (lastKey == KEY_ESC || lastKey == KEY_ALT) {
      restoreScreen(OPTIONS_ENTRY_BUFFER);
      return;
    }
  }
}

static const char* const FEATURE_ROWS[OPTION_FIELD_COUNT] = {
    "  Time out timer (TOT) : [   ]s     ", "  Squelch level        : [ ]        ",
    "  Beep tone            : [   ]      ", "  bAttery save         : [       ]  ",
    "  Wide/Narrow          : [      ]   ",
};
// Hot letters of the fields and their columns.
static const uint8_t HOT_LETTERS[OPTION_FIELD_COUNT] = {'T', 'S', 'B', 'A', 'W'};
static const int16_t HOT_COLUMNS[OPTION_FIELD_COUNT] = {18, 18, 18, 19, 18};
// Cells of the bracketed values of the beep tone, battery save and Wide/Narrow fields.
static const int16_t BRACKET_CELLS[OPTION_FIELD_COUNT] = {0, 0, 5, 9, 8};
static const int16_t TOT_CELLS = 3;      // the time-out timer's field
static const int16_t SQUELCH_CELLS = 1;  // the squelch level's field

// The value text of a field as its cells show it: a stored value too long for the field (a
// squelch level beyond 0..9 from a radio or a file) is shown as dashes; the byte stays as it is.
static void formatShownOptionField(int16_t field, char* out) {
  formatOptionField(field, out);
  const int16_t cells = field == 0 ? TOT_CELLS : field == 1 ? SQUELCH_CELLS : 0;
  if (cells > 0 && std::strlen(out) > static_cast<size_t>(cells)) {
    std::memset(out, '-', static_cast<size_t>(cells));
    out[cells] = '\0';
  }
}

void drawOptionalFeatureDialog(int16_t buffer, int16_t field) {
  const uint8_t a = roleAttr[WINDOWS];
  const uint8_t hi = roleAttr[FEATURE_HIGHLIGHT];
  saveScreen(buffer);
  drawBox(buffer, 15, 7, 38, 15, a);
  putTextAttr(buffer, 16, 8, a, "          Optional Feature          ");
  putFrameLineAttr(buffer, 15, 9, a, 38, FRAME_DIVIDER);
  for (int16_t i = 0; i < OPTION_FIELD_COUNT; ++i) {
    const int16_t row = static_cast<int16_t>(10 + i);
    putTextAttr(buffer, 16, row, a, FEATURE_ROWS[i]);
    putHotLetter(buffer, HOT_COLUMNS[i], row, a, HOT_LETTERS[i]);
    char text[16];
    formatShownOptionField(i, text);
    putText(buffer, 42, row, text);
  }
  // No seconds unit after "Off".
  if (totSetting() == 0) putText(buffer, 46, 10, " ");
  const int16_t row = static_cast<int16_t>(10 + field);
  setAttrRun(buffer, 18, row, hi, 20);
  if (field >= 2) setAttrRun(buffer, 41, row, hi, BRACKET_CELLS[field]);
  drawShadow(buffer, 15, 7, 38, 9);
  if (field < 2)
    showKeyHints(buffer, "\x18,\x19:Move  Space,F2:Up  Enter:Input  Alt:Abort  Esc:Main", "Space,F2:Down");
  else
    showKeyHints(buffer, "\x18,\x19:Move  Space,F2:Select  Alt:Abort  Esc:Main", "Space,F2:Select");
  restoreScreen(buffer);
}

void storeOptionField(int16_t field, const char* text) {
  const int32_t v = readTextInteger(text);
  if (field == 0) {
    if (storeTotSeconds(editImage, v)) beep(1);
  } else if (field == 1) {
    if (lastKey == KEY_F2) {
      squelchLevel() = static_cast<uint8_t>(v > 8 ? 0 : v + 1);
    } else if (lastKey == KEY_SHIFT_F2) {
      // Down from 0 wraps to 9; so does a level outside 0..9 (data from a radio or a file).
      squelchLevel() = static_cast<uint8_t>(v <= 0 || v > 9 ? 9 : v - 1);
    } else {
      squelchLevel() = static_cast<uint8_t>(v);
    }
  }
}

// Writes the new Wide/Narrow text into the main screen picture behind the menus and shows it
// with the Edit menu repainted over it.
static void showNarrowModeBehindMenu() {
  putTextAttr(MAIN_SCREEN_BUFFER, 38, 2, roleAttr[DISPLAY_BACK], narrowMode == 1 ? "Narrow" : "Wide  ");
  restoreScreen(MAIN_SCREEN_BUFFER);
  saveScreen(MAIN_SCREEN_BUFFER);
  drawEditMenu(EDIT_MENU_REPAINT_BUFFER, 1);
}

// Space/F2 (lastKey F2) or Shift+Space/Shift+F2 (lastKey Shift+F2) on a field; text is the
// squelch field's text, band the low nibble of the band byte.
static void changeOptionField(int16_t field, const char* text, uint8_t band) {
  const bool up = lastKey == KEY_F2;
  switch (field) {
    case 0:
      totSetting() = static_cast<uint8_t>((totSetting() + (up ? 1 : TOT_STEPS - 1)) % TOT_STEPS);
      break;
    case 1:
      storeOptionField(1, text);
      break;
    case 2:
      featureFlags() ^= FEATURE_BEEP_TONE;
      break;
    case 3:
      featureFlags() ^= FEATURE_BATTERY_SAVE;
      break;
    default:
      // VHF 3 is always Wide and UHF 6 always Narrow.
      if (band == 2) {
        narrowMode = 0;
        beep(1);
      } else if (band == 15) {
        narrowMode = 1;
        beep(1);
      } else {
        setNarrowMode(static_cast<uint8_t>(1 - narrowMode));
        showNarrowModeBehindMenu();
      }
      break;
  }
}

void optionalFeatureDialog() {
  const uint8_t band = editImage.bytes[BAND_BYTE_OFFSET] & 0x0F;
  screenMode = MODE_OPTIONAL_FEATURE;
  normaliseTotSetting(editImage);  // the dialog shows and steps a stored 0xFF as the 0 it reads as
  saveScreen(OPTIONS_ENTRY_BUFFER);
  for (;;) {
    helpTopic = static_cast<int16_t>(HELP_TIME_OUT_TIMER + optionField);
    drawOptionalFeatureDialog(OPTIONS_DIALOG_BUFFER, optionField);
    char value[40] = {};  // the stored value, which Space and Shift+Space step from
    char text[40] = {};   // the field as shown and typed
    int16_t edited = -1;
    if (optionField < 2) {
      formatOptionField(optionField, value);
      formatShownOptionField(optionField, text);
      spaceEndsField = 1;
      edited = editField(42, static_cast<int16_t>(10 + optionField), roleAttr[WINDOWS],
                         optionField == 0 ? TOT_CELLS : SQUELCH_CELLS, FIELD_DECIMAL, text);
      spaceEndsField = 0;
    } else {
      getKey();
    }
    for (int16_t i = 0; i < OPTION_FIELD_COUNT; ++i)
      if (lastChar == HOT_LETTERS[i]) optionField = i;
    switch (lastKey) {
      case KEY_F2:
      case KEY_SHIFT_F2:
        changeOptionField(optionField, value, band);
        break;
      case KEY_ENTER:
        if (edited != -1) storeOptionField(optionField, text);
        optionField = static_cast<int16_t>((optionField + 1) % OPTION_FIELD_COUNT);
        break;
      case KEY_DOWN:
        optionField = static_cast<int16_t>((optionField + 1) % OPTION_FIELD_COUNT);
        break;
      case KEY_UP:
        optionField = static_cast<int16_t>((optionField + OPTION_FIELD_COUNT - 1) % OPTION_FIELD_COUNT);
        break;
      case KEY_ESC:
      case KEY_ALT:
        restoreScreen(OPTIONS_ENTRY_BUFFER);
        return;
      default:
        break;
    }
  }
}
