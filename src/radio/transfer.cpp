// Read from radio and Write to radio: the progress box, the blocks through it, the connection
// question with the host's reason, and the command that runs them with Retry or Cancel.
#include "radio/transfer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/program_state.h"
#include "core/radio_image.h"
#include "platform/console_requests.h"
#include "platform/serial_device.h"
#include "radio/block_transfer.h"
#include "radio/model_prompt.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

static constexpr int16_t BOX_COLUMN = 22;
static constexpr int16_t BOX_WIDTH = 36;
static constexpr int16_t BOX_TOP = 9;
static constexpr int16_t TITLE_COLUMN = 33;
static constexpr int16_t FIGURE_COLUMN = 29;
static constexpr int16_t PERCENT_COLUMN = 51;
static constexpr int16_t FIGURE_ROW = 12;
static constexpr int16_t BAR_COLUMN = 24;
static constexpr int16_t BAR_ROW = 13;
static constexpr int16_t BAR_CELLS = 32;

void drawProgressBox(int16_t buffer, int16_t kind) {
  const uint8_t a = roleAttr[WINDOWS];
  putFrameLineAttr(buffer, BOX_COLUMN, BOX_TOP, a, BOX_WIDTH, FRAME_TOP);
  putFrameLineAttr(buffer, BOX_COLUMN, BOX_TOP + 1, a, BOX_WIDTH, FRAME_SIDE);
  putTextAttr(buffer, TITLE_COLUMN, BOX_TOP + 1, static_cast<uint8_t>(a | 0x80),
              kind == TRANSFER_READ ? "Now Data Reading." : "Now Data Writing.");
  putFrameLineAttr(buffer, BOX_COLUMN, BOX_TOP + 2, a, BOX_WIDTH, FRAME_DIVIDER);
  putTextAttr(buffer, BOX_COLUMN, BOX_TOP + 3, a, "\xBA Block                          % \xBA");
  putTextAttr(buffer, BOX_COLUMN, BOX_TOP + 4, a,
              "\xBA \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
              "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0 \xBA");
  putFrameLineAttr(buffer, BOX_COLUMN, BOX_TOP + 5, a, BOX_WIDTH, FRAME_BOTTOM);
  showKeyHints(buffer, "", "");
  drawShadow(buffer, BOX_COLUMN, BOX_TOP, BOX_WIDTH, 6);
}

// The block figure, the percentage and the bar, shown in one screen update.
void updateProgress(int16_t total, int16_t done, int16_t countUnits) {
  int16_t figure = countUnits ? done : static_cast<int16_t>(done / BLOCK_LENGTH);
  int32_t percent = static_cast<int32_t>(done) * 100 / total;
  int32_t bar = static_cast<int32_t>(done) * BAR_CELLS / total;
  char cells[BAR_CELLS + 1];
  std::memset(cells, 0xDB, static_cast<size_t>(bar));
  cells[bar] = '\0';
  const DirectText texts[3] = {{FIGURE_COLUMN, FIGURE_ROW, numberText[figure]},
                               {PERCENT_COLUMN, FIGURE_ROW, numberText[percent]},
                               {BAR_COLUMN, BAR_ROW, cells}};
  putTextsDirect(texts, 3);
}

// The progress box's figures after each block.
static int16_t showBlockProgress(int16_t total, int16_t address) {
  updateProgress(total, address, 0);
  return 0;
}

int16_t readImage(RadioLink& link) {
  if (readImageBlocks(link, &transferImage, IMAGE_SIZE, showBlockProgress, nullptr) != BLOCKS_DONE) return 1;
  loadEditImage();
  setRadioWork(RADIO_WORK_NONE);  // read whole: a close that waited ends the program from here
  updateProgress(IMAGE_SIZE, IMAGE_SIZE, 0);
  showWarning("Done reading the radio data.", "Press any key.");
  return 0;
}

