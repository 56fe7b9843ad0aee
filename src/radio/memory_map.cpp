// The memory map, a hexadecimal view of transferImage in which bytes can be overwritten, and Clear
// EEPROM, the radio told to erase its memory.
#include "radio/memory_map.h"

#include <cstdio>

#include "core/radio_image.h"
#include "platform/console_requests.h"
#include "platform/fatal_signal.h"
#include "radio/model_prompt.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "radio/transfer.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

// The columns depend on each other. The frame covers 10 to 68, with inner bars at 16 and 66. A
// row's text starts at 12 and is 53 wide: 5 characters for the label and its bar, then 16 times 3
// for the bytes, ending at 64. Scrolling reaches to 65, just inside the right bar, and the scroll
// marks stand at 67 between that bar and the frame.
static constexpr int16_t FRAME_COLUMN = 10;
static constexpr int16_t FRAME_WIDTH = 59;
static constexpr int16_t ROW_TEXT_COLUMN = 12;
static constexpr int16_t ROW_TEXT_WIDTH = 53;
static constexpr int16_t SCROLL_RIGHT = 65;
static constexpr int16_t MARK_COLUMN = 67;
static constexpr int16_t ROW_BYTES = 16;
// Sixteen rows of ROW_BYTES; the window arithmetic in memoryMapCommand relies on this product.
static constexpr int16_t VIEW_BYTES = 256;
static constexpr int16_t LAST_OFFSET = IMAGE_SIZE - 1;

// "%02X_ │ " and the row's sixteen bytes.
static void formatRow(int16_t offset, char* out, size_t size) {
  // The label is the offset without its last hex digit, so offset 0x120 gives "12_". The offset
  // must be a multiple of 16 with 16 bytes of the image from there on.
  int n = std::snprintf(out, size, "%02X_ \xB3", offset / ROW_BYTES);
  const uint8_t* b = transferImage.bytes + offset;
  // snprintf returns the length it wanted, which can exceed the space left, so n is checked before
  // each byte is added.
  for (int k = 0; k < ROW_BYTES && n > 0 && static_cast<size_t>(n) < size; ++k)
    n += std::snprintf(out + n, size - static_cast<size_t>(n), " %02X", b[k]);
}

// Draws into the buffer only; the caller shows it with restoreScreen. The rows' contents come from
// drawMemoryMapRows afterwards.
void drawMemoryMapFrame(int16_t buffer) {
  const uint8_t a = roleAttr[WINDOWS];
  putFrameLineAttr(buffer, FRAME_COLUMN, 1, a, FRAME_WIDTH, FRAME_TOP);
  putTextAttr(buffer, FRAME_COLUMN, 2, a,
              "\xBA                      Memory Map                         \xBA");
  putFrameLineAttr(buffer, FRAME_COLUMN, 3, a, FRAME_WIDTH, FRAME_DIVIDER);
  putTextAttr(buffer, FRAME_COLUMN, 4, a,
              "\xBA       _0 _1 _2 _3 _4 _5 _6 _7 _8 _9 _A _B _C _D _E _F   \xBA");
  // Each line built below has exactly FRAME_WIDTH characters (1 + 5 + 1 + 49 + 1 + 1 + 1 = 59),
  // and the extra byte takes the NUL.
  char line[FRAME_WIDTH + 1];
  int n = 0;
  line[n++] = '\xBA';
  for (int i = 0; i < 5; ++i) line[n++] = ' ';
  line[n++] = '\xDA';
  for (int i = 0; i < 49; ++i) line[n++] = '\xC4';
  line[n++] = '\xC2';
  line[n++] = '\xC4';
  line[n++] = '\xB6';
  line[n] = '\0';
  putTextAttr(buffer, FRAME_COLUMN, 5, a, line);
  n = 0;
  line[n++] = '\xBA';
  for (int i = 0; i < 5; ++i) line[n++] = ' ';
  line[n++] = '\xB3';
  for (int i = 0; i < 49; ++i) line[n++] = ' ';
  line[n++] = '\xB3';
  line[n++] = ' ';
  line[n++] = '\xBA';
  line[n] = '\0';
  for (int16_t row = MAP_TOP_ROW; row <= MAP_BOTTOM_ROW; ++row)
    putTextAttr(buffer, FRAME_COLUMN, row, a, line);
  n = 0;
  line[n++] = '\xC8';
  for (int i = 0; i < 5; ++i) line[n++] = '\xCD';
  line[n++] = '\xCF';
  for (int i = 0; i < 49; ++i) line[n++] = '\xCD';
  line[n++] = '\xCF';
  line[n++] = '\xCD';
  line[n++] = '\xBC';
  line[n] = '\0';
  putTextAttr(buffer, FRAME_COLUMN, 22, a, line);
  drawShadow(buffer, FRAME_COLUMN, 1, FRAME_WIDTH, 22);
  showKeyHints(buffer, "Arrows:Move  Enter:Input  Alt:Abort  Esc:Main", "");
}

