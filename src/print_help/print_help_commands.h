// The entry points of the print-outs and the help: File -> Print(=F5) in the menu table, and the
// F1 and F5 hot keys.
#pragma once

void registerPrintHelpCommands();  // File -> Print, hotKeyActions.showHelp and hotKeyActions.printData
