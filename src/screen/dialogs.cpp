// The message boxes, the named error boxes and the Ok/Cancel and Retry/Cancel dialogs.
#include "screen/dialogs.h"

#include <cstring>
#include <vector>

#include "core/program_state.h"
#include "core/radio_image.h"
#include "screen/buffer_numbers.h"
#include "screen/help_topics.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

// Draws boxes over the current screen and asks two-button questions. Each box is built in a saved
// copy of the screen and shown in one go by restoreScreen. Notices and error boxes share
// MESSAGE_BOX_BUFFER and keep no picture of what they cover, so the caller repaints afterwards.
// The questions go through runButtons, which takes a drawing function and a key-to-action
// function; askChoice and askRetry save the bare screen in n before calling it. A failure reason
// can be put under a question with showDialogReason before it and endDialogReason after it.
int16_t dialogEndKey = KEY_ESC;

static const char* const CHOICE_HINTS = "<-,->,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main";
static const char* const CHOICE_SHIFT_HINTS = "Space,F2:Move";

// A message line centred in `width` cells and written from `column`.
static void putCentred(int16_t buffer, int16_t column, int16_t row, int16_t width, uint8_t attribute,
                       const char* text) {
  // The callers pass widths of 34, 38 and 40, all below the 48 bytes of line; a wider box needs a
  // larger array.
  char line[48];
  centerText(text, line, width);
  putTextAttr(buffer, column, row, attribute, line);
}

static bool hasText(const char* text) {
  return text != nullptr && text[0] != '\0';
}

void showNotice(const char* line1, const char* line2) {
  saveScreen(MESSAGE_BOX_BUFFER);
  // A second line makes the box one row taller. drawBox takes the bottom row but drawShadow a
  // height: one line gives rows 8 to 12 and height 5, two lines give 8 to 13 and height 6.
  const int16_t t = hasText(line2) ? 1 : 0;
  const uint8_t frame = roleAttr[WINDOWS];
  drawBox(MESSAGE_BOX_BUFFER, 20, 8, 40, static_cast<int16_t>(12 + t), frame);
  drawShadow(MESSAGE_BOX_BUFFER, 20, 8, 40, static_cast<int16_t>(5 + t));
  // Bit 7 is the blink bit of a PC text attribute. The sum is cut to 8 bits, so a WINDOWS
  // attribute that already had the bit set would lose it: 0x9F + 0x80 gives 0x1F.
  const uint8_t blinking = static_cast<uint8_t>(frame + 0x80);
  putCentred(MESSAGE_BOX_BUFFER, 21, 10, 38, blinking, line1);
  if (t) putCentred(MESSAGE_BOX_BUFFER, 21, 11, 38, blinking, line2);
  showKeyHints(MESSAGE_BOX_BUFFER, "", "");
  restoreScreen(MESSAGE_BOX_BUFFER);
}

void showWarning(const char* line1, const char* line2) {
  beep(1);
  saveScreen(MESSAGE_BOX_BUFFER);
  const uint8_t a = roleAttr[WINDOWS];
  drawBox(MESSAGE_BOX_BUFFER, 20, 8, 40, 13, a);
  drawShadow(MESSAGE_BOX_BUFFER, 20, 8, 40, 6);
  putCentred(MESSAGE_BOX_BUFFER, 21, 10, 38, a, line1);
  putCentred(MESSAGE_BOX_BUFFER, 21, 11, 38, a, hasText(line2) ? line2 : "");
  showKeyHints(MESSAGE_BOX_BUFFER, "", "");
  restoreScreen(MESSAGE_BOX_BUFFER);
  waitAnyKey();
}

