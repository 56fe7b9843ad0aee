// The shell to DOS and the exit confirmation of the File menu and the F3 hot key.
#pragma once
#include <cstdint>

void shellToDos();                     // "Go to dos": the command interpreter under a banner
int16_t confirmExit();                 // "Return to Dos !": 1 confirmed (exitRequested set)
void confirmExitCommand();             // the File menu's eXit item: confirmExit with its guard
void drawShellBanner(int16_t buffer);  // the banner box over a blank screen