// Addresses grow upwards: the row at top is the lowest on the screen, and later rows stand above
// it. The mode tells how far the window moved, so a step of one row scrolls and formats just the
// new row. A mode that doesn't match the move would leave rows from the old window on the screen.
void drawMemoryMapRows(int16_t buffer, int16_t top, int16_t cursor, int16_t mode) {
  char text[64];
  std::snprintf(text, sizeof text, "[%03X]", cursor);
  putText(buffer, 11, 4, text);
  switch (mode) {
    case MAP_NEW_TOP:
      // The highest of the sixteen rows starts 15 * 16 = 240 bytes after top.
      formatRow(static_cast<int16_t>(top + 240), text, sizeof text);
      scrollDownPut(buffer, ROW_TEXT_COLUMN, MAP_TOP_ROW, SCROLL_RIGHT, MAP_BOTTOM_ROW, text);
      break;
    case MAP_NEW_BOTTOM:
      formatRow(top, text, sizeof text);
      scrollUpPut(buffer, ROW_TEXT_COLUMN, MAP_TOP_ROW, SCROLL_RIGHT, MAP_BOTTOM_ROW, text);
      break;
    case MAP_ALL:
      for (int16_t i = 0; i < ROW_BYTES; ++i) {
        formatRow(static_cast<int16_t>(top + ROW_BYTES * i), text, sizeof text);
        putTextWidth(buffer, ROW_TEXT_COLUMN, static_cast<int16_t>(MAP_BOTTOM_ROW - i), ROW_TEXT_WIDTH, text);
      }
      break;
    default:
      break;
  }
  const char up[2] = {'\x1E', '\0'}, down[2] = {'\x1F', '\0'};
  // In the first row or with the window at the start only the up mark shows, in the last row or
  // with the window at MAP_LAST_TOP only the down mark, otherwise both. The unused place is
  // blanked, as the mark from an earlier position may still be there.
  if (cursor < ROW_BYTES || top == 0) {
    putText(buffer, MARK_COLUMN, MAP_TOP_ROW, up);
    putText(buffer, MARK_COLUMN, MAP_BOTTOM_ROW, " ");
  } else if (cursor > LAST_OFFSET - ROW_BYTES || top == MAP_LAST_TOP) {
    putText(buffer, MARK_COLUMN, MAP_BOTTOM_ROW, down);
    putText(buffer, MARK_COLUMN, MAP_TOP_ROW, " ");
  } else {
    putText(buffer, MARK_COLUMN, MAP_TOP_ROW, up);
    putText(buffer, MARK_COLUMN, MAP_BOTTOM_ROW, down);
  }
}

// Takes the present screen into the buffer, changes the two digits and shows it again, so the rest
// of the picture stays as it is.
static void showByte(int16_t buffer, int16_t column, int16_t row, uint8_t attribute, uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  saveScreen(buffer);
  putTextAttr(buffer, column, row, attribute, text);
  restoreScreen(buffer);
}

