// The data editors' entries in the menu table.
#include "editors/editor_commands.h"

#include "editors/model_type.h"
#include "editors/options.h"
#include "editors/test_frequencies.h"
#include "menu/menus.h"

// Puts four dialog functions into menuCommands, indexed by command; nothing is called here, and a
// later assignment to the same entry would replace the dialog.
void registerMenuEditorCommands() {
  menuCommands[CMD_MODEL_TYPE] = modelTypeDialog;
  menuCommands[CMD_KEY_ASSIGNMENT] = keyAssignmentDialog;
  menuCommands[CMD_OPTIONAL_FEATURE] = optionalFeatureDialog;
  menuCommands[CMD_TEST_FREQUENCY] = testFrequencyDialog;
}
