// The console's requests beside its keys (a close, Print Screen) and the radio work they wait for.
#include "platform/console_requests.h"

CloseRequest closeRequest = CLOSE_NONE;
static RadioWork work = RADIO_WORK_NONE;
static bool printScreenRequested = false;

void setRadioWork(RadioWork next) {
  work = next;
  // The radio is whole again: a close that waited for it ends the program now.
  if (work == RADIO_WORK_NONE && closeRequest == CLOSE_AFTER_WORK) closeRequest = CLOSE_NOW;
}

RadioWork radioWork() {
  return work;
}

bool radioWorkEndsByItself(RadioWork kind) {
  return kind != RADIO_WORK_TEST_MODE;
}

CloseOutcome requestClose() {
  switch (closeRequest) {
    case CLOSE_NONE:
      closeRequest = work == RADIO_WORK_NONE ? CLOSE_ASK : CLOSE_AFTER_WORK;
      return CLOSE_WAITS;
    case CLOSE_ASK:
    case CLOSE_ASKING:
      // A second close before the question was answered is its answer.
      closeRequest = CLOSE_NOW;
      return CLOSE_WAITS;
    case CLOSE_AFTER_WORK:
    case CLOSE_NOW:
      return CLOSE_AT_ONCE;
  }
  return CLOSE_AT_ONCE;
}

const char* closeWaitText() {
  if (closeRequest != CLOSE_AFTER_WORK) return "";
  switch (work) {
    case RADIO_WORK_READ:
      return "closing after the read";
    case RADIO_WORK_WRITE:
      return "closing after the write";
    case RADIO_WORK_CLEAR_EEPROM:
      return "closing after Clear EEPROM";
    case RADIO_WORK_TEST_MODE:
      return "closing after the test mode";
    case RADIO_WORK_NONE:
      break;
  }
  return "";
}

bool requestPrintScreen() {
  if (work != RADIO_WORK_NONE) return false;
  printScreenRequested = true;
  return true;
}

bool takePrintScreenRequest() {
  bool taken = printScreenRequested;
  printScreenRequested = false;
  return taken;
}

void clearConsoleRequests() {
  closeRequest = CLOSE_NONE;
  work = RADIO_WORK_NONE;
  printScreenRequested = false;
}