// The error box: "Error !!", the upper line (none when null), the message and, when asked,
// "Press any key.".
static void drawErrorBox(const char* upper, const char* message, bool pressAnyKey) {
  beep(2);
  saveScreen(MESSAGE_BOX_BUFFER);
  const uint8_t a = errorAttr;
  drawBox(MESSAGE_BOX_BUFFER, 20, 8, 40, 13, a);
  putCentred(MESSAGE_BOX_BUFFER, 21, 9, 38, a, "Error !!");
  if (upper != nullptr) putCentred(MESSAGE_BOX_BUFFER, 21, 10, 38, a, upper);
  putCentred(MESSAGE_BOX_BUFFER, 21, 11, 38, a, message);
  if (pressAnyKey) putCentred(MESSAGE_BOX_BUFFER, 21, 12, 38, a, "Press any key.");
  drawShadow(MESSAGE_BOX_BUFFER, 20, 8, 40, 6);
  showKeyHints(MESSAGE_BOX_BUFFER, "", "");
  restoreScreen(MESSAGE_BOX_BUFFER);
}

void showError(const char* message, int16_t kind) {
  // Kind 0 leaves out the "Press any key." row because the messages sent with it here carry those
  // words themselves. The box is only drawn; the caller does the waiting.
  drawErrorBox(kind == 4 ? "There is no COM2 port." : nullptr, message, kind != 0);
}

void showErrorWithLine(const char* upper, const char* message) {
  drawErrorBox(upper, message, true);
}

void errorFileNotFound() {
  showError("File not found. Press any key.", 0);
}
void errorDiskFull() {
  showError("Disk Full. Press any key.", 0);
}
void errorDiskAccess(int16_t code) {
  showError(code == 1 ? "Write Protect. Press any key." : "Disk not inserted. Press any key.", 0);
}
void reportDiskError(int16_t code) {
  errorDiskAccess(code);
  waitAnyKey();
  // Cleared after the key, so an error code set while the box was waiting is dropped as well.
  criticalError = 0;
}
void errorHelpFileNotFound() {
  showError("Help file not found. Press any key.", 0);
}
void errorInvalidData() {
  showError("Invalid Data. Press any key.", 0);
}
void errorNoCom2() {
  showError("COM1 port now selected.", 4);
}

void errorFirstInputFrequency(int16_t which, int16_t channel) {
  // When which is 1 the channel is not looked at. Otherwise an empty record asks for the Rx
  // frequency first, and Tx is asked for only once the record is filled.
  bool rx = which == 1 || isRecordEmpty(channel, 0) != 0;
  showError(rx ? "First input Rx frequency data." : "First input Tx frequency data.", 1);
}

void errorDriveOrPath(const char* path) {
  beep(2);
  saveScreen(MESSAGE_BOX_BUFFER);
  const uint8_t a = errorAttr;
  putFrameLineAttr(MESSAGE_BOX_BUFFER, 20, 8, a, 40, FRAME_TOP);
  putFrameLineAttr(MESSAGE_BOX_BUFFER, 20, 9, a, 40, FRAME_SIDE);
  // The blank after \xBA also ends the hex escape; a digit or a letter A to F placed directly
  // there would be read as part of it.
  putTextAttr(MESSAGE_BOX_BUFFER, 20, 10, a, "\xBA               Error !!               \xBA");
  putFrameLineAttr(MESSAGE_BOX_BUFFER, 20, 11, a, 40, FRAME_SIDE);
  putTextAttr(MESSAGE_BOX_BUFFER, 20, 12, a, "\xBA        Drive or Path not found.      \xBA");
  putTextAttr(MESSAGE_BOX_BUFFER, 20, 13, a, "\xBA            Press any key.            \xBA");
  putTextAttr(MESSAGE_BOX_BUFFER, 20, 14, a, "\xBA   [                              ]   \xBA");
  putFrameLineAttr(MESSAGE_BOX_BUFFER, 20, 15, a, 40, FRAME_BOTTOM);
  char shown[30];
  int i = 0;
  // A null path shows empty brackets, and a longer path keeps its first 29 characters, leaving the
  // thirtieth byte for the terminator.
  for (; path && path[i] != '\0' && i < 29; ++i) shown[i] = path[i];  // columns 26..54, inside the brackets
  shown[i] = '\0';
  putText(MESSAGE_BOX_BUFFER, 26, 14, shown);
  drawShadow(MESSAGE_BOX_BUFFER, 20, 8, 40, 8);
  showKeyHints(MESSAGE_BOX_BUFFER, "", "");
  restoreScreen(MESSAGE_BOX_BUFFER);
}

