// Model Type Setup: the model and band chosen in their dialog, a confirmed change re-initialising
// the data for the new model.
#include "editors/model_type.h"

#include <cstring>

#include "core/model_table.h"
#include "core/new_data.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

int16_t modelField = 0;
uint8_t modelDialogBlock[MODEL_BLOCK_SIZE];

void drawModelDialog(int16_t buffer, int16_t field) {
  const uint8_t a = roleAttr[WINDOWS];
  const uint8_t hi = roleAttr[FEATURE_HIGHLIGHT];
  saveScreen(buffer);
  drawBox(buffer, 21, 5, 40, 10, a);
  putTextAttr(buffer, 22, 6, a, "          Model Type Setup            ");
  putFrameLineAttr(buffer, 21, 7, a, 40, FRAME_DIVIDER);
  putTextAttr(buffer, 22, 8, a, "  Model Type : [          ]           ");
  putTextAttr(buffer, 22, 9, a, "  Radio Band : [                    ] ");
  char text[BAND_LABEL_SIZE];
  modelName(text);
  putText(buffer, 38, 8, text);
  bandLabel(text);
  putText(buffer, 38, 9, text);
  setAttrRun(buffer, 24, static_cast<int16_t>(8 + field), hi, 10);
  setAttrRun(buffer, 37, static_cast<int16_t>(8 + field), hi, field == 0 ? 12 : 22);
  drawShadow(buffer, 21, 5, 40, 6);
  if (field == 0)
    showKeyHints(buffer, "\x18,\x19,Enter:Move  Space,F2:Select  Alt:Abort  Esc:Main", "Space,F2:Select  ");
  else
    showKeyHints(buffer, "\x18,\x19:Move  Space,F2:Select  Enter:Set  Alt:Abort  Esc:Main",
                 "Space,F2:Select  ");
  restoreScreen(buffer);
}

static uint8_t* modelBlock() {
  return editImage.bytes + MODEL_BLOCK_OFFSET;
}
static char seriesCharacter() {
  return static_cast<char>(editImage.bytes[MODEL_CODE_OFFSET + 3]);
}
static bool isUhfSeries() {
  return seriesCharacter() != '1';
}

// The next (forward) or previous model; a change of series puts the band into the new series.
static void cycleModel(bool forward) {
  const char series = seriesCharacter();
  setModel(static_cast<int16_t>((modelIndex() + (forward ? 1 : MODEL_COUNT - 1)) % MODEL_COUNT));
  const bool seriesChanged = seriesCharacter() != series;
  // Going back onto the RV-8860Z skips the step: the correction below puts it on its first band.
  if (seriesChanged && (forward || std::memcmp(editImage.bytes + MODEL_CODE_OFFSET, "5052", 4) != 0))
    stepBand(forward ? 0 : 1);
  if (isUhfSeries()) stepBand(3);
}

// Shows the picture found when the dialog opened again, removing what a question left on it.
static void showEntryPicture() {
  saveScreen(MODEL_SHOW_BUFFER);
  copyScreen(MODEL_SHOW_BUFFER, MODEL_ENTRY_BUFFER);
  restoreScreen(MODEL_SHOW_BUFFER);
}

// Re-initialises the data for the model and band in `kept` and rebuilds the main screen picture.
static void initialiseForModel(const uint8_t* kept) {
  clearImage();  // also loads the cleared image into editImage
  std::memcpy(modelBlock(), kept, MODEL_BLOCK_SIZE);
  std::memset(dataFileName, 0, sizeof dataFileName);
  std::strcpy(dataFileName, DEFAULT_DATA_FILE_NAME);
  initNewData(1);
  restoreScreen(MODEL_ENTRY_BUFFER);
  channelTable.currentRow = 0;
  drawChannelScreen(MAIN_SCREEN_BUFFER);
  drawHeaderLine(MAIN_SCREEN_BUFFER);
  drawAllChannelRows(MAIN_SCREEN_BUFFER);
  // Show the new main screen and keep its picture for the menu mode's final restore.
  restoreScreen(MAIN_SCREEN_BUFFER);
  saveScreen(MAIN_SCREEN_BUFFER);
}

void modelTypeDialog() {
  screenMode = MODE_MODEL_MENU;
  uint8_t saved[MODEL_BLOCK_SIZE];
  std::memcpy(saved, modelBlock(), MODEL_BLOCK_SIZE);
  tableResetRequested = 0;
  modelField = 0;
  saveScreen(MODEL_ENTRY_BUFFER);
  for (;;) {
    helpTopic = static_cast<int16_t>(HELP_MODEL_TYPE + modelField);
    drawModelDialog(MODEL_DIALOG_BUFFER, modelField);
    // While a key is awaited the data keep the model they were made for: a hot key (F4 save,
    // F5 print) must never store or print a model the user has not confirmed.
    std::memcpy(modelDialogBlock, modelBlock(), MODEL_BLOCK_SIZE);
    std::memcpy(modelBlock(), saved, MODEL_BLOCK_SIZE);
    getKey();
    std::memcpy(modelBlock(), modelDialogBlock, MODEL_BLOCK_SIZE);
    switch (lastKey) {
      case KEY_F2:
        if (modelField == 0)
          cycleModel(true);
        else
          stepBand(0);
        break;
      case KEY_SHIFT_F2:
        if (modelField == 0)
          cycleModel(false);
        else
          stepBand(1);
        break;
      case KEY_UP:
      case KEY_DOWN:
        modelField = static_cast<int16_t>(1 - modelField);
        break;
      case KEY_ENTER: {
        if (modelField == 0) {
          modelField = 1;
          break;
        }
        if (std::memcmp(modelBlock(), saved, MODEL_BLOCK_SIZE) == 0) {
          drawHeaderLine(MAIN_SCREEN_BUFFER);
          restoreScreen(MODEL_ENTRY_BUFFER);
          lastKey = KEY_ESC;
          return;
        }
        beep(2);
        std::memcpy(modelDialogBlock, modelBlock(), MODEL_BLOCK_SIZE);
        std::memcpy(modelBlock(), saved, MODEL_BLOCK_SIZE);
        if (askChoice(MODEL_QUESTION_BUFFER, errorAttr, "Warning !!", "All data will be initialized.", 0) ==
            1) {
          initialiseForModel(modelDialogBlock);
          lastKey = KEY_ESC;
          tableResetRequested = 1;
          return;
        }
        // Cancel, Esc and Alt put the old model and band back and the dialog goes on; a confirmed
        // exit (F3 in the question) unwinds it at once.
        if (exitRequested) {
          drawHeaderLine(MAIN_SCREEN_BUFFER);
          restoreScreen(MODEL_ENTRY_BUFFER);
          lastKey = KEY_ESC;
          return;
        }
        showEntryPicture();
        break;
      }
      case KEY_ESC:
      case KEY_ALT:
        std::memcpy(modelBlock(), saved, MODEL_BLOCK_SIZE);
        drawHeaderLine(MAIN_SCREEN_BUFFER);
        restoreScreen(MODEL_ENTRY_BUFFER);
        return;
      default:
        break;
    }
  }
}