// Knows capital letters only; editMemoryByte turns small ones into capitals first. -1 marks a
// character that is no hex digit.
static int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Edits a working copy of one byte until Enter stores it or a leaving or moving key drops it; that
// key stays in lastKey for memoryMapCommand to act on. The cursor must lie within the 256 bytes
// from top. With top 0x100 and cursor 0x123 the place is 35: the fourth byte of the third row from
// the bottom.
void editMemoryByte(int16_t buffer, int16_t top, int16_t cursor) {
  uint8_t value = transferImage.bytes[cursor];
  const int16_t place = static_cast<int16_t>(cursor - top);
  const int16_t column = static_cast<int16_t>(MAP_BYTE_COLUMN + 3 * (place % ROW_BYTES));
  const int16_t row = static_cast<int16_t>(MAP_BOTTOM_ROW - place / ROW_BYTES);
  for (;;) {
    showByte(buffer, column, row, roleAttr[INPUT_DATA], value);
    getKey();
    if (lastKey == KEY_ENTER) {
      // The edit data get the byte at once too, so that a save (F4) or a print (F5) from inside
      // the map, which starts from the edit data, keeps it.
      transferImage.bytes[cursor] = value;
      editImage.bytes[cursor] = value;
      break;
    }
    if (isLeaveOrMoveKey(lastKey)) break;  // the byte is left as it was
    uint8_t c = lastChar;
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    int digit = hexValue(c);
    // The cast keeps 8 bits, so digits shift in from the right and the last two typed count: 3C
    // becomes CA after A, and A5 after 5. Other characters change nothing.
    if (digit >= 0) value = static_cast<uint8_t>(value * 16 + digit);
  }
  // Shows the stored byte in the normal colour, which removes the highlight and also replaces
  // digits typed but not entered.
  showByte(buffer, column, row, roleAttr[WINDOWS], transferImage.bytes[cursor]);
}

// Each turn fits the window to the cursor, draws it, lets editMemoryByte read keys, and then moves
// the cursor by the key that ended the edit. The cases change the cursor and leave top to the next
// turn, except for Page Up.
void memoryMapCommand() {
  storeEditImage();
  saveScreen(MEMORY_MAP_BUFFER);
  drawMemoryMapFrame(MEMORY_MAP_BUFFER);
  drawMemoryMapRows(MEMORY_MAP_BUFFER, 0, 0, MAP_ALL);
  restoreScreen(MEMORY_MAP_BUFFER);
  int16_t cursor = 0, top = 0;
  for (;;) {
    int16_t diff = static_cast<int16_t>(cursor - top);
    int16_t mode = MAP_NONE;
    // The cursor is below the window, so its row becomes the bottom one. From top 0x100, cursor
    // 0xFF gives top 0xF0, one row away, and a scroll is enough; 0xEF is two rows away and needs a
    // full redraw.
    if (diff < 0) {
      top = static_cast<int16_t>(cursor / ROW_BYTES * ROW_BYTES);
      mode = diff < -ROW_BYTES ? MAP_ALL : MAP_NEW_BOTTOM;
    } else if (diff > VIEW_BYTES - 1) {
      top = static_cast<int16_t>((cursor / ROW_BYTES - 15) * ROW_BYTES);
      mode = diff > VIEW_BYTES - 1 + ROW_BYTES ? MAP_ALL : MAP_NEW_TOP;
    }
    saveScreen(MEMORY_MAP_BUFFER);
    drawMemoryMapRows(MEMORY_MAP_BUFFER, top, cursor, mode);
    restoreScreen(MEMORY_MAP_BUFFER);
    editMemoryByte(MEMORY_MAP_BUFFER, top, cursor);
    switch (lastKey) {
      case KEY_ESC:
      case KEY_ALT:
        loadEditImage();
        return;
      // Enter has stored the byte and steps on like the right arrow, so bytes can be typed one
      // after another; at the last offset the cursor stays.
      case KEY_ENTER:
      case KEY_RIGHT:
        if (cursor < LAST_OFFSET) ++cursor;
        break;
      case KEY_LEFT:
        if (cursor > 0) --cursor;
        break;
      // Up means a higher address because the rows grow upwards; in the last row the key does
      // nothing.
      case KEY_UP:
        if (cursor < LAST_OFFSET + 1 - ROW_BYTES) cursor = static_cast<int16_t>(cursor + ROW_BYTES);
        break;
      case KEY_DOWN:
        if (cursor >= ROW_BYTES) cursor = static_cast<int16_t>(cursor - ROW_BYTES);
        break;
      case KEY_PGUP:
        if (cursor < MAP_LAST_TOP) {
          // Goes to the start of the next 256-byte page, not 256 bytes on: 0x123 becomes 0x200.
          cursor = static_cast<int16_t>((cursor / VIEW_BYTES + 1) * VIEW_BYTES);
          top = IMAGE_SIZE;  // forces a full redraw with the cursor's row at the bottom
        }
        break;
      case KEY_PGDN:
        // Goes to the start of the page before, 0x223 becoming 0x100. That is always below top, so
        // the next turn puts this row at the bottom.
        if (cursor >= VIEW_BYTES) cursor = static_cast<int16_t>((cursor / VIEW_BYTES - 1) * VIEW_BYTES);
        break;
      case KEY_HOME:
        cursor = 0;
        break;
      case KEY_END:
        cursor = LAST_OFFSET;
        break;
      default:
        break;
    }
  }
}

