// Start-up, the main loop and shutdown: the program proper, after the host has been prepared
// (drives, devices, console backend).
#pragma once
#include <cstdint>

// The entry points that start-up wires into the lower layers' tables.
void initialiseProgram();           // blink, cursor, hooks, adapter, defaults, colours, timer, number texts
void wireEntryPoints();             // fill the hot-key and menu tables with the commands of every subsystem
void registerMenuCommands();        // fill the menu table with the commands of every subsystem
void buildMainScreen();             // buffer 0: the main screen picture of a new data set, shown
void runMainLoop();                 // channel table and menus in turn until exitRequested
void shutdownProgram();             // settings written, screen cleared, cursor and hooks restored
int runProgram(bool serviceItems);  // the whole program; serviceItems: started with "tolvik"
