// The test mode: the model check, the test area read, the maintenance mode entered, the test
// channel screen with the transmitter keyed from the PC, and a radio never left transmitting.
#include "radio/test_mode.h"

#include <cstdio>
#include <cstring>

#include "core/frequency.h"
#include "core/radio_image.h"
#include "core/text_number.h"
#include "platform/console_requests.h"
#include "platform/fatal_signal.h"
#include "platform/host_devices.h"
#include "radio/model_prompt.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "radio/transfer.h"
#include "radio/tuning.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/field_editor.h"
#include "screen/help_topics.h"
#include "screen/key_codes.h"
#include "screen/key_hints.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/screen_modes.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

// The signalling field holds an index into this table, not a frequency, and index 0 means no tone.
// toneTextToBcd repeats the lowest and highest tones, 67.0 and 250.3, as literals, so a change at
// either end must be made there too.
const float TONE_TABLE[TONE_COUNT] = {
    0.0f,   67.0f,  71.9f,  74.4f,  77.0f,  79.7f,  82.5f,  85.4f,  88.5f,  91.5f,  94.8f,  97.4f,  100.0f,
    103.5f, 107.2f, 110.9f, 114.8f, 118.8f, 123.0f, 127.3f, 131.8f, 136.5f, 141.3f, 146.2f, 151.4f, 156.7f,
    162.2f, 167.9f, 173.8f, 179.9f, 186.2f, 192.8f, 203.5f, 210.7f, 218.1f, 225.7f, 233.6f, 241.8f, 250.3f,
};

TestModeState testModeState;

static TestModeState& st = testModeState;

static constexpr uint16_t TEST_AREA_FIRST = 0x010;  // the channel blocks the test mode reads
// This is the start of the last block, not the last byte: steps of 8 from 0x010 give 18 blocks,
// and the bytes up to 0x09F are read.
static constexpr uint16_t TEST_AREA_LAST = 0x098;
static constexpr uint16_t TUNING_BLOCK_SECOND = 0x3F8;  // the tuning block's second block

// The test box and its fields.
static constexpr int16_t BOX_COLUMN = 18;
static constexpr int16_t BOX_TOP = 2;
static constexpr int16_t BOX_WIDTH = 49;
static constexpr int16_t BOX_HEIGHT = 10;
static constexpr int16_t INNER_COLUMN = 19;
static constexpr int16_t RX_TX_COLUMN = 21;
static constexpr int16_t RX_ROW = 7;
static constexpr int16_t CHANNEL_COLUMN = 32;
static constexpr int16_t CHANNEL_ROW = 5;
static constexpr int16_t TONE_FIELD_COLUMN = 52;
static constexpr int16_t TONE_FIELD_ROW = 6;
static constexpr int16_t FREQUENCY_COLUMN = 25;
static constexpr int16_t TONE_COLUMN = 42;
static constexpr int16_t FIELD_LENGTH = 2;

static const char* const TEST_HINTS =
    "<-,->:Move \x18:Up \x19:Down Enter:Input Space,F2:Tx On/Off Alt:Abort Esc:Main";
static const char* const TEST_SHIFT_HINTS = "Space,F2:Tx On/Off";

void resetTestModeState() {
  // Only the fields are cleared, so the state must stay plain data; a frame armed in the serial
  // device is changed by noteRadioKeying alone.
  std::memset(&st, 0, sizeof st);
}

// --- the frame that stops the radio ---

// The program was stopped (SIGTSTP) while the radio could transmit, and the stop sent the armed
// frame before it: the radio transmits no more and is out of any adjustment. Now that the program
// runs again, the screens show it, without a frame more: the test box RX, an open transmit
// adjustment left for the Tuning Mode menu.
static void radioReleasedByStop() {
  if (st.radioKeying == KEYING_ADJUSTMENT) st.adjustmentEndedByStop = 1;
  st.transmitOn = 0;
  noteRadioKeying(KEYING_NONE);
  interruptKeyWait();
}