// Nothing is sent to the radio until the warning is answered with 1. After that, each turn of the
// loop is a complete try from opening the link to closing it, and both ways out of the loop set
// lastKey to KEY_ESC.
void clearEepromCommand(RadioLink& link) {
  beep(2);
  if (askChoice(EEPROM_WARNING_BUFFER, roleAttr[GENERAL_MESSAGE], "Warning !!",
                "EEPROM data will be cleared.", 0) != 1)
    return;
  showNotice("Please wait for initialzing", "the EEPROM data.");
  saveScreen(EEPROM_WARNING_BUFFER);
  showKeyHints(EEPROM_WARNING_BUFFER, "Alt:Abort", "");
  restoreScreen(EEPROM_WARNING_BUFFER);
  for (;;) {
    setRadioWork(RADIO_WORK_CLEAR_EEPROM);  // a close of the console waits, through a failure's question
    saveScreen(EEPROM_WORK_BUFFER);
    bool done = false;
    // A stop signal waits until the radio has answered the erase, or the link failed.
    holdStopSignal();
    if (openLink(link, comPortDevicePath()) == 0) {
      IdentificationReply scratch;
      // Maintenance mode is tried only when the identification fails; either one is enough for the
      // erase command to be sent.
      bool listening = identifyRadio(link, &scratch) == 0 || enterMaintenanceMode(link) == 0;
      done = listening && sendClearCommand(link) == 0;
    }
    // Released on success and failure alike, and before the messages, so that a stop signal is not
    // held back while a box waits for the user.
    releaseStopSignal();
    if (done) {
      setRadioWork(RADIO_WORK_NONE);  // erased: a close that waited ends the program from here
      showWarning("Done initializing the EEPROM data.", "Press any key.");
    }
    // Reached after each try, so a retry begins with a new openLink. On success the link stays
    // open until the message has been shown.
    link.linkOps.close(link);
    restoreScreen(EEPROM_WORK_BUFFER);
    if (done) {
      lastKey = KEY_ESC;
      return;
    }
    beep(2);
    // Answer 1 goes round for another try with the radio work still marked; another answer clears
    // the mark before returning.
    if (askConnectionRetry(link, EEPROM_WORK_BUFFER, roleAttr[GENERAL_MESSAGE]) != 1) {
      setRadioWork(RADIO_WORK_NONE);
      lastKey = KEY_ESC;
      return;
    }
  }
}
