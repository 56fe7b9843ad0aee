// Typed texts read as numbers, the way the C library's atof and atoi read their leading number,
// and the texts of the file formats trimmed and compared.
#include "core/text_number.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

static bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
static bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length of the decimal number that starts at text (after any blanks), 0 when there is none.
static size_t numberLength(const char* text, bool allowFraction) {
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') i++;
  size_t digits = 0;
  while (isDigit(text[i])) i++, digits++;
  if (allowFraction && text[i] == '.') {
    i++;
    while (isDigit(text[i])) i++, digits++;
  }
  if (digits == 0) return 0;
  if (allowFraction && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (text[j] == '+' || text[j] == '-') j++;
    // An exponent counts only with a digit after it: "12e3" has length 4, but "12e" has length 2
    // and reads as 12.
    if (isDigit(text[j])) {
      while (isDigit(text[j])) j++;
      i = j;
    }
  }
  return i;
}

double readTextNumber(const char* text) {
  while (isBlank(*text)) text++;
  size_t length = numberLength(text, true);
  if (length == 0) return 0.0;
  // Convert only the number itself, so strtod cannot read a form of its own beyond it.
  char number[64];
  if (length >= sizeof number) length = sizeof number - 1;
  std::memcpy(number, text, length);
  number[length] = '\0';
  return std::strtod(number, nullptr);
}

int32_t readTextInteger(const char* text) {
  while (isBlank(*text)) text++;
  size_t length = numberLength(text, false);
  if (length == 0) return 0;
  bool negative = text[0] == '-';
  size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  int64_t value = 0;
  for (; i < length; i++) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) {
      // One above INT32_MAX is enough for both signs: negated it is exactly INT32_MIN, and
      // otherwise the limit below lowers it to INT32_MAX. Leaving the loop here keeps the 64-bit
      // sum from overflowing on a long text.
      value = static_cast<int64_t>(INT32_MAX) + 1;
      break;
    }
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int32_t>(value);
}

bool isPlainDecimal(const char* text) {
  int digits = 0, points = 0, length = 0;
  for (const char* c = text; *c != '\0'; ++c, ++length) {
    if (*c >= '0' && *c <= '9')
      ++digits;
    else if (*c == '.')
      ++points;
    else
      return false;
  }
  return digits > 0 && points <= 1 && length <= PLAIN_DECIMAL_MAX;
}

std::string trimmedText(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  }
  return true;
}
