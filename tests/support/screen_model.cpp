/*
 * Replays terminal output into a grid of characters. screenModelFeed sorts the bytes into escape
 * sequences, UTF-8 characters and controls, handing ended sequences to applySequence and whole
 * characters to put. What is unfinished stays in the ScreenModel, so output may be split at any
 * byte between two calls. The grid doesn't scroll: moves below the last row leave the cursor on
 * it.
 */
#include "screen_model.h"

#include <cstdlib>

#include "platform/cp437.h"

static constexpr int ROWS = 25, COLUMNS = 80;

static void put(ScreenModel* s, char32_t c) {
  // Column 80 is a waiting position: filling the last cell moves the cursor no further, so a CR
  // sent after a full row still returns to the start of that same row.
  if (s->column >= COLUMNS) {  // the character after the last column goes to the next row
    s->column = 0;
    if (s->row < ROWS - 1) ++s->row;
  }
  s->rows[s->row][s->column++] = c;
}

// The numbers of a CSI sequence's parameters ("12;5" -> 12, 5); missing ones are 0.
static void parameters(const std::string& body, int* first, int* second) {
  *first = std::atoi(body.c_str());
  const size_t semicolon = body.find(';');
  *second = semicolon == std::string::npos ? 0 : std::atoi(body.c_str() + semicolon + 1);
}

static void applySequence(ScreenModel* s) {
  const std::string& q = s->sequence;  // ESC [ ... final
  if (q.size() < 3 || q[1] != '[') return;
  const char final = q.back();
  const std::string body = q.substr(2, q.size() - 3);
  if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '<' || body[0] == '=')) return;
  int a, b;
  parameters(body, &a, &b);
  if (final == 'H') {
    // Parameters count from 1 and the model from 0; a missing one counts as 1. "5;10" gives row 4,
    // column 9.
    s->row = (a > 0 ? a : 1) - 1;
    s->column = (b > 0 ? b : 1) - 1;
  } else if (final == 'C') {
    s->column += a > 0 ? a : 1;
    if (s->column > COLUMNS) s->column = COLUMNS;
  } else if (final == 'D') {
    // From the waiting position the move counts from the last cell: column 80 moved back by 2
    // gives 77.
    s->column = (s->column < COLUMNS ? s->column : COLUMNS - 1) - (a > 0 ? a : 1);
    if (s->column < 0) s->column = 0;
  } else if (final == 'A') {
    s->row -= a > 0 ? a : 1;
    if (s->row < 0) s->row = 0;
  } else if (final == 'B') {
    s->row += a > 0 ? a : 1;
  } else if (final == 'J' && a == 2) {
    for (auto& row : s->rows) row.assign(COLUMNS, U' ');
  } else if (final == 'K') {
    for (int c = s->column; c < COLUMNS; ++c) s->rows[s->row][c] = U' ';
  } else if (final == 'X') {
    for (int c = s->column; c < COLUMNS && c < s->column + (a > 0 ? a : 1); ++c) s->rows[s->row][c] = U' ';
  }
  if (s->row >= ROWS) s->row = ROWS - 1;
}

void screenModelFeed(ScreenModel* s, const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (!s->sequence.empty()) {
      s->sequence.push_back(static_cast<char>(b));
      // CSI ends with a byte from @ to ~; any other escape ends with its second byte.
      const bool csi = s->sequence[1] == '[';
      // The '[' itself lies between @ and ~, so the size must be above 2 before a byte can end a
      // CSI.
      if (s->sequence.size() >= 2 && (!csi || (s->sequence.size() > 2 && b >= 0x40 && b <= 0x7E))) {
        applySequence(s);
        s->sequence.clear();
      }
      continue;
    }
    if (s->partialLeft > 0 && (b & 0xC0) == 0x80) {
      s->partial = (s->partial << 6) | (b & 0x3F);
      if (--s->partialLeft == 0) put(s, s->partial);
      continue;
    }
    s->partialLeft = 0;
    if (b == 0x1B) {
      s->sequence.assign(1, static_cast<char>(0x1B));
    } else if (b == '\r') {
      s->column = 0;
    } else if (b == '\b') {
      if (s->column >= COLUMNS) s->column = COLUMNS - 1;
      if (s->column > 0) --s->column;
    } else if (b == '\n') {
      if (s->row < ROWS - 1) ++s->row;
    } else if (b >= 0xC0) {
      // The lead byte gives the length and the top bits. For C3 A9, C3 leaves 3 with one byte to
      // come, and 3 << 6 | 29h makes E9h.
      s->partial = b & (b >= 0xF0 ? 0x07 : (b >= 0xE0 ? 0x0F : 0x1F));
      s->partialLeft = b >= 0xF0 ? 3 : (b >= 0xE0 ? 2 : 1);
    } else if (b >= 0x20 && b != 0x7F) {
      put(s, b);
    }
  }
}

std::string screenModelRow(const ScreenModel& s, int row) {
  std::string out;
  for (char32_t c : s.rows[row]) appendUtf8(out, c);
  return out;
}

bool screenModelContains(const ScreenModel& s, const std::string& text) {
  for (int row = 0; row < ROWS; ++row)
    if (screenModelRow(s, row).find(text) != std::string::npos) return true;
  return false;
}
