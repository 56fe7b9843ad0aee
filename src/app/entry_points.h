// Start-up wires the commands of every subsystem into the tables through which the lower layers
// reach them: the hot keys of the key reader and the dispatch table of the menus.
#pragma once

void wireEntryPoints();       // fill the hot-key and menu tables
void registerMenuCommands();  // fill the menu table with the commands of every subsystem
