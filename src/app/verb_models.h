// zep71r models: the radio models this program knows, from the model and band tables: each model's
// name, stored model code (and the model ID a radio gives, the code backwards), channels, and the
// bands it offers with their frequencies; as text, or one JSON line per model.
#pragma once
#include <string>

#include "app/verb_options.h"

int modelsVerb(const VerbOptions& options);  // EXIT_DONE, or EXIT_FILE when standard output fails
std::string modelsText();                    // the table modelsVerb prints
std::string modelsJson();                    // its JSON lines
