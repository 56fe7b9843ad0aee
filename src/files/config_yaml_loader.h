// The YAML reader of the configuration texts as the program reaches it: readConfigYaml runs in
// the module zep71r-yaml (config_yaml), loaded the first time a document is read, so that a process
// that reads none (the terminal program, the window, most verbs) never loads yaml-cpp. A program
// that links the reader itself (the tests, the fuzz targets) installs it in configYamlReader.
#pragma once
#include <string>
#include <string_view>

#include "files/config_yaml.h"

extern ConfigYamlReader configYamlReader;  // the reader in use; nullptr until the module is loaded

// Load the module where no reader is in use yet: true, or false with the reason in *why (the
// module not installed, or not loadable).
bool configYamlReaderReady(std::string* why);
// The document of a text through the reader in use, as readConfigYaml reads it: 0 with *root, or
// 1 refused with *error (also when no reader can be loaded, with the reason).
int16_t readConfigYamlDocument(std::string_view text, ConfigYamlNode* root, ConfigYamlError* error);