void noteRadioKeying(uint8_t keying) {
  st.radioKeying = keying;
  setRadioStopNotice(keying == KEYING_NONE ? nullptr : radioReleasedByStop);
  if (keying == KEYING_TRANSMIT_KEY) {
    uint8_t release[KEY_ACTION_LENGTH];
    putKeyActionFrame(RADIO_KEY_TRANSMIT, RADIO_KEY_RELEASE, release);
    serialDeviceArmExitFrame(release, sizeof release);
  } else if (keying == KEYING_ADJUSTMENT) {
    uint8_t reset[KEY_ACTION_LENGTH * KEY_RESET_FRAMES];
    for (int16_t i = 0; i < KEY_RESET_FRAMES; ++i)
      putKeyActionFrame(KEY_RESET_SEQUENCE[i][0], KEY_RESET_SEQUENCE[i][1], reset + KEY_ACTION_LENGTH * i);
    serialDeviceArmExitFrame(reset, sizeof reset);
  } else {
    serialDeviceArmExitFrame(nullptr, 0);
  }
}

void stopRadioOnce(RadioLink& link) {
  if (st.radioKeying == KEYING_TRANSMIT_KEY)
    setTransmit(link, 1);
  else if (st.radioKeying == KEYING_ADJUSTMENT)
    sendWholeKeyReset(link);
  noteRadioKeying(KEYING_NONE);  // the link closes next: nothing more can be sent
}

int16_t setTransmit(RadioLink& link, int16_t off) {
  // The press may reach the radio even when its acknowledgement does not come back.
  if (!off) noteRadioKeying(KEYING_TRANSMIT_KEY);
  int16_t failed = sendKeyAction(link, RADIO_KEY_TRANSMIT, off ? RADIO_KEY_RELEASE : RADIO_KEY_PRESS,
                                 RADIO_KEY_FORM_TRANSMIT);
  if (off && failed == 0 && st.radioKeying == KEYING_TRANSMIT_KEY) noteRadioKeying(KEYING_NONE);
  return failed;
}

// --- texts ---

// A field's text: value (0..99) in decimal without leading blanks.
static void putFieldNumber(char* text, int value) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%d", value);
  // All three bytes are cleared and at most two copied, so the text stays terminated: 7 gives "7"
  // followed by zeros.
  std::memset(text, 0, FIELD_LENGTH + 1);
  std::memcpy(text, digits, std::strlen(digits) < FIELD_LENGTH ? std::strlen(digits) : FIELD_LENGTH);
}

// Returns a channel counted from 0, or TEST_CHANNEL_COUNT, which is not a valid channel, when none
// is used. readTestArea runs before the screen opens and reports 2 when it finds no usable test
// record.
int16_t firstUsedTestChannel() {
  for (int16_t k = 0; k < TEST_CHANNEL_COUNT; ++k)
    if (isRecordEmpty(static_cast<int16_t>(TEST_RECORD_BASE + k), 0) == 0) return k;
  return TEST_CHANNEL_COUNT;
}

void validateChannelText(char* text) {
  int16_t n = static_cast<uint8_t>(readTextInteger(text));
  // The text counts from 1 and the records from TEST_RECORD_BASE, so "5" means TEST_RECORD_BASE +
  // 4. The range is tested first, which keeps isRecordEmpty from being asked about a record
  // outside the test channels.
  if (n == 0 || n > TEST_CHANNEL_COUNT || isRecordEmpty(static_cast<int16_t>(n + TEST_RECORD_BASE - 1), 0)) {
    beep(2);
    // A refused entry falls back to the channel in use, so the caller can convert the text without
    // checking it again.
    n = static_cast<int16_t>(st.testChannel + 1);
  }
  putFieldNumber(text, n);
}

// Pulls an index outside the table to the nearest end instead of restoring the old one. The result
// is left in savedToneIndex, from where enterField takes it into toneIndex.
void validateToneText(char* text) {
  int32_t n = readTextInteger(text);
  if (n > TONE_COUNT - 1) {
    beep(2);
    n = TONE_COUNT - 1;
  } else if (n < 0) {
    beep(2);
    n = 0;
  }
  st.savedToneIndex = static_cast<int16_t>(n);
  putFieldNumber(text, static_cast<int>(n));
}