static void drawChoice(int16_t buffer, uint8_t a, const char* line1, const char* line2, int16_t choice) {
  // With a second line the box grows by a row at both ends: top 8, buttons 12, bottom 13 become 7,
  // 13 and 14. The message moves from row 10 to rows 9 and 11.
  const int16_t t = hasText(line2) ? 1 : 0;
  putFrameLineAttr(buffer, 23, static_cast<int16_t>(8 - t), a, 36, FRAME_TOP);
  putFrameLineAttr(buffer, 23, static_cast<int16_t>(13 + t), a, 36, FRAME_BOTTOM);
  for (int16_t r = static_cast<int16_t>(9 - t); r <= 11 + t; ++r)
    putFrameLineAttr(buffer, 23, r, a, 36, FRAME_SIDE);
  const int16_t buttons = static_cast<int16_t>(12 + t);
  putTextAttr(buffer, 23, buttons, a, "\xBA       [ Ok ]    [ Cancel ]       \xBA");
  putHotLetter(buffer, 33, buttons, a, 'O');
  putHotLetter(buffer, 43, buttons, a, 'C');
  drawShadow(buffer, 23, static_cast<int16_t>(8 - t), 36, static_cast<int16_t>(6 + 2 * t));
  putCentred(buffer, 24, static_cast<int16_t>(10 - t), 34, a, line1);
  if (t) putCentred(buffer, 24, 11, 34, a, line2);
  // Comes after putHotLetter so that the highlight covers the hot letter too. Columns 33 and 43
  // are where "Ok" and "Cancel" start in the button text, so the numbers must move with that
  // string.
  if (choice == 1)
    setAttrRun(buffer, 33, buttons, roleAttr[FEATURE_HIGHLIGHT], 2);
  else
    setAttrRun(buffer, 43, buttons, roleAttr[FEATURE_HIGHLIGHT], 6);
  showKeyHints(buffer, CHOICE_HINTS, CHOICE_SHIFT_HINTS);
}

// What a key does in a two-button dialog.
enum ButtonAction {
  BUTTON_NOTHING,
  BUTTON_SWITCH,
  BUTTON_FINISH,
  BUTTON_FIRST,
  BUTTON_SECOND,
  BUTTON_ESC,
  BUTTON_ALT
};

using DrawButtons = void (*)(int16_t buffer, uint8_t attribute, const char* line1, const char* line2,
                             int16_t choice);

// Runs a two-button dialog: the picture under it in buffer n, each drawing through n + 1. The
// choice is 1 for the first button, 0 for the second. Esc abandons it with the dialog left drawn;
// Alt, where the dialog treats it as an abandon, removes it. dialogEndKey keeps the key that ended it.
static int16_t runButtons(int16_t n, uint8_t attribute, const char* line1, const char* line2, int16_t choice,
                          DrawButtons draw, ButtonAction (*actionOf)(int16_t key)) {
  const int16_t top = static_cast<int16_t>(n + 1);
  for (;;) {
    // Saved afresh on each pass, so the redraw starts from what is on the screen now, the previous
    // drawing of the dialog included. Picture n stays untouched until the dialog ends.
    saveScreen(top);
    draw(top, attribute, line1, line2, choice);
    restoreScreen(top);
    getKey();
    // Stored for every key, switch keys included; the last one stored is the key that ended the
    // dialog. It must be read here, since askChoice may overwrite lastKey.
    dialogEndKey = lastKey;
    ButtonAction action = actionOf(lastKey);
    if (action == BUTTON_SWITCH) {
      choice = 1 - choice;
      continue;
    }
    if (action == BUTTON_ESC) {
      discardScreen(n);
      // The -1 tells askChoice that the question was abandoned, as opposed to 0 for the second
      // button.
      return -1;
    }
    if (action == BUTTON_ALT) {
      restoreScreen(n);
      return -1;
    }
    if (action == BUTTON_NOTHING) continue;
    if (action == BUTTON_FIRST) choice = 1;
    if (action == BUTTON_SECOND) choice = 0;
    break;
  }
  // A hot letter changes the choice without passing through the loop's drawing. If C is pressed
  // while the first button is lit, this pass moves the highlight to Cancel, and the dialog then
  // stays on the screen that way.
  saveScreen(top);
  draw(top, attribute, line1, line2, choice);
  restoreScreen(top);
  // The first button takes the dialog away; the second drops the saved picture and leaves it
  // drawn, so the caller has to repaint.
  if (choice == 1)
    restoreScreen(n);
  else
    discardScreen(n);
  return choice;
}

