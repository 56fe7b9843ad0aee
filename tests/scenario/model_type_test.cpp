// The Model Type Setup dialog: cycling models and bands, the question before the data are
// re-initialised, and the main screen rebuilt for the new model.
#include "editors/model_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/frequency.h"
#include "core/program_state.h"
#include "core/radio_image.h"
#include "core/settings.h"
#include "editors/channel_table.h"
#include "editors/editor_commands.h"
#include "menu/menus.h"
#include "platform/drive_map.h"
#include "program_fixture.h"
#include "screen/key_codes.h"
#include "screen/key_reader.h"
#include "screen/screen_buffers.h"
#include "screen/text_screen.h"

namespace {

void start() {
  startHeadlessProgramWithScreen();
  applyDefaultColorScheme();
  registerMenuEditorCommands();
  menuState.menuIndex = 1;  // the Model menu
}

void setModelBlock(const char* code, uint8_t band) {
  std::memcpy(editImage.bytes + MODEL_CODE_OFFSET, code, 5);
  editImage.bytes[BAND_BYTE_OFFSET] = band;
}

uint8_t bandByte() {
  return editImage.bytes[BAND_BYTE_OFFSET];
}

void runMenuMode() {
  saveScreen(0);
  runMenus();
  restoreScreen(0);
}

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The dialog's model and band texts.
std::string shownModel() {
  return trimmed(screenText(38, 8, 10));
}
std::string shownBand() {
  return screenText(38, 9, 20);
}

struct Step {
  bool shift;  // Shift+Space instead of Space
  bool band;   // on the Radio Band field (else Model Type)
};

// Opens the dialog on the model block given, applies the steps and records the band byte and the
// model shown after each; leaves with Esc.
void runSteps(const char* code, uint8_t band, const std::vector<Step>& steps, std::vector<int>* bands,
              std::vector<std::string>* models) {
  start();
  setModelBlock(code, band);
  press(K_ENTER);  // Model Type Setup
  bool onBand = false;
  for (const Step& s : steps) {
    if (s.band != onBand) {
      press(K_DOWN);
      onBand = s.band;
    }
    if (s.shift)
      pressWithShift(K_SPACE);
    else
      press(K_SPACE);
    scriptCall([=] {
      bands->push_back(modelDialogBlock[2]);  // the band byte the dialog shows
      models->push_back(shownModel());
    });
  }
  press(K_ESC);
  runMenuMode();
}

TEST(ModelType, CyclingModelsAndBands) {
  const Step M{false, false}, SM{true, false}, B{false, true}, SB{true, true};
  struct Case {
    const char* code;
    uint8_t band;
    std::vector<Step> steps;
    std::vector<int> bands;
    std::vector<std::string> models;
  } cases[] = {
      // The series changes: the band moves into VHF 1.
      {"5052P", 0xF4, {M}, {0x20}, {"RV-4410"}},
      // Back onto the RV-8860Z: UHF 1, then its two bands in turn.
      {"4051P", 0x20, {SM, B, B}, {0xF4, 0xF8, 0xF4}, {"RV-8860Z", "RV-8860Z", "RV-8860Z"}},
      {"8052P", 0xF8, {B, B, B}, {0xFF, 0xFE, 0xF4}, {"RV-8870", "RV-8870", "RV-8870"}},
      {"4051P", 0xF1, {B, SB, SB}, {0xF0, 0xF1, 0xF0}, {"RV-4410(A)", "RV-4410(A)", "RV-4410(A)"}},
      {"8051P", 0xF2, {SB, SB, SB}, {0xF1, 0xF0, 0xF2}, {"RV-4470", "RV-4470", "RV-4470"}},
      {"4051P", 0x20, {M, M}, {0xF0, 0xF0}, {"RV-4470", "RV-4410(A)"}},
      // An unknown model goes on to RV-4470 forward and RV-8860Z backward.
      {"4051P", 0x30, {M}, {0xF0}, {"RV-4470"}},
      {"4051P", 0x30, {SM}, {0xF4}, {"RV-8860Z"}},
  };
  for (const Case& c : cases) {
    std::vector<int> bands;
    std::vector<std::string> models;
    runSteps(c.code, c.band, c.steps, &bands, &models);
    EXPECT_EQ(bands, c.bands) << c.code << " " << int(c.band);
    EXPECT_EQ(models, c.models) << c.code << " " << int(c.band);
    // Leaving with Esc puts the old model and band back.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(editImage.bytes + MODEL_CODE_OFFSET), 5), c.code);
    EXPECT_EQ(bandByte(), c.band);
  }
}

TEST(ModelType, DialogLayoutAndFieldHighlight) {
  start();
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(screenText(21, 5, 1), "\xC9");
    EXPECT_EQ(screenText(22, 6, 38), "          Model Type Setup            ");
    EXPECT_EQ(screenText(22, 8, 16), "  Model Type : [");
    EXPECT_EQ(shownModel(), "RV-4410");
    EXPECT_EQ(shownBand(), "VHF 1: 150 - 174 MHz");
    EXPECT_EQ(screenAttr(24, 8), roleAttr[FEATURE_HIGHLIGHT]);
    EXPECT_EQ(screenAttr(48, 8), roleAttr[FEATURE_HIGHLIGHT]);
    EXPECT_NE(screenAttr(37, 9), roleAttr[FEATURE_HIGHLIGHT]);
    EXPECT_EQ(screenAttr(22, 11), roleAttr[SHADOW]);
    EXPECT_EQ(screenText(2, 24, 10), "\x18,\x19,Enter:");
  });
  press(K_ENTER);  // Enter on the Model Type field moves to the band
  scriptCall([] {
    EXPECT_EQ(screenAttr(37, 9), roleAttr[FEATURE_HIGHLIGHT]);
    EXPECT_EQ(screenAttr(58, 9), roleAttr[FEATURE_HIGHLIGHT]);
    EXPECT_NE(screenAttr(24, 8), roleAttr[FEATURE_HIGHLIGHT]);
    EXPECT_EQ(screenText(2, 24, 15), "\x18,\x19:Move  Space");
  });
  press(K_UP);
  scriptCall([] { EXPECT_EQ(modelField, 0); });
  pressAlt();
  press(K_ESC);  // Alt left the dialog for the Model menu
  runMenuMode();
  EXPECT_EQ(scriptItemsLeft(), 0);
}