void toneTextToBcd() {
  double x = readTextNumber(st.toneText);
  // Zero is let through because it means no tone: it becomes the bytes 0 and 0, which
  // sendSignalling replaces with 0xFF 0xFF.
  if (x < 60 && x != 0) {
    x = 67.0;
    std::snprintf(st.toneText, sizeof st.toneText, "%s", "67.0");
  } else if (x > 300) {
    x = 250.3;
    std::snprintf(st.toneText, sizeof st.toneText, "%s", "250.3");
  }
  // Adding 0.05 before the cut to an integer rounds to the nearest tenth, so a value stored
  // slightly low does not lose one. 151.4 gives 1514 and then the bytes 0x15 0x14, one decimal
  // digit in each half byte.
  const int t = static_cast<int>((x + 0.05) * 10);  // tenths of a hertz
  st.toneBytes[0] = static_cast<uint8_t>((t / 1000) * 16 + (t % 1000) / 100);
  st.toneBytes[1] = static_cast<uint8_t>(((t % 100) / 10) * 16 + t % 10);
}

// toneText and toneBytes from toneIndex.
static void convertTone() {
  // Going through the printed text removes the float error of the table, since a value such as
  // 71.9 has no exact float form.
  std::snprintf(st.toneText, sizeof st.toneText, "%3.1f", static_cast<double>(TONE_TABLE[st.toneIndex]));
  toneTextToBcd();
}

// --- the test box ---

void drawTestScreen(int16_t buffer) {
  const uint8_t a = roleAttr[WINDOWS];
  saveScreen(buffer);
  drawBox(buffer, BOX_COLUMN, BOX_TOP, BOX_WIDTH, BOX_TOP + BOX_HEIGHT - 1, a);
  putTextAttr(buffer, INNER_COLUMN, 3, a, "        Test Mode Channel & Signalling         ");
  putFrameLineAttr(buffer, BOX_COLUMN, 4, a, BOX_WIDTH, FRAME_DIVIDER);
  putTextAttr(buffer, INNER_COLUMN, 5, a, "     Channel[  ]                               ");
  putTextAttr(buffer, INNER_COLUMN, 6, a, "     Frequency        Signalling[  ]           ");
  putTextAttr(buffer, INNER_COLUMN, 7, a, "  RX [         ]MHz   [                     ]  ");
  putTextAttr(buffer, INNER_COLUMN, 8, a, "  TX [         ]MHz                            ");
  putTextAttr(buffer, INNER_COLUMN, 10, a, "  F10:Tuning Mode  F5:Print                    ");
  // Marks the two-character RX label on row 7, or the TX label one row below it while
  // transmitting.
  setAttrRun(buffer, RX_TX_COLUMN, static_cast<int16_t>(RX_ROW + (st.transmitOn == 1 ? 1 : 0)),
             roleAttr[BORDER_INFO], 2);

  // The field texts are rebuilt from the stored numbers at every draw, so digits typed but not
  // confirmed with Enter disappear.
  putFieldNumber(st.channelText, st.testChannel + 1);
  putText(buffer, CHANNEL_COLUMN, CHANNEL_ROW, st.channelText);
  const int16_t record = static_cast<int16_t>(TEST_RECORD_BASE + st.testChannel);
  char text[20] = {};
  formatFrequency(record, 0, text);
  putText(buffer, FREQUENCY_COLUMN, RX_ROW, text);
  formatFrequency(record, 1, text);
  putText(buffer, FREQUENCY_COLUMN, RX_ROW + 1, text);
  putFieldNumber(st.toneIndexText, st.toneIndex);
  putText(buffer, TONE_FIELD_COLUMN, TONE_FIELD_ROW, st.toneIndexText);
  const float tone = TONE_TABLE[st.toneIndex];
  if (tone == 0.0f)
    std::snprintf(text, sizeof text, "%s", "None ");
  else
    std::snprintf(text, sizeof text, "%3.1f", static_cast<double>(tone));
  putText(buffer, TONE_COLUMN, RX_ROW, text);

  drawShadow(buffer, BOX_COLUMN, BOX_TOP, BOX_WIDTH, BOX_HEIGHT);
  showKeyHints(buffer, TEST_HINTS, TEST_SHIFT_HINTS);
  restoreScreen(buffer);
}