static bool isSwitchKey(int16_t key) {
  return key == KEY_LEFT || key == KEY_RIGHT || key == KEY_F2 || key == KEY_SHIFT_F2;
}

static ButtonAction choiceAction(int16_t key) {
  if (key == KEY_ENTER) return BUTTON_FINISH;
  if (key == KEY_O) return BUTTON_FIRST;
  if (key == KEY_C) return BUTTON_SECOND;
  if (isSwitchKey(key)) return BUTTON_SWITCH;
  if (key == KEY_ESC) return BUTTON_ESC;
  if (key == KEY_ALT) return BUTTON_ALT;
  return BUTTON_NOTHING;
}

int16_t askChoice(int16_t n, uint8_t attribute, const char* line1, const char* line2, int16_t defaultChoice) {
  saveScreen(n);
  // Under these help topics Ok is preselected, whatever default the caller passed.
  if (helpTopic == HELP_FILE_LOAD || helpTopic == HELP_FILE_PRINT || helpTopic == HELP_EXIT)
    defaultChoice = 1;
  int16_t choice =
      runButtons(n, attribute, line1, line2, defaultChoice == 1 ? 1 : 0, drawChoice, choiceAction);
  if (choice < 0) {
    // A chosen Cancel also returns 0 but leaves lastKey alone, so a caller can tell the two apart
    // by KEY_ESC; dialogEndKey still tells Esc from Alt.
    lastKey = KEY_ESC;  // Esc and Alt both leave the Esc code
    return 0;
  }
  lastChar = 0;
  return choice;
}

static void drawRetry(int16_t buffer, uint8_t attribute, const char* line1, const char* line2,
                      int16_t choice) {
  const bool errorStyle = attribute == ERROR_STYLE;
  const uint8_t a = errorStyle ? errorAttr : attribute;
  // A second line moves the top from 8 to 7, the buttons from 11 to 12 and the bottom from 13 to
  // 14.
  const int16_t t = hasText(line2) ? 1 : 0;
  putFrameLineAttr(buffer, 20, static_cast<int16_t>(8 - t), a, 42, FRAME_TOP);
  for (int16_t r = static_cast<int16_t>(9 - t); r <= 12 + t; ++r)
    putFrameLineAttr(buffer, 20, r, a, 42, FRAME_SIDE);
  putFrameLineAttr(buffer, 20, static_cast<int16_t>(13 + t), a, 42, FRAME_BOTTOM);
  const int16_t buttons = static_cast<int16_t>(11 + t);
  // The side rows drawn above include the button row, so this must follow them or the buttons
  // would be wiped out.
  putTextAttr(buffer, 20, buttons, a, "\xBA        [ Retry ]     [ Cancel ]        \xBA");
  putHotLetter(buffer, 31, buttons, a, 'R');
  putHotLetter(buffer, 45, buttons, a, 'C');
  drawShadow(buffer, 20, static_cast<int16_t>(8 - t), 42, static_cast<int16_t>(6 + 2 * t));
  if (errorStyle) {
    putCentred(buffer, 21, 8, 40, a, line1);
    putCentred(buffer, 21, 10, 40, a, hasText(line2) ? line2 : "");
  } else {
    putCentred(buffer, 21, static_cast<int16_t>(10 - t), 40, a, line1);
    if (t) putCentred(buffer, 21, 11, 40, a, line2);
  }
  if (choice == 1)
    setAttrRun(buffer, 31, buttons, roleAttr[FEATURE_HIGHLIGHT], 5);
  else
    setAttrRun(buffer, 45, buttons, roleAttr[FEATURE_HIGHLIGHT], 6);
  showKeyHints(buffer, CHOICE_HINTS, CHOICE_SHIFT_HINTS);
}

