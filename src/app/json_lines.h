// The verbs' JSON lines (--json, and the audit log of --log): one JSON object per line, its fields
// in the order they were set, the version of the format and the kind of record first. Text from
// outside that is not UTF-8 (a port's or a file's name) is kept valid: each byte that is not is
// replaced by U+FFFD.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

using JsonObject = nlohmann::ordered_json;

// The version of the fields of every JSON line the verbs print and log; it changes only when a
// field changes its meaning or goes away (a new field leaves it as it is).
constexpr int JSON_FORMAT_VERSION = 1;

JsonObject jsonRecord(const char* record);       // {"format_version":1,"record":RECORD}
std::string jsonLine(const JsonObject& object);  // the object on one line, and its newline
