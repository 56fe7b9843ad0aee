// The menu entries of the data editors other than the channel table.
#pragma once

void registerMenuEditorCommands();  // Model Type, Key assignment, Optional feature, Test frequency
