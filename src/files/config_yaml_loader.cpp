// Loads the YAML module on the first document and reads each document through its reader.
#include "files/config_yaml_loader.h"

#include "platform/program_module.h"

// One shared pointer decides the path: once it is set, documents go straight to that reader, while
// a failed load leaves it null, so the next document tries again.
ConfigYamlReader configYamlReader = nullptr;

bool configYamlReaderReady(std::string* why) {
  if (configYamlReader != nullptr) return true;
  void* entry = nullptr;
  std::string reason;
  if (loadProgramModule(runningProgramPath(), YAML_MODULE_NAME, YAML_MODULE_ENTRY, &entry, &reason) !=
      MODULE_LOADED) {
    *why = "the YAML reader cannot be loaded: " + reason;
    return false;
  }
  // A module built with another version number returns null here, so mismatched tree records are
  // never exchanged.
  configYamlReader = reinterpret_cast<YamlModuleEntry>(entry)(YAML_MODULE_VERSION);
  if (configYamlReader == nullptr) {
    *why = std::string("the YAML reader cannot be loaded: ") + YAML_MODULE_NAME +
           ".so belongs to another build of zep71r";
    return false;
  }
  return true;
}

int16_t readConfigYamlDocument(std::string_view text, ConfigYamlNode* root, ConfigYamlError* error) {
  std::string why;
  // A load failure is reported as a refusal at 0, 0, the document as a whole.
  if (!configYamlReaderReady(&why)) {
    *error = ConfigYamlError{0, 0, why};
    return 1;
  }
  return configYamlReader(text, root, error);
}
