// A YAML document read into a plain tree of the program's own: maps, sequences, scalars and nulls,
// each with the line and column it begins at. The YAML library (yaml-cpp) is used here and nowhere
// else, and its exceptions end here. Anchors and aliases are expanded into the tree; a document is
// refused, with the place and the reason, when it is not YAML, holds more than one document or a
// NUL byte, nests deeper than CONFIG_YAML_MAX_DEPTH, would expand into more values than
// configYamlValueLimit allows (aliases that repeat without end) or more text than
// configYamlTextLimit allows (an alias of a long text repeated), or names a key twice in a map.
//
// Built as the module zep71r-yaml, the one part of the program that links yaml-cpp, which the
// program loads when it first reads a document (config_yaml_loader); the tests link it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int16_t CONFIG_YAML_MAX_DEPTH = 64;  // collections inside collections

// The kinds of value.
enum ConfigYamlKind : int16_t {
  YAML_NULL = 0,      // no value: "key:" alone, or ~
  YAML_SCALAR = 1,    // a text, plain or quoted
  YAML_SEQUENCE = 2,  // [a, b] or "- a" lines
  YAML_MAP = 3,       // {a: 1} or "a: 1" lines
};

struct ConfigYamlNode {
  int16_t kind = YAML_NULL;
  std::string text;                   // a scalar's text, as YAML reads it (quotes and escapes undone)
  int32_t line = 0;                   // 1 = the first line
  int32_t column = 0;                 // 1 = the first column
  std::vector<ConfigYamlNode> items;  // a sequence's items; a map's keys and values, alternately
};

// Why a document was refused.
struct ConfigYamlError {
  int32_t line = 0;  // 0 when it is the document as a whole
  int32_t column = 0;
  std::string text;  // "not YAML: end of sequence flow not found", "the key rx is given twice (...)"
};

// The most values the tree of a text of `size` bytes may hold: a document without aliases never
// comes near it.
size_t configYamlValueLimit(size_t size);
// The most bytes of scalar text the tree of a text of `size` bytes may hold: a document without
// aliases holds fewer than its own size.
size_t configYamlTextLimit(size_t size);
// The document of a text: 0 with *root, or 1 refused with *error.
int16_t readConfigYaml(std::string_view text, ConfigYamlNode* root, ConfigYamlError* error);

// The module's interface: the reader's type, and its one exported function, which gives the reader
// to a program of the same YAML_MODULE_VERSION (nullptr to another).
constexpr uint32_t YAML_MODULE_VERSION = 1;  // changes with the reader's type or the tree's records
constexpr char YAML_MODULE_NAME[] = "zep71r-yaml";
constexpr char YAML_MODULE_ENTRY[] = "zep71rYamlModule";
using ConfigYamlReader = int16_t (*)(std::string_view text, ConfigYamlNode* root, ConfigYamlError* error);
using YamlModuleEntry = ConfigYamlReader (*)(uint32_t version);
extern "C" __attribute__((visibility("default"))) ConfigYamlReader zep71rYamlModule(uint32_t version);
