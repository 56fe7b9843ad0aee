// The Setup menu's screens: the communication port, the display mode and colour scheme, the help
// path.
#include "setup/setup_screens.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "menu/menus.h"
#include "platform/equipment.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/field_editor.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/path_box.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

// The background colours 0..7 by name, 9 characters each.
static const char* const COLOR_NAMES[8] = {"Black    ", "Blue     ", "Green    ", "Cyan     ",
                                           "Red      ", "Magenta  ", "Brown    ", "Lightgray"};

static const int16_t DISPLAY_COLOR_ITEM = 1;  // "Display color" in the Setup menu
static const int16_t EDITED_ROLES = 8;        // roles listed in the colour editor

static const char* const MOVE_HINTS = "<-,->,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main";
static const char* const MOVE_SHIFT_HINTS = "Space,F2:Move";

// The colour editor's lines: label, hot letter (as lastChar gives it) and its column.
struct ColorLine {
  const char* label;
  // Compared directly with lastChar, so it is a capital even where the label shows a small letter.
  uint8_t hotLetter;
  // An absolute screen column, not an index into the label. Labels start at column 27, so 35 for
  // "windows menu color" means label[8], the 'm' of "menu".
  int16_t hotColumn;
};

// The order is binding: line i edits colorScheme[i], and its help topic is HELP_DISPLAY_BACK_COLOR
// + i. Moving a line here means moving both of those as well.
static const ColorLine COLOR_LINES[EDITED_ROLES] = {
    {"display back color", 'D', 27},      {"input data color", 'I', 27},
    {"feature highlight color", 'F', 27}, {"screen border info. color", 'S', 27},
    {"windows menu color", 'M', 35},      {"general message color", 'G', 27},
    {"windows color", 'W', 27},           {"help window color", 'H', 27},
};

// The boxes that use this offer two choices, so left and right need no telling apart: each of
// these keys flips the selection.
static bool isMoveKey() {
  return lastKey == KEY_LEFT || lastKey == KEY_RIGHT || lastKey == KEY_F2 || lastKey == KEY_SHIFT_F2;
}

// Opens the drawing buffer over the picture behind the setup box (the visible page when there is
// none).
static void beginSetupDraw() {
  saveScreen(SETUP_DRAW_BUFFER);
  // Starting from the saved picture rather than the page on show keeps the previous pass's box and
  // highlight out of the new drawing.
  copyScreen(SETUP_DRAW_BUFFER, SETUP_BACK_BUFFER);
}

// The ownership test lets every exit path call this, whether or not the buffer is still held.
static void dropSetupBack() {
  if (bufferOwned(SETUP_BACK_BUFFER)) discardScreen(SETUP_BACK_BUFFER);
}

// ---------------------------------------------------------------------------------------------
// Communication port

static void drawPortBox(int16_t selection) {
  const uint8_t a = roleAttr[WINDOWS];
  const int16_t b = SETUP_DRAW_BUFFER;
  beginSetupDraw();
  drawBox(b, 30, 4, 35, 9, a);
  putCentredInBox(b, 30, 35, 6, a, "Setup Communication Port");
  putText(b, 37, 8, "[ COM1 ]    [ COM2 ]");
  putHotLetter(b, 42, 8, a, '1');
  putHotLetter(b, 54, 8, a, '2');
  // Set after the hot letters so that the bar covers the digit too. The text starts at column 37,
  // so columns 38 to 43 are " COM1 " and 50 to 55 are " COM2 ", without the brackets.
  setAttrRun(b, selection == 0 ? 38 : 50, 8, roleAttr[FEATURE_HIGHLIGHT], 6);
  // drawBox takes the bottom row but drawShadow takes a height: rows 4 to 9 make 6.
  drawShadow(b, 30, 4, 35, 6);
  showKeyHints(b, MOVE_HINTS, MOVE_SHIFT_HINTS);
  restoreScreen(b);
}

