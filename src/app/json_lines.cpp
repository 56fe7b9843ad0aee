// The verbs' JSON lines made with the JSON library: the record's head, and the line it prints.
#include "app/json_lines.h"

JsonObject jsonRecord(const char* record) {
  JsonObject object;
  object["format_version"] = JSON_FORMAT_VERSION;
  object["record"] = record;
  return object;
}

std::string jsonLine(const JsonObject& object) {
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
