// Reads a YAML document with yaml-cpp into the program's own tree, refusing what a configuration
// must never be: no YAML, several documents, NUL bytes, deep nesting, aliases without end and keys
// given twice (yaml-cpp itself keeps both of two equal keys without a word).
#include "files/config_yaml.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <exception>
#include <new>
#include <set>
#include <sstream>
#include <utility>

static constexpr size_t VALUES_PER_BYTE = 2;  // a value takes at least half a byte of text
static constexpr size_t VALUES_BEYOND_TEXT = 1000;
static constexpr int DOCUMENT_MARKERS_MAX = 2;  // "---" and "..." lines of a single document
static constexpr size_t TEXT_BYTES_BEYOND_TEXT = 4096;

size_t configYamlValueLimit(size_t size) {
  return VALUES_PER_BYTE * size + VALUES_BEYOND_TEXT;
}

size_t configYamlTextLimit(size_t size) {
  return size + TEXT_BYTES_BEYOND_TEXT;
}

static int16_t refuse(ConfigYamlError* error, int32_t line, int32_t column, const std::string& text) {
  error->line = line;
  error->column = column;
  error->text = text;
  return 1;
}

// The place of the first NUL byte: false when there is none.
static bool findNul(std::string_view text, int32_t* line, int32_t* column) {
  *line = 1;
  *column = 1;
  for (char c : text) {
    if (c == '\0') return true;
    if (c == '\n') {
      ++*line;
      *column = 1;
    } else {
      ++*column;
    }
  }
  return false;
}

// The lines that begin or end a document ("---" and "..." at the start of a line, alone or before
// a blank). More than one document's worth means more than one document: refused before yaml-cpp
// builds each of them.
static int documentMarkers(std::string_view text) {
  int markers = 0;
  for (size_t at = 0; at < text.size();) {
    const std::string_view start = text.substr(at, 4);
    if (start.substr(0, 3) == "---" || start.substr(0, 3) == "...") {
      if (start.size() == 3 || start[3] == ' ' || start[3] == '\t' || start[3] == '\n' || start[3] == '\r')
        ++markers;
    }
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return markers;
}

// yaml-cpp's parser calls these for each event of a document; the documents are only counted.
// (The library's interface is a class of virtual functions; this one stays inside the reader.)
class DocumentCounter : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
  }
  void OnMapEnd() override {}
};

// The documents of a text, counted no further than two. yaml-cpp's own LoadAll never ends on a
// text whose top level holds a ',' that no [ ] or { } opens (", a", "- a\n, b"): its parser takes
// a document that consumes nothing, again and again, until the memory is gone.
static int documentCount(const std::string& text) {
  std::istringstream in(text);
  YAML::Parser parser(in);
  DocumentCounter counter;
  int documents = 0;
  while (documents < 2 && parser.HandleNextDocument(counter)) ++documents;
  return documents;
}

// What a walk over yaml-cpp's nodes has seen.
struct YamlWalk {
  size_t values;
  size_t limit;
  size_t textBytes;  // of the scalars taken into the tree, aliases counted each time
  size_t textLimit;
  ConfigYamlError* error;
};

// A key's text for the check of keys given twice: its kind and its text.
static std::string keyIdentity(const ConfigYamlNode& key) {
  return std::to_string(key.kind) + ":" + key.text;
}

static bool convertNode(const YAML::Node& node, int16_t depth, YamlWalk* walk, ConfigYamlNode* out) {
  if (++walk->values > walk->limit) {
    refuse(walk->error, 0, 0,
           "the document expands into more than " + std::to_string(walk->limit) +
               " values (anchors and aliases that repeat without end?)");
    return false;
  }
  const YAML::Mark mark = node.Mark();
  out->line = mark.line + 1;
  out->column = mark.column + 1;
  switch (node.Type()) {
    case YAML::NodeType::Scalar:
      walk->textBytes += node.Scalar().size();
      if (walk->textBytes > walk->textLimit) {
        // A long scalar repeated through aliases would fill the memory within the value limit.
        refuse(walk->error, out->line, out->column,
               "the document expands into more than " + std::to_string(walk->textLimit) +
                   " bytes of values (anchors and aliases that repeat a long text?)");
        return false;
      }
      out->kind = YAML_SCALAR;
      out->text = node.Scalar();
      return true;
    case YAML::NodeType::Sequence:
    case YAML::NodeType::Map:
      break;
    default:
      out->kind = YAML_NULL;
      return true;
  }
  if (depth >= CONFIG_YAML_MAX_DEPTH) {
    refuse(walk->error, out->line, out->column,
           "nested deeper than " + std::to_string(CONFIG_YAML_MAX_DEPTH) + " levels");
    return false;
  }
  const int16_t inner = static_cast<int16_t>(depth + 1);
  if (node.Type() == YAML::NodeType::Sequence) {
    out->kind = YAML_SEQUENCE;
    for (auto it = node.begin(); it != node.end(); ++it) {
      out->items.emplace_back();
      if (!convertNode(*it, inner, walk, &out->items.back())) return false;
    }
    return true;
  }
  out->kind = YAML_MAP;
  std::set<std::string> keys;
  for (auto it = node.begin(); it != node.end(); ++it) {
    ConfigYamlNode key;
    if (!convertNode(it->first, inner, walk, &key)) return false;
    if (!keys.insert(keyIdentity(key)).second) {
      const std::string name = key.kind == YAML_SCALAR ? key.text : "(a key that is no word)";
      refuse(walk->error, key.line, key.column, "the key " + name + " is given twice in this map");
      return false;
    }
    out->items.push_back(std::move(key));
    out->items.emplace_back();
    if (!convertNode(it->second, inner, walk, &out->items.back())) return false;
  }
  return true;
}

int16_t readConfigYaml(std::string_view text, ConfigYamlNode* root, ConfigYamlError* error) {
  int32_t line = 0, column = 0;
  if (findNul(text, &line, &column))
    return refuse(error, line, column, "a NUL byte: a configuration is text");
  if (documentMarkers(text) > DOCUMENT_MARKERS_MAX) return refuse(error, 0, 0, "more than one YAML document");
  try {
    const std::string whole(text);
    const int documents = documentCount(whole);
    if (documents == 0) return refuse(error, 0, 0, "no YAML document");
    if (documents > 1)
      return refuse(error, 0, 0,
                    documentMarkers(text) == 0 ? "not YAML: a ',' that no [ ] or { } opens"
                                               : "more than one YAML document");
    const YAML::Node document = YAML::Load(whole);
    YamlWalk walk{0, configYamlValueLimit(text.size()), 0, configYamlTextLimit(text.size()), error};
    ConfigYamlNode tree;
    if (!convertNode(document, 0, &walk, &tree)) return 1;
    *root = std::move(tree);
    return 0;
  } catch (const YAML::DeepRecursion& e) {
    return refuse(error, e.mark.line + 1, e.mark.column + 1, "not YAML the program reads: nested too deeply");
  } catch (const YAML::Exception& e) {
    return refuse(error, e.mark.line + 1, e.mark.column + 1, "not YAML: " + e.msg);
  } catch (const std::bad_alloc&) {
    return refuse(error, 0, 0, "not YAML the program can hold in memory");
  } catch (const std::exception& e) {
    return refuse(error, 0, 0, std::string("not YAML: ") + e.what());
  }
}

ConfigYamlReader zep71rYamlModule(uint32_t version) {
  return version == YAML_MODULE_VERSION ? readConfigYaml : nullptr;
}