int16_t writeImage(RadioLink& link) {
  storeEditImage();
  if (writeImageBlocks(link, transferImage, RADIO_WRITE_LENGTH, showBlockProgress, nullptr) != BLOCKS_DONE)
    return 1;
  setRadioWork(RADIO_WORK_NONE);  // the radio holds the whole image: a close that waited ends here
  updateProgress(RADIO_WRITE_LENGTH, RADIO_WRITE_LENGTH, 0);
  showWarning("Done writing the PC data.", "Press any key");
  return 0;
}

// The line under the dialog: the device tried and the host's reason, or, when the host reported
// nothing, that the radio did not answer or answered with a wrong reply.
static void showLinkFailureReason(const RadioLink& link) {
  const std::string path = comPortDevicePath();
  std::string reason = replyFailureText(link);
  std::string device = path;
  if (serialDeviceError[0] != '\0') {
    // The path in front, else whatever comes before the first ": " is taken for the device.
    const char* withoutPath = serialDeviceErrorWithout(path.c_str());
    if (withoutPath != serialDeviceError) {
      reason = withoutPath;
    } else {
      const std::string error = serialDeviceError;
      const size_t split = error.find(": ");
      device = split == std::string::npos ? "" : error.substr(0, split);
      reason = split == std::string::npos ? error : error.substr(split + 2);
    }
  }
  showDialogReason(LINK_REASON_KEEP_BUFFER, LINK_REASON_DRAW_BUFFER, device, reason);
}

int16_t askConnectionRetry(const RadioLink& link, int16_t n, uint8_t attribute) {
  showLinkFailureReason(link);
  int16_t answer = askRetry(n, attribute, "Error !!", "Check connection. Retry or Cancel ?", 1);
  // Retry takes the reason away with the dialog; after Cancel both stay until the caller redraws.
  endDialogReason(LINK_REASON_KEEP_BUFFER, answer == 1);
  return answer;
}

int16_t readWriteCommand(RadioLink& link, int16_t kind) {
  int16_t answer =
      askChoice(TRANSFER_CONFIRM_BUFFER, roleAttr[WINDOWS],
                kind == TRANSFER_READ ? "Read data from the radio." : "Write data to the radio.", "", 1);
  while (answer != 0) {
    // From the model check to the last block, and through a failure's question, a close of the
    // console waits: the user may still retry a write that stopped half way.
    setRadioWork(kind == TRANSFER_READ ? RADIO_WORK_READ : RADIO_WORK_WRITE);
    saveScreen(TRANSFER_PROGRESS_BUFFER);
    drawProgressBox(TRANSFER_PROGRESS_BUFFER, kind);
    restoreScreen(TRANSFER_PROGRESS_BUFFER);
    updateProgress(10, 0, 0);
    int16_t check = checkRadioModel(link, kind);
    if (check == MODEL_OK) {
      int16_t moved = kind == TRANSFER_READ ? readImage(link) : writeImage(link);
      if (moved == 0) {
        if (kind == TRANSFER_READ) tableResetRequested = 1;
        lastKey = KEY_ESC;
        answer = 0;
      } else {
        check = LINK_FAILED;
      }
    }
    // The port is given back before a question is asked: nothing is read while the user answers,
    // so a line that keeps sending cannot keep the program awake, and the device is free to be
    // looked at meanwhile.
    link.linkOps.close(link);
    if (check == LINK_FAILED) {
      storeEditImage();  // transferImage no longer holds a partly read image
      beep(2);
      answer = askConnectionRetry(link, TRANSFER_RETRY_BUFFER, ERROR_STYLE);
    } else if (check == WRONG_RADIO_TYPE) {
      beep(2);
      answer = askRetry(TRANSFER_RETRY_BUFFER, roleAttr[GENERAL_MESSAGE], "Error !!",
                        "Check radio type. Retry or Cancel ?", 0);
    } else if (check != MODEL_OK) {
      answer = 0;
    }
  }
  setRadioWork(RADIO_WORK_NONE);
  return answer;
}