TEST(ModelType, ConfirmedChangeInitialisesTheDataForTheNewModel) {
  start();
  std::strcpy(dataFileName, "OLD.DAT");
  encodeFrequency(0, 0, "150.0");
  editImage.bytes[MONI_KEY_FUNCTION_OFFSET] = 0;
  channelTable.currentRow = 1;
  press(K_ENTER);
  press(K_SPACE);  // RV-4410 -> RV-4470
  press(K_ENTER);
  press(K_ENTER);
  scriptCall([] {
    EXPECT_EQ(headlessBeeps(), 2);
    EXPECT_TRUE(screenContains("All data will be initialized."));
    EXPECT_TRUE(screenContains("Warning !!"));
    EXPECT_EQ(screenAttr(43, 13), roleAttr[FEATURE_HIGHLIGHT]);  // Cancel preselected
  });
  press(charKey('o'));
  runMenuMode();  // the menus close by themselves
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(tableResetRequested, 1);
  EXPECT_EQ(channelTable.currentRow, 0);
  EXPECT_STREQ(dataFileName, "ZEP71R.DAT");
  EXPECT_EQ(isRecordEmpty(0, 0), -1);
  EXPECT_EQ(editImage.bytes[MONI_KEY_FUNCTION_OFFSET], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(editImage.bytes + MODEL_CODE_OFFSET), 5), "8051P");
  EXPECT_EQ(bandByte(), 0xF0);
  // The main screen shows the new model and all sixteen channel numbers.
  EXPECT_NE(screenRow(2).find("RV-4470"), std::string::npos);
  EXPECT_NE(screenRow(2).find("ZEP71R.DAT"), std::string::npos);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(std::stoi(screenText(10, 7 + i, 2)), i + 1);
  EXPECT_EQ(screenText(0, 0, 8), "  File  ");
}