static ButtonAction retryAction(int16_t key) {
  if (key == KEY_ENTER) return BUTTON_FINISH;
  if (key == KEY_R) return BUTTON_FIRST;
  // Alt is a plain Cancel here: the button is highlighted and the dialog stays drawn, while in
  // askChoice Alt removes the dialog.
  if (key == KEY_C || key == KEY_ALT) return BUTTON_SECOND;
  if (isSwitchKey(key)) return BUTTON_SWITCH;
  if (key == KEY_ESC) return BUTTON_ESC;
  return BUTTON_NOTHING;
}

int16_t askRetry(int16_t n, uint8_t attribute, const char* line1, const char* line2, int16_t defaultChoice) {
  saveScreen(n);
  int16_t choice = runButtons(n, attribute, line1, line2, defaultChoice == 1 ? 1 : 0, drawRetry, retryAction);
  // Cancel and an abandoned question both give 0; lastKey is not rewritten here.
  return choice < 0 ? 0 : choice;
}

static constexpr size_t REASON_WIDTH = 76;  // characters of a reason row: a blank each side, inside the frame

// Rows of text at most REASON_WIDTH long: broken after the last '/', '-', '_' or blank that
// leaves at least half a row, else at the width, so a long path stays whole and readable.
static void wrapReason(const std::string& text, std::vector<std::string>* rows) {
  size_t from = 0;
  while (text.size() - from > REASON_WIDTH) {
    size_t cut = REASON_WIDTH;
    // Searches back from the full width to position 39. With 100 characters and a '/' as the 70th,
    // cut becomes 70 and the rows hold 70 and 30. The break character stays at the end of its row,
    // so no text is lost.
    for (size_t i = REASON_WIDTH; i > REASON_WIDTH / 2; --i) {
      if (std::strchr("/-_ ", text[from + i - 1]) != nullptr) {
        cut = i;
        break;
      }
    }
    rows->push_back(text.substr(from, cut));
    from += cut;
  }
  rows->push_back(text.substr(from));
}

void drawDialogReason(int16_t buffer, const std::string& subject, const std::string& reason) {
  std::vector<std::string> rows;
  const std::string whole = subject.empty() ? reason : subject + ": " + reason;
  if (whole.size() <= REASON_WIDTH) {
    rows.push_back(whole);
  } else {
    if (!subject.empty()) wrapReason(subject + ":", &rows);
    wrapReason(reason, &rows);
  }
  // Rows beyond the fourth are dropped, so a very long reason loses its end. The rows start at 17,
  // below the tallest question's bottom edge at 14.
  for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(DIALOG_REASON_ROWS); ++i) {
    const std::string line = " " + rows[i] + " ";
    int16_t column = static_cast<int16_t>((SCREEN_COLUMNS - static_cast<int16_t>(line.size())) / 2);
    putTextAttr(buffer, column, static_cast<int16_t>(DIALOG_REASON_ROW + i), errorAttr, line.c_str());
  }
}

void showDialogReason(int16_t keep, int16_t draw, const std::string& subject, const std::string& reason) {
  // Must be saved before the reason is drawn. The picture in keep stays held until
  // endDialogReason, so the two calls go in pairs with the same number.
  saveScreen(keep);
  saveScreen(draw);
  drawDialogReason(draw, subject, reason);
  restoreScreen(draw);
}

void endDialogReason(int16_t keep, bool retry) {
  // The question was saved with the reason already showing, so its own restore brings the reason
  // back; only keep holds the picture without it.
  if (retry)
    restoreScreen(keep);
  else
    discardScreen(keep);
}
