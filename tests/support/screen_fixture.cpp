/*
 * Helpers that work on screen text, run the menus and script keys for scenario tests.
 */
#include "screen_fixture.h"

#include "menu/menus.h"
#include "screen/screen_buffers.h"
#include "test_keys.h"

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  // For "  ab " a is 2 and b is 3, so two characters are taken.
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

void runMenuMode() {
  saveScreen(0);
  runMenus();
  restoreScreen(0);
}

void typePath(const std::string& text) {
  type(text);
  for (int i = 0; i < 28; ++i) press(K_DEL);
  press(K_ENTER);
}