// --- frame groups of the test channel screen: each 0 when every frame was acknowledged ---

static int16_t sendChannelAndTone(RadioLink& link) {
  if (sendChannelSelect(link, st.testChannel) != 0) return 1;
  return sendSignalling(link, st.toneBytes[0], st.toneBytes[1]);
}
static int16_t sendChannelToneRelease(RadioLink& link) {
  if (sendChannelAndTone(link) != 0) return 1;
  return setTransmit(link, 1);
}
static int16_t sendToneRelease(RadioLink& link) {
  if (sendSignalling(link, st.toneBytes[0], st.toneBytes[1]) != 0) return 1;
  return setTransmit(link, 1);
}
static int16_t sendPress(RadioLink& link) {
  return setTransmit(link, 0);
}
static int16_t sendRelease(RadioLink& link) {
  return setTransmit(link, 1);
}

// A group until it is acknowledged: after each failure two beeps and the connection question.
// False when it was answered Cancel.
static bool sendWithRetry(RadioLink& link, int16_t (*group)(RadioLink&), uint8_t attribute) {
  while (group(link) != 0) {
    beep(2);
    if (askConnectionRetry(link, TEST_RETRY_BUFFER, attribute) != 1) return false;
  }
  return true;
}

// --- the test channel screen ---

// Steps the channel shown by direction (+1 or -1) to the next test channel with a receive frequency.
static void stepTestChannel(int16_t direction) {
  // The count limits the search to one full turn, so with a single used channel it ends where it
  // began.
  for (int16_t i = 0; i < TEST_CHANNEL_COUNT; ++i) {
    // Adding TEST_CHANNEL_COUNT keeps the remainder from going negative: a step of -1 from channel
    // 0 leads to the last channel.
    st.testChannel =
        static_cast<int16_t>((st.testChannel + direction + TEST_CHANNEL_COUNT) % TEST_CHANNEL_COUNT);
    if (isRecordEmpty(static_cast<int16_t>(TEST_RECORD_BASE + st.testChannel), 0) == 0) return;
  }
}

static HelpTopic fieldTopic() {
  return st.testField == TEST_FIELD_TONE ? HELP_TEST_SIGNALLING : HELP_TEST_CHANNEL;
}

// Leaving with Esc or Alt (key): the transmitter off, then the closing read, with Retry.
static void leaveTestScreen(RadioLink& link, int16_t key) {
  for (;;) {
    if (st.transmitOn) {
      if (!sendWithRetry(link, sendRelease, roleAttr[GENERAL_MESSAGE])) {
        discardScreen(TEST_ENTRY_BUFFER);
        return;
      }
      st.transmitOn = 0;
    }
    if (readCheckBlock(link) == 0) {
      if (key == KEY_ESC) {
        lastKey = KEY_ESC;
        discardScreen(TEST_ENTRY_BUFFER);
      } else {
        restoreScreen(TEST_ENTRY_BUFFER);
      }
      return;
    }
    beep(2);
    saveScreen(TEST_ERROR_BACK_BUFFER);
    if (askConnectionRetry(link, TEST_RETRY_BUFFER, roleAttr[GENERAL_MESSAGE]) == 1) {
      restoreScreen(TEST_ERROR_BACK_BUFFER);
      continue;
    }
    discardScreen(TEST_ENTRY_BUFFER);
    restoreScreen(TEST_ERROR_BACK_BUFFER);
    if (key == KEY_ESC) lastKey = KEY_ESC;
    return;
  }
}

// What a key did to the screen.
enum TestKeyOutcome : int16_t { TEST_GO_ON = 0, TEST_CANCELLED = 1, TEST_LEFT = 2 };

static int16_t enterField(RadioLink& link) {
  st.transmitOn = 0;
  if (st.testField == TEST_FIELD_CHANNEL) {
    validateChannelText(st.channelText);
    st.testChannel = st.savedTestChannel = static_cast<int16_t>(readTextInteger(st.channelText) - 1);
    return sendWithRetry(link, sendChannelToneRelease, roleAttr[GENERAL_MESSAGE]) ? TEST_GO_ON
                                                                                  : TEST_CANCELLED;
  }
  validateToneText(st.toneIndexText);
  st.toneIndex = st.savedToneIndex;
  convertTone();
  return sendWithRetry(link, sendToneRelease, roleAttr[GENERAL_MESSAGE]) ? TEST_GO_ON : TEST_CANCELLED;
}

