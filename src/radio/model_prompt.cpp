// The model check of the menu commands: the port chosen in Setup opened, the radio judged by
// runModelCheck, and the judgements that need the user shown or asked.
#include "radio/model_prompt.h"

#include "core/radio_image.h"
#include "core/settings.h"
#include "platform/host_devices.h"
#include "radio/model_check.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"
#include "screen/buffer_numbers.h"
#include "screen/dialogs.h"
#include "screen/key_reader.h"
#include "screen/speaker_cursor.h"
#include "screen/text_screen.h"

const char* comPortDevicePath() {
  return comDevicePath[comPort == 1 ? 1 : 0].c_str();
}

ModelCheckResult checkRadioModel(RadioLink& link, int16_t kind) {
  uint8_t expected[IDENTIFICATION_LENGTH];
  expectedIdentification(editImage, expected);
  if (openLink(link, comPortDevicePath()) != 0) return LINK_FAILED;
  const ModelCheckResult result = runModelCheck(link, kind, expected);
  if (result == MODEL_TYPE_NONE) {
    showError("Model type is none.", 1);
    waitAnyKey();
    return CHECK_ABANDONED;
  }
  if (result == MODEL_WRITE_WARNING) {
    beep(2);
    int16_t overwrite = askChoice(MODEL_WARNING_BUFFER, roleAttr[GENERAL_MESSAGE], "Warning !!",
                                  "Model type is wrong. Overwrite ?", 0);
    return overwrite == 1 ? MODEL_OK : CHECK_ABANDONED;
  }
  return result;
}
