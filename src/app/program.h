// Start-up, the main loop and shutdown: the program proper, after the host has been prepared
// (drives, devices, console backend), with the DOS critical-error routine that start-up hooks into
// the PC (the timer tick's hook is app/timer_tick).
#pragma once
#include <cstdint>
#include <string>

void initialiseProgram();  // blink, cursor, hooks, adapter, defaults, colours, timer, number texts
void buildMainScreen();    // the main screen picture of a new data set, shown
void redrawAfterMenus();   // status lines, channel numbers and rows from editImage, after a menu command
void runMainLoop();        // channel table and menus in turn until exitRequested
void shutdownProgram();    // settings written, screen cleared, cursor and hooks restored
int runProgram(bool serviceItems);  // the whole program; serviceItems: started with "tolvik"

// The same with the default drive tree and the program's help file: once the settings are read, a
// newer revision of that file replaces the tree's copy (print_help/help_install).
int runProgram(bool serviceItems, const std::string& treeRoot, const std::string& helpSource);

int16_t recordCriticalError(uint16_t info,
                            uint16_t code);  // the critical-error routine: keeps the first code
int16_t setCriticalErrorHook(int16_t mode, int16_t (*routine)(uint16_t, uint16_t));  // 1 install, 0 remove
void installCriticalErrorHandler();
void removeCriticalErrorHandler();