static int16_t toggleTransmitter(RadioLink& link) {
  st.transmitOn = static_cast<int16_t>(1 - st.transmitOn);
  if (st.transmitOn == 1) {
    st.savedTestChannel = st.testChannel;
    st.savedToneIndex = st.toneIndex;
    convertTone();
    if (!sendWithRetry(link, sendChannelAndTone, ERROR_STYLE)) return TEST_CANCELLED;
  }
  const bool on = st.transmitOn == 1;
  if (!sendWithRetry(link, on ? sendPress : sendRelease, roleAttr[GENERAL_MESSAGE])) return TEST_CANCELLED;
  // A stop while a question was open released the radio; the press answered Retry keyed it again.
  if (on) st.transmitOn = 1;
  return TEST_GO_ON;
}

// Up and Down only change what is shown; the transmitter goes off first.
static int16_t stepField(RadioLink& link, int16_t direction) {
  if (st.transmitOn) {
    st.transmitOn = 0;
    if (!sendWithRetry(link, sendRelease, roleAttr[GENERAL_MESSAGE])) return TEST_CANCELLED;
  }
  if (st.testField == TEST_FIELD_TONE)
    st.toneIndex = static_cast<int16_t>((st.toneIndex + (direction > 0 ? 1 : TONE_COUNT - 1)) % TONE_COUNT);
  else
    stepTestChannel(direction);
  helpTopic = fieldTopic();
  return TEST_GO_ON;
}

static int16_t openTuningMenu(RadioLink& link) {
  st.savedTestChannel = st.testChannel;
  st.savedToneIndex = st.toneIndex;
  if (st.transmitOn) {
    st.transmitOn = 0;
    if (!sendWithRetry(link, sendRelease, roleAttr[GENERAL_MESSAGE])) return TEST_CANCELLED;
  }
  // The tone last converted: an index stepped since with Up or Down is not converted here.
  if (!sendWithRetry(link, sendChannelAndTone, ERROR_STYLE)) return TEST_CANCELLED;
  drawTestScreen(TEST_SCREEN_BUFFER);
  tuningMenu(link);
  return TEST_GO_ON;
}

static int16_t actOnTestKey(RadioLink& link) {
  switch (lastKey) {
    case KEY_ENTER:
      return enterField(link);
    case KEY_F2:
    case KEY_SHIFT_F2:
      return toggleTransmitter(link);
    case KEY_UP:
      return stepField(link, 1);
    case KEY_DOWN:
      return stepField(link, -1);
    case KEY_LEFT:
    case KEY_RIGHT:
      st.testChannel = st.savedTestChannel;
      st.toneIndex = st.savedToneIndex;
      st.testField = static_cast<int16_t>(1 - st.testField);
      helpTopic = fieldTopic();
      return TEST_GO_ON;
    case KEY_F10:
      return openTuningMenu(link);
    case KEY_ESC:
    case KEY_ALT:
      leaveTestScreen(link, lastKey);
      return TEST_LEFT;
    default:
      return TEST_GO_ON;  // F5 has printed through the hot key; other keys do nothing
  }
}

void testModeScreen(RadioLink& link) {
  screenMode = MODE_TEST_MODE;
  helpTopic = HELP_INDEX;
  resetTestModeState();
  st.testChannel = st.savedTestChannel = firstUsedTestChannel();
  saveScreen(TEST_ENTRY_BUFFER);
  if (!sendWithRetry(link, sendChannelAndTone, ERROR_STYLE)) {
    discardScreen(TEST_ENTRY_BUFFER);
    return;
  }
  for (;;) {
    drawTestScreen(TEST_SCREEN_BUFFER);
    helpTopic = fieldTopic();
    const bool tone = st.testField == TEST_FIELD_TONE;
    spaceEndsField = 1;
    editField(tone ? TONE_FIELD_COLUMN : CHANNEL_COLUMN, tone ? TONE_FIELD_ROW : CHANNEL_ROW,
              roleAttr[WINDOWS], FIELD_LENGTH, FIELD_NUMBER, tone ? st.toneIndexText : st.channelText);
    spaceEndsField = 0;
    const int16_t outcome = actOnTestKey(link);
    if (outcome == TEST_LEFT) return;
    if (outcome == TEST_CANCELLED || st.testAborted) {
      discardScreen(TEST_ENTRY_BUFFER);
      return;
    }
    if (lastKey == KEY_ESC) {
      // Esc came back from the tuning screens.
      readCheckBlock(link);
      discardScreen(TEST_ENTRY_BUFFER);
      return;
    }
  }
}