// Every answer but Ok (Cancel, Esc, a lone Alt) puts the old model and band back and keeps the
// dialog open.
TEST(ModelType, AQuestionNotConfirmedRestoresTheModelAndKeepsTheDialog) {
  const std::vector<std::pair<const char*, std::function<void()>>> answers = {
      {"Cancel", [] { press(K_ENTER); }},
      {"Esc", [] { press(K_ESC); }},
      {"Alt", [] { pressAlt(); }},
  };
  for (const auto& [what, answer] : answers) {
    SCOPED_TRACE(what);
    start();
    encodeFrequency(0, 0, "150.0");
    bool dialogKept = false;
    press(K_ENTER);
    press(K_SPACE);
    press(K_ENTER);
    press(K_ENTER);
    answer();
    scriptCall([&] {
      dialogKept = screenContains("Model Type Setup");
      EXPECT_EQ(shownModel(), "RV-4410");
      EXPECT_EQ(bandByte(), 0x20);
      // Nothing of the question is left under the dialog.
      EXPECT_FALSE(screenContains("All data will be initialized."));
      EXPECT_FALSE(screenContains("Cancel"));
    });
    press(K_ESC);
    runMenuMode();
    EXPECT_TRUE(dialogKept);
    EXPECT_EQ(scriptItemsLeft(), 0);
    EXPECT_EQ(isRecordEmpty(0, 0), 0);
    EXPECT_EQ(tableResetRequested, 0);
  }
}

TEST(ModelType, EnterWithoutAChangeClosesWithoutAQuestion) {
  start();
  encodeFrequency(0, 0, "150.0");
  uint8_t before[IMAGE_SIZE];
  std::memcpy(before, editImage.bytes, IMAGE_SIZE);
  press(K_ENTER);
  press(K_SPACE);
  pressWithShift(K_SPACE);  // there and back
  press(K_ENTER);
  press(K_ENTER);
  runMenuMode();  // closes the menus without a further key
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(headlessBeeps(), 0);
  EXPECT_EQ(std::memcmp(before, editImage.bytes, IMAGE_SIZE), 0);
  EXPECT_EQ(tableResetRequested, 0);
}

}  // namespace

// A save from inside the dialog stores the model the data were made for, not the one only shown,
// and (like every successful save) closes the dialog; a confirmed exit in the question unwinds it.
TEST(ModelType, SaveAndExitFromInsideTheDialogKeepTheDataConsistent) {
  startHeadlessProgramWithScreen();
  press(K_SPACE);         // RV-4470, not confirmed
  press(functionKey(4));  // save now
  press(K_ENTER);         // "Save file name : ZEP71R.DAT" Ok
  saveScreen(0);
  modelTypeDialog();
  restoreScreen(0);
  EXPECT_EQ(scriptItemsLeft(), 0);
  std::string file = readFileBytes(driveHostDirectory('A') + "/ZEP71R/DATA/ZEP71R.DAT");
  ASSERT_EQ(file.size(), 1074u);
  EXPECT_EQ(file.substr(50 + MODEL_CODE_OFFSET, 5), "4051P");

  press(K_SPACE);         // RV-4470 again
  press(K_ENTER);         // to the band field
  press(K_ENTER);         // "All data will be initialized."
  press(functionKey(3));  // inside the question: exit
  press(K_ENTER);         // "Return to Dos !" Ok
  saveScreen(0);
  modelTypeDialog();
  restoreScreen(0);
  EXPECT_EQ(exitRequested, 1);
  EXPECT_EQ(lastKey, KEY_ESC);
  EXPECT_EQ(scriptItemsLeft(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(editImage.bytes + MODEL_CODE_OFFSET), 5), "4051P");
}
