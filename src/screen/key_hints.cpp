// The key-hint line on row 24, its normal and its Shift text.
#include "screen/key_hints.h"

#include <cstring>

#include "screen/key_reader.h"
#include "screen/text_screen.h"

// Copies, so a redraw does not depend on the caller's strings.
static char rememberedHints[128];
static char rememberedShiftHints[128];

// Null becomes an empty text; strncpy adds no NUL after 127 copied characters, so the last byte is
// set here.
static void copyHint(char* to, const char* from) {
  std::strncpy(to, from ? from : "", 127);
  to[127] = '\0';
}

void redrawKeyHints(int16_t buffer) {
  setAttrRun(buffer, 0, 24, roleAttr[BORDER_INFO], 80);
  // Without a Shift text the normal hints stay while Shift is held.
  if (modifierState == MODIFIER_SHIFT && rememberedShiftHints[0] != '\0') {
    putTextWidth(buffer, 2, 24, 78, rememberedShiftHints);
    putHotLetter(buffer, 0, 24, roleAttr[BORDER_INFO], 'S');
    putHotLetter(buffer, 1, 24, roleAttr[BORDER_INFO], '+');
  } else {
    putTextWidth(buffer, 2, 24, 78, rememberedHints);
    // Clears the "S+" a Shift redraw leaves in columns 0 and 1.
    putText(buffer, 0, 24, "  ");
  }
}

void showKeyHints(int16_t buffer, const char* hints, const char* shiftHints) {
  copyHint(rememberedHints, hints);
  copyHint(rememberedShiftHints, shiftHints);
  redrawKeyHints(buffer);
}