// Redraws the box and reads a key until a choice is confirmed or the box is left. comPort is 0 for
// COM1 and 1 for COM2, and changes only on confirmation. The way out is left in lastKey: a
// confirmed choice reports KEY_ESC, while Alt stays KEY_ALT.
void setupComPort() {
  if (!hasSecondSerialPort()) {
    // With no second port a stored COM2 cannot stand, so the setting falls back to COM1 before the
    // message. No backdrop has been saved yet, so there is none to drop.
    comPort = 0;
    errorNoCom2();
    getKey();
    return;
  }
  int16_t selection = comPort == 1 ? 1 : 0;
  saveScreen(SETUP_BACK_BUFFER);
  for (;;) {
    screenMode = MODE_SETUP_MENU;
    helpTopic = HELP_COMMUNICATION_PORT;
    drawPortBox(selection);
    getKey();
    bool confirmed = false;
    if (lastChar == '1' || lastChar == '2') {
      selection = lastChar == '1' ? 0 : 1;
      confirmed = true;
    } else if (lastKey == KEY_ENTER) {
      confirmed = true;
    } else if (isMoveKey()) {
      selection = static_cast<int16_t>(1 - selection);
    } else if (lastKey == KEY_F10) {
      // F10 only moves the bar to COM1; it still has to be confirmed.
      selection = 0;
    } else if (lastKey == KEY_ESC || lastKey == KEY_ALT) {
      dropSetupBack();
      return;
    }
    if (confirmed) {
      comPort = static_cast<uint8_t>(selection);
      lastKey = KEY_ESC;
      dropSetupBack();
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Display colour

// The display mode box over the picture behind it.
static void drawModeBox(int16_t selection) {
  const uint8_t a = roleAttr[WINDOWS];
  const int16_t b = SETUP_DRAW_BUFFER;
  beginSetupDraw();
  drawBox(b, 20, 4, 36, 9, a);
  putCentredInBox(b, 20, 36, 6, a, "Display Color Mode");
  putText(b, 24, 8, "[ Color ]   [ Black & White ]");
  putHotLetter(b, 26, 8, a, 'C');
  putHotLetter(b, 38, 8, a, 'B');
  if (selection == 0)
    setAttrRun(b, 25, 8, roleAttr[FEATURE_HIGHLIGHT], 7);
  else
    setAttrRun(b, 37, 8, roleAttr[FEATURE_HIGHLIGHT], 15);
  drawShadow(b, 20, 4, 36, 6);
  showKeyHints(b, MOVE_HINTS, MOVE_SHIFT_HINTS);
  restoreScreen(b);
}

// The colour editor box over the screen shown, the bar on `role`.
static void drawEditorBox(int16_t role) {
  const uint8_t a = roleAttr[WINDOWS];
  const int16_t b = COLOR_EDITOR_BUFFER;
  saveScreen(b);
  drawBox(b, 24, 4, 42, 15, a);
  putCentredInBox(b, 24, 42, 5, a, "Setup Display Color");
  putFrameLineAttr(b, 24, 6, a, 42, FRAME_DIVIDER);
  for (int16_t i = 0; i < EDITED_ROLES; ++i) {
    const int16_t row = static_cast<int16_t>(7 + i);
    const ColorLine& line = COLOR_LINES[i];
    putText(b, 27, row, line.label);
    putText(b, 53, row, ":");
    putHotLetter(b, line.hotColumn, row, a, static_cast<uint8_t>(line.label[line.hotColumn - 27]));
    // Bits 4 to 6 hold the background: 0x1F gives 1, "Blue". Masking off bit 7 keeps the index
    // within the eight names.
    putTextAttr(b, 55, row, colorScheme[i], COLOR_NAMES[(colorScheme[i] & 0x70) >> 4]);
  }
  // 25 columns fit the longest label, "screen border info. color", and end before the colon at
  // column 53.
  setAttrRun(b, 27, static_cast<int16_t>(7 + role), roleAttr[FEATURE_HIGHLIGHT], 25);
  drawShadow(b, 24, 4, 42, 12);
  showKeyHints(b, "\x18\x19:Move  Space,F2:Select  F10:Default  Alt:Abort  Esc:Main", "Space,F2:Select");
  restoreScreen(b);
}

void repaintWithScheme(int16_t role) {
  if (bufferOwned(MAIN_SCREEN_BUFFER)) {
    // The whole screen is filled first, then rows 0 and 24 get the border colour back; the other
    // order would wipe them.
    fillAttrs(MAIN_SCREEN_BUFFER, roleAttr[DISPLAY_BACK]);
    setAttrRun(MAIN_SCREEN_BUFFER, 0, 0, roleAttr[BORDER_INFO], SCREEN_COLUMNS);
    setAttrRun(MAIN_SCREEN_BUFFER, 0, 24, roleAttr[BORDER_INFO], SCREEN_COLUMNS);
  }
  // In black and white the menu and boxes are not redrawn, so callers must set blackWhiteMode
  // before calling.
  if (blackWhiteMode == 1) return;
  drawSetupMenu(SETUP_MENU_BUFFER, DISPLAY_COLOR_ITEM);
  // The boxes are drawn over the repainted menu from now on.
  if (bufferOwned(SETUP_BACK_BUFFER)) {
    // The saved backdrop still shows the menu in the old colours. Saving again captures the
    // repainted one, which drawModeBox then builds on.
    discardScreen(SETUP_BACK_BUFFER);
    saveScreen(SETUP_BACK_BUFFER);
  }
  drawModeBox(0);
  drawEditorBox(role);
}

// Works on colorScheme directly and keeps no copy, so neither Esc nor Alt undoes a change. Both
// simply return, and the caller reads lastKey to tell them apart.
void editColorScheme() {
  applyStoredScheme();
  int16_t role = 0;
  repaintWithScheme(role);
  for (;;) {
    screenMode = MODE_COLOR_EDITOR;
    helpTopic = static_cast<int16_t>(HELP_DISPLAY_BACK_COLOR + role);
    drawEditorBox(role);
    getKey();
    for (int16_t i = 0; i < EDITED_ROLES; ++i) {
      if (lastChar != 0 && lastChar == COLOR_LINES[i].hotLetter) role = i;
    }
    // Bound after the hot-letter search, so it refers to the newly chosen role. The cases that
    // move role further do not use it.
    uint8_t& value = colorScheme[role];
    bool changed = true;
    switch (lastKey) {
      case KEY_UP:
        role = static_cast<int16_t>((role + EDITED_ROLES - 1) % EDITED_ROLES);
        changed = false;
        break;
      case KEY_DOWN:
      case KEY_ENTER:
        role = static_cast<int16_t>((role + 1) % EDITED_ROLES);
        changed = false;
        break;
      case KEY_F2:  // the next background colour; the blink bit is cleared
        // Wraps from the last background to the first: 0x71 + 0x10 is 0x81, masked to 0x01.
        value = static_cast<uint8_t>((value + 0x10) & 0x7F);
        break;
      case KEY_SHIFT_F2:
        // The mask also handles going below zero: 0x07 - 0x10 ends as 0x77.
        value = static_cast<uint8_t>((value - 0x10) & 0x7F);
        break;
      case KEY_TAB:  // the next foreground colour, the background kept
        // Only the low four bits count up, so 0x1F becomes 0x10 with no carry into the background.
        value = static_cast<uint8_t>((value & 0xF0) | ((value + 1) & 0x0F));
        break;
      case KEY_BACKTAB:
        value = static_cast<uint8_t>((value & 0xF0) | ((value - 1) & 0x0F));
        break;
      case KEY_ALT_F7:
        colorScheme[HOT_LETTER] = static_cast<uint8_t>((colorScheme[HOT_LETTER] + 1) & 0x0F);
        break;
      case KEY_ALT_F8:
        colorScheme[HOT_LETTER] = static_cast<uint8_t>(colorScheme[HOT_LETTER] + 0x10);
        break;
      case KEY_ALT_F9:
        colorScheme[SHADOW] = static_cast<uint8_t>((colorScheme[SHADOW] + 1) & 0x0F);
        break;
      case KEY_ALT_F10:
        colorScheme[SHADOW] = static_cast<uint8_t>(colorScheme[SHADOW] + 0x10);
        break;
      case KEY_F10:
        applyDefaultColorScheme();
        break;
      case KEY_ESC:
      case KEY_ALT:
        return;
      default:
        changed = false;
        break;
    }
    // Moving the bar needs only the editor box, which the next pass redraws anyway; a colour
    // change affects everything behind it too.
    if (changed) {
      applyStoredScheme();
      repaintWithScheme(role);
    }
  }
}

// The refusal on a monochrome adapter.
static void refuseMonochrome() {
  beep(2);
  saveScreen(SETUP_BACK_BUFFER);
  const uint8_t a = errorAttr;
  const int16_t b = SETUP_DRAW_BUFFER;
  saveScreen(b);
  drawBox(b, 20, 8, 40, 14, a);
  putCentredInBox(b, 20, 40, 9, a, "Error !");
  putCentredInBox(b, 20, 40, 11, a, "Can not setup color.");
  putCentredInBox(b, 20, 40, 12, a, "This display is monochrome CRT.");
  putCentredInBox(b, 20, 40, 13, a, "Press any key.");
  drawShadow(b, 20, 8, 40, 7);
  showKeyHints(b, "Arrows:Move  Enter:Select  Alt:Abort  Esc:Main", "");
  restoreScreen(b);
  waitAnyKey();
  restoreScreen(SETUP_BACK_BUFFER);
  lastKey = KEY_ESC;
  blackWhiteMode = 1;
}

// Black & White is applied at once and ends the screen. Color opens the editor, and how the editor
// was left decides whether this box comes back.
void setupDisplayColor() {
  if (monochrome) {
    refuseMonochrome();
    return;
  }
  int16_t selection = blackWhiteMode == 1 ? 1 : 0;
  saveScreen(SETUP_BACK_BUFFER);
  for (;;) {
    screenMode = selection == 0 ? MODE_COLOR_EDITOR : MODE_DISPLAY_COLOR;
    helpTopic = selection == 0 ? HELP_INDEX : HELP_BLACK_COLOR;
    drawModeBox(selection);
    getKey();
    bool confirmed = false;
    if (lastChar == 'C' || lastChar == 'B') {
      selection = lastChar == 'C' ? 0 : 1;
      confirmed = true;
    } else if (lastKey == KEY_ENTER) {
      confirmed = true;
    } else if (isMoveKey()) {
      selection = static_cast<int16_t>(1 - selection);
    } else if (lastKey == KEY_ESC || lastKey == KEY_ALT) {
      dropSetupBack();
      return;
    }
    if (!confirmed) continue;
    if (selection == 1) {
      // Must precede repaintWithScheme, which then stops after recolouring the main screen instead
      // of drawing the boxes again.
      blackWhiteMode = 1;
      applyMonochromeScheme();
      repaintWithScheme(0);
      lastKey = KEY_ESC;
      dropSetupBack();
      return;
    }
    blackWhiteMode = 0;
    editColorScheme();
    // Esc in the editor leaves this screen as well. After Alt the loop goes round and shows the
    // mode box again, with Color still selected.
    if (lastKey == KEY_ESC) {
      dropSetupBack();
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Help path

// The help path's drive-and-path box.
static const PathBox HELP_PATH_BOX = {12, 7, 55, SETUP_BACK_BUFFER, SETUP_DRAW_BUFFER};

void setupHelpPath() {
  saveScreen(SETUP_BACK_BUFFER);
  screenMode = MODE_SETUP_MENU;
  helpTopic = HELP_HELP_PATH;
  char path[PATH_TEXT_SIZE];
  // The entry goes into a local buffer, so helpDirectory stays as it was unless the result is
  // PATH_TAKEN.
  const int16_t entered = enterPath(HELP_PATH_BOX, helpDirectory, helpFileName, path);
  if (entered == PATH_LEFT_ALT) {
    restoreScreen(SETUP_BACK_BUFFER);
    return;
  }
  if (entered == PATH_TAKEN) {
    // Clearing the whole array first leaves no tail of a longer old path behind the new
    // terminator; snprintf cuts a path that does not fit.
    std::memset(helpDirectory, 0, sizeof helpDirectory);
    std::snprintf(helpDirectory, sizeof helpDirectory, "%s", path);
    lastKey = KEY_ESC;
  }
  discardScreen(SETUP_BACK_BUFFER);
}

bool hasSecondSerialPort() {
  // Bits 9 to 11 of the BIOS equipment word count the serial ports: 0x0400 gives 2 and passes,
  // 0x0200 gives 1 and does not.
  return ((biosEquipmentWord() >> 9) & 7) >= 2;
}

// Has to run before the menu calls through these three entries.
void registerSetupCommands() {
  menuCommands[CMD_COM_PORT] = setupComPort;
  menuCommands[CMD_DISPLAY_COLOR] = setupDisplayColor;
  menuCommands[CMD_HELP_PATH] = setupHelpPath;
}
