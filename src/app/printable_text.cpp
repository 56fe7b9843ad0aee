// Outside names made printable: control characters and bytes that are not UTF-8 escaped; bytes as
// hex.
#include "app/printable_text.h"

#include <cstdint>
#include <cstdio>

static void addHex(std::string* out, uint8_t byte) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  *out += escape;
}

// The length of the UTF-8 character at text[at] (2 to 4), or 0 when the bytes there are none.
static size_t utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  // Neither an overlong form, a surrogate, nor past U+10FFFF.
  const uint8_t second = byte(at + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second > 0x9F) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second > 0x8F) return 0;
  return length;
}

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const uint8_t c = static_cast<uint8_t>(text[at]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      addHex(&out, c);
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (const size_t length = utf8Length(text, at); length == 0) {
      addHex(&out, c);
    } else if (c == 0xC2 && static_cast<uint8_t>(text[at + 1]) < 0xA0) {
      // A C1 control (U+0080..U+009F), which some terminals act on.
      addHex(&out, c);
      addHex(&out, static_cast<uint8_t>(text[at + 1]));
      at += 2;
      continue;
    } else {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    ++at;
  }
  return out;
}

std::string hexText(const uint8_t* bytes, size_t count, const char* separator, bool lowerCase) {
  const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += separator;
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return text;
}