// --- the command ---

int16_t readTestArea(RadioLink& link) {
  link.longTimeout = 0;
  for (uint16_t address = TEST_AREA_FIRST; address <= TEST_AREA_LAST;
       address = static_cast<uint16_t>(address + BLOCK_LENGTH))
    if (readBlock(link, address, transferImage.bytes + address) != 0) return 1;
  for (int16_t record = TEST_RECORD_BASE; record < RECORD_COUNT; ++record) {
    if (isRecordEmpty(record, 0) != 0) continue;
    if (isRecordEmpty(transferImage, record, 0) != 0) continue;
    return 0;
  }
  return 2;
}

int16_t enterTestMode(RadioLink& link) {
  if (readBlock(link, TUNING_BLOCK_OFFSET, transferImage.bytes + TUNING_BLOCK_OFFSET) != 0) return 1;
  if (readBlock(link, TUNING_BLOCK_SECOND, transferImage.bytes + TUNING_BLOCK_SECOND) != 0) return 1;
  std::memcpy(editImage.bytes + TUNING_BLOCK_OFFSET, transferImage.bytes + TUNING_BLOCK_OFFSET,
              TUNING_BLOCK_SIZE);
  if (enterMaintenanceMode(link) != 0) return 1;
  if (sendKeyAction(link, TEST_ENTRY_KEY, RADIO_KEY_PRESS, RADIO_KEY_FORM_TEST_ENTRY) != 0) return 1;
  return sendKeyAction(link, TEST_ENTRY_KEY, RADIO_KEY_RELEASE, RADIO_KEY_FORM_TEST_ENTRY);
}

// The error box with "Error !!", two lines and "Press any key.", then a key.
static void showTestError(const char* upper, const char* lower) {
  showErrorWithLine(upper, lower);
  waitAnyKey();
}

// The test mode command itself; a close of the console meanwhile leaves it through its Esc path.
static void runTestModeCommand(RadioLink& link) {
  for (;;) {
    // The test area check looks at records 16..31 of transferImage, which the reads do not cover:
    // they must hold the edit data, not what an earlier operation left there.
    storeEditImage();
    showNotice("Please wait for reading tuning data.", "");
    const int16_t check = checkRadioModel(link, CHECK_TEST);
    bool linkFailed = false;
    if (check == MODEL_OK) {
      screenMode = MODE_TEST_MODE;
      helpTopic = HELP_TEST_CHANNEL;
      const int16_t area = readTestArea(link);
      if (area == 0 && enterTestMode(link) == 0) {
        testModeScreen(link);
        stopRadioOnce(link);
        link.linkOps.close(link);
        return;
      }
      if (area == 2) {
        link.linkOps.close(link);
        showTestError(nullptr, "Test frequency is none.");
        return;
      }
      linkFailed = true;
    } else if (check == LINK_FAILED) {
      storeEditImage();
      linkFailed = true;
    }
    // The port is given back before a question is asked, as after a failed read or write.
    link.linkOps.close(link);
    if (check == DATA_MISMATCH) showTestError("Model name mismatch", "Execute read from radio.");
    if (!linkFailed) return;
    beep(2);
    if (askConnectionRetry(link, TEST_RETRY_BUFFER, ERROR_STYLE) != 1) return;
  }
}

void testModeCommand(RadioLink& link) {
  setRadioWork(RADIO_WORK_TEST_MODE);
  runTestModeCommand(link);
  setRadioWork(RADIO_WORK_NONE);  // left, the transmitter off and the port given back
}
