// The generic channel-list CSV: the channels of an image as rows, and the rows of a list, checked
// and noted, into an image.
#include "files/channel_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/frequency.h"
#include "core/model_table.h"
#include "core/signal_code.h"
#include "core/text_number.h"

const char* const channelCsvColumns[CHANNEL_CSV_COLUMNS] = {
    "Location",  "Name",     "Frequency",    "Duplex",      "Offset",    "Tone", "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode",  "CrossMode", "Mode", "TStep",
    "Skip",      "Power",    "Comment",      "BusyLockout", "BeatShift",
};

// The columns by their place in channelCsvColumns.
enum ChannelCsvColumn : int16_t {
  COL_LOCATION,
  COL_NAME,
  COL_FREQUENCY,
  COL_DUPLEX,
  COL_OFFSET,
  COL_TONE,
  COL_RTONE,
  COL_CTONE,
  COL_DTCS,
  COL_POLARITY,
  COL_RX_DTCS,
  COL_CROSS_MODE,
  COL_MODE,
  COL_TSTEP,
  COL_SKIP,
  COL_POWER,
  COL_COMMENT,
  COL_BUSY_LOCKOUT,
  COL_BEAT_SHIFT,
};

static constexpr double UNITS_PER_MHZ = 100000.0;                // 10 Hz units in a megahertz
static constexpr double CHANNEL_CSV_LARGEST_SHIFT_MHZ = 1000.0;  // above every band's highest frequency
static const char* const UNUSED_TONE = "88.5";  // what a tone column holds when no tone uses it
static const char* const UNUSED_DTCS = "023";   // the same for a DTCS code column
// The radio has one transmit power, set by its tuning, not one per channel; readers of the format
// want a power on every row, so each carries a hand-held's usual 5 W (an import ignores it).
static const char* const EXPORTED_POWER = "5.0W";

// ---------------------------------------------------------------------------------------------
// Export

// One side's signalling as the format sees it.
enum SignalKind : int16_t { SIGNAL_NONE, SIGNAL_TONE, SIGNAL_DSG };
struct SideSignal {
  int16_t kind;
  int16_t tenths;  // a tone in tenths of a hertz
  char digits[4];  // a DSG code's three octal digits
  bool inverted;   // a DSG code sent or expected inverted ('I'; the format's R)
};

static SideSignal sideSignal(uint16_t value) {
  SideSignal s{SIGNAL_NONE, 0, {0}, false};
  if (value == SIGNAL_CODE_OFF || value == 0x7FFF) return s;
  if (value & 0x8000) {
    s.kind = SIGNAL_DSG;
    s.digits[0] = static_cast<char>('0' + ((value >> 8) & 0x0F));
    s.digits[1] = static_cast<char>('0' + ((value >> 4) & 0x0F));
    s.digits[2] = static_cast<char>('0' + (value & 0x0F));
    s.inverted = (value & 0x4000) != 0;
    return s;
  }
  s.kind = SIGNAL_TONE;
  s.tenths = static_cast<int16_t>(((value >> 12) & 0x03) * 1000 + ((value >> 8) & 0x0F) * 100 +
                                  ((value >> 4) & 0x0F) * 10 + (value & 0x0F));
  return s;
}

static bool sameSignal(const SideSignal& a, const SideSignal& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == SIGNAL_TONE) return a.tenths == b.tenths;
  if (a.kind == SIGNAL_DSG) return std::memcmp(a.digits, b.digits, 3) == 0 && a.inverted == b.inverted;
  return true;
}

// A frequency in MHz with six decimals, exactly: the stored value has five.
static std::string megahertzText(int64_t units) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%05lld0", static_cast<long long>(units / 100000),
                static_cast<long long>(units % 100000));
  return text;
}

static std::string toneText(int16_t tenths) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
  return text;
}

static char polarityLetter(const SideSignal& s) {
  return s.kind == SIGNAL_DSG && s.inverted ? 'R' : 'N';
}

// The tone columns of a channel: Tone, rToneFreq, cToneFreq, DtcsCode, DtcsPolarity, RxDtcsCode,
// CrossMode, from what it sends (encode) and what it listens for (decode).
static void toneColumns(const SideSignal& send, const SideSignal& listen, std::string* cells) {
  std::string& mode = cells[COL_TONE];
  std::string& cross = cells[COL_CROSS_MODE];
  cells[COL_RTONE] = UNUSED_TONE;
  cells[COL_CTONE] = UNUSED_TONE;
  cells[COL_DTCS] = UNUSED_DTCS;
  cells[COL_RX_DTCS] = UNUSED_DTCS;
  cells[COL_POLARITY] = std::string(1, polarityLetter(send)) + polarityLetter(listen);
  cross = "Tone->Tone";
  if (send.kind == SIGNAL_TONE) cells[COL_RTONE] = toneText(send.tenths);
  if (send.kind == SIGNAL_DSG) cells[COL_DTCS] = std::string(send.digits, 3);
  if (listen.kind == SIGNAL_TONE) cells[COL_CTONE] = toneText(listen.tenths);
  if (listen.kind == SIGNAL_DSG) cells[COL_RX_DTCS] = std::string(listen.digits, 3);

  if (send.kind == SIGNAL_NONE && listen.kind == SIGNAL_NONE) {
    mode = "";
  } else if (send.kind == SIGNAL_TONE && listen.kind == SIGNAL_NONE) {
    mode = "Tone";
  } else if (send.kind == SIGNAL_TONE && sameSignal(send, listen)) {
    mode = "TSQL";
    cells[COL_RTONE] = UNUSED_TONE;
  } else if (send.kind == SIGNAL_DSG && sameSignal(send, listen)) {
    mode = "DTCS";
  } else {
    mode = "Cross";
    static const char* const SIDE_NAMES[] = {"", "Tone", "DTCS"};
    cross = std::string(SIDE_NAMES[send.kind]) + "->" + SIDE_NAMES[listen.kind];
  }
}

// Notes on a side that the columns cannot carry exactly: an import would refuse it, or store
// another value.
static void noteUnlisted(int16_t channel, const char* side, uint16_t value, const SideSignal& s,
                         std::vector<ChannelCsvNote>* notes) {
  char text[200] = "";
  int16_t tenths = 0;
  if (s.kind == SIGNAL_TONE && (!toneEntryTenths(s.tenths / 10.0, &tenths) || tenths != s.tenths)) {
    std::snprintf(text, sizeof text,
                  "channel %d: the %s tone %s Hz is outside the tones %.1f-%.1f Hz; an import refuses it",
                  channel, side, toneText(s.tenths).c_str(), TONE_MIN, TONE_MAX);
  } else if (s.kind == SIGNAL_TONE && toneSignalValue(s.tenths) != value) {
    std::snprintf(text, sizeof text,
                  "channel %d: the %s tone is stored as %04X, no tone of code entry; it is written as %s Hz",
                  channel, side, value, toneText(s.tenths).c_str());
  } else if (s.kind == SIGNAL_DSG && !isListedDsgCode(s.digits)) {
    std::snprintf(
        text, sizeof text,
        "channel %d: the %s code D%.3s is not in the list of DSG codes; other programs may refuse it",
        channel, side, s.digits);
  }
  if (text[0] != '\0') notes->push_back({0, text});
}

void buildChannelCsv(const RadioImage& image, std::string* out, std::vector<ChannelCsvNote>* notes) {
  out->clear();
  for (int16_t c = 0; c < CHANNEL_CSV_COLUMNS; ++c) {
    if (c > 0) *out += ',';
    *out += channelCsvColumns[c];
  }
  *out += '\n';
  const int16_t capacity = channelCapacity(image);
  for (int16_t r = 0; r < capacity; ++r) {
    const int64_t rx = frequencyUnits(image, r, 0);
    if (rx < 0) continue;
    const int64_t tx = frequencyUnits(image, r, 1);
    const int16_t channel = static_cast<int16_t>(r + 1);
    const uint8_t* rec = recordPointer(&image, r);
    std::string cells[CHANNEL_CSV_COLUMNS];
    cells[COL_LOCATION] = std::to_string(channel);
    cells[COL_FREQUENCY] = megahertzText(rx);
    cells[COL_OFFSET] = megahertzText(0);
    if (tx < 0) {
      cells[COL_DUPLEX] = "off";
    } else if (tx != rx && std::llabs(tx - rx) <= CHANNEL_CSV_PLAIN_SHIFT_MAX) {
      cells[COL_DUPLEX] = tx > rx ? "+" : "-";
      cells[COL_OFFSET] = megahertzText(std::llabs(tx - rx));
    } else if (tx != rx) {
      cells[COL_DUPLEX] = "split";
      cells[COL_OFFSET] = megahertzText(tx);
    }
    const uint16_t sendValue = readSignalCode(image, r, 1), listenValue = readSignalCode(image, r, 0);
    SideSignal send = sideSignal(sendValue);
    const SideSignal listen = sideSignal(listenValue);
    if (tx < 0 && send.kind != SIGNAL_NONE) {
      char text[160];
      std::snprintf(text, sizeof text, "channel %d: no transmit frequency, so its encode code is not written",
                    channel);
      notes->push_back({0, text});
      send = SideSignal{SIGNAL_NONE, 0, {0}, false};
    }
    noteUnlisted(channel, "encode", sendValue, send, notes);
    noteUnlisted(channel, "decode", listenValue, listen, notes);
    toneColumns(send, listen, cells);
    const uint8_t flags = rec[REC_CHANNEL_FLAGS];
    cells[COL_MODE] = (flags & FLAG_NARROW) ? "NFM" : "FM";
    cells[COL_TSTEP] = rec[REC_RX_STEP625] == 1 ? "6.25" : "5.00";
    cells[COL_POWER] = EXPORTED_POWER;
    cells[COL_BUSY_LOCKOUT] = (flags & FLAG_BUSY_LOCKOUT_OFF) ? "No" : "Yes";
    cells[COL_BEAT_SHIFT] = (flags & FLAG_BEAT_SHIFT_OFF) ? "No" : "Yes";
    for (int16_t c = 0; c < CHANNEL_CSV_COLUMNS; ++c) {
      if (c > 0) *out += ',';
      *out += cells[c];
    }
    *out += '\n';
  }
}

// ---------------------------------------------------------------------------------------------
// Reading CSV text

struct CsvRow {
  int32_t line;                     // the line the row begins on
  std::vector<std::string> fields;  // as written, quotes taken off
};

// Splits CSV text into rows: fields separated by commas, rows by LF, CR LF or CR; a field in
// double quotes may hold commas, line ends and doubled quotes; a UTF-8 byte order mark is skipped,
// and so is a line that begins with '#' (a comment, as channel-list tools write them).
// Returns 0, or the line of a quote that is never closed.
static int32_t splitCsv(std::string_view text, std::vector<CsvRow>* rows) {
  size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  int32_t line = 1;
  // A line end at i: its length (CR LF counts as one), 0 when there is none.
  auto lineEndAt = [&](size_t at) -> size_t {
    if (at >= text.size()) return 0;
    if (text[at] == '\n') return 1;
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return 0;
  };
  while (i < text.size()) {
    if (text[i] == '#') {
      while (i < text.size() && lineEndAt(i) == 0) ++i;
      const size_t end = lineEndAt(i);
      i += end;
      if (end > 0) ++line;
      continue;
    }
    CsvRow row{line, {}};
    for (;;) {
      std::string field;
      if (text[i] == '"') {
        const int32_t quoteLine = line;
        ++i;
        for (;;) {
          if (i >= text.size()) return quoteLine;
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (const size_t end = lineEndAt(i); end > 0) {
            field.append(text.substr(i, end));
            i += end;
            ++line;
            continue;
          }
          field += text[i++];
        }
      }
      // Unquoted text, or what follows a closing quote, runs to the separator.
      while (i < text.size() && text[i] != ',' && lineEndAt(i) == 0) field += text[i++];
      row.fields.push_back(field);
      if (i < text.size() && text[i] == ',') {
        ++i;
        if (i < text.size()) continue;
        row.fields.emplace_back();
      }
      const size_t end = lineEndAt(i);
      i += end;
      if (end > 0) ++line;
      break;
    }
    rows->push_back(std::move(row));
  }
  return 0;
}

// A plain decimal number: digits with at most one point, at least one digit.
static bool readDecimal(const std::string& s, double* out) {
  if (!isPlainDecimal(s.c_str())) return false;
  *out = std::strtod(s.c_str(), nullptr);
  return std::isfinite(*out);
}

static int64_t unitsOf(double megahertz) {
  return static_cast<int64_t>(std::llround(megahertz * UNITS_PER_MHZ));
}

// ---------------------------------------------------------------------------------------------
// Import

// What is wrong with a row, each reason in words.
using RowReasons = std::vector<std::string>;

// A row as it will be stored.
struct CsvChannel {
  int32_t line;  // 0: no row names the channel
  int64_t rxUnits;
  int64_t txUnits;  // -1: no transmit frequency
  // The frequencies as written, in 10 Hz units before the raster, and their texts; a txTyped of
  // -1 when the transmit frequency is the receive frequency or there is none.
  double rxTyped, txTyped;
  std::string rxText, txText;
  char decode[8];  // the texts typed into the Dec and Enc cells ("" off)
  char encode[8];
  int16_t narrow;    // 1 NFM, 0 FM, -1 as the record has it (a new channel: the data set's)
  int16_t busyOff;   // FLAG_BUSY_LOCKOUT_OFF wanted: 1, 0, or -1 as the record has it
  int16_t shiftOff;  // FLAG_BEAT_SHIFT_OFF likewise
  std::vector<std::string> roundedTones;  // a tone the Dec or Enc cell stores rounded to tenths
};

// What an import reads a row with.
struct ImportContext {
  int16_t columnOf[CHANNEL_CSV_COLUMNS];  // place of each column in the file, -1 absent
  size_t headerFields;                    // fields of the header line
  bool renumber;                          // Location is not read
  int16_t capacity;
  char modelName[MODEL_NAME_SIZE];
  const uint8_t* modelCode;
};

static std::string cell(const ImportContext& ctx, const CsvRow& row, int16_t column) {
  const int16_t at = ctx.columnOf[column];
  if (at < 0 || static_cast<size_t>(at) >= row.fields.size()) return "";
  return trimmedText(row.fields[static_cast<size_t>(at)]);
}

static void addReason(RowReasons* reasons, const std::string& format, const std::string& value) {
  char text[240];
  std::snprintf(text, sizeof text, format.c_str(), value.c_str());
  reasons->push_back(text);
}

static std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// A frequency column (MHz) inside the range of frequency entry: its 10 Hz units and the value as
// written in the same units.
static bool readFrequency(const ImportContext& ctx, const std::string& value, const std::string& what,
                          int64_t* units, double* typed, RowReasons* reasons) {
  double x;
  if (!readDecimal(value, &x)) {
    const char* hint = value.find(',') != std::string::npos ? " (a decimal comma? MHz take a point)" : "";
    addReason(reasons, what + " \"%s\" is not a frequency in MHz" + hint, value);
    return false;
  }
  double low, high, unused;
  frequencyEntryRange(ctx.modelCode, &low, &high);
  if (clampFrequencyValue(x, ctx.modelCode, &unused)) {
    char range[64];
    std::snprintf(range, sizeof range, " MHz is outside %.1f-%.1f MHz", low, high);
    addReason(reasons, what + " %s" + range, value);
    return false;
  }
  *units = unitsOf(x);
  *typed = x * UNITS_PER_MHZ;
  return true;
}

// A tone column: a tone the code cells take, as the Dec/Enc cell text; one they store rounded to
// tenths is noted.
static bool readTone(const ImportContext& ctx, const CsvRow& row, int16_t column, char* text,
                     std::vector<std::string>* rounded, RowReasons* reasons) {
  const std::string value = cell(ctx, row, column);
  const std::string name = channelCsvColumns[column];
  double x;
  int16_t tenths = 0;
  if (!readDecimal(value, &x)) {
    addReason(reasons, name + " \"%s\" is not a tone in Hz", value);
    return false;
  }
  if (!toneEntryTenths(x, &tenths)) {
    char range[64];
    std::snprintf(range, sizeof range, " Hz is outside the tones %.1f-%.1f Hz", TONE_MIN, TONE_MAX);
    addReason(reasons, name + " %s" + range, value);
    return false;
  }
  std::snprintf(text, 8, "%5.1f", static_cast<double>(tenths) / 10.0);
  if (std::fabs(x * 10.0 - static_cast<double>(tenths)) > 1e-6)
    rounded->push_back(name + " " + value + " Hz is stored as " + trimmedText(text) + " Hz");
  return true;
}

// A DTCS code column with the polarity letter of its side (N normal, R inverted): "D023N".
static bool readDsg(const ImportContext& ctx, const CsvRow& row, int16_t column, char letter, char* text,
                    RowReasons* reasons) {
  const std::string value = cell(ctx, row, column);
  const std::string name = channelCsvColumns[column];
  bool digitsOnly = !value.empty() && value.size() <= 3;
  for (char c : value) digitsOnly = digitsOnly && c >= '0' && c <= '9';
  if (!digitsOnly) {
    addReason(reasons, name + " \"%s\" is not a code of three digits", value);
    return false;
  }
  const std::string digits = std::string(3 - value.size(), '0') + value;
  // Any three octal digits, as the code cells take them, not only the codes of the picker's list.
  if (digits.find_first_of("89") != std::string::npos) {
    addReason(reasons, name + " %s is not three octal digits", value);
    return false;
  }
  std::snprintf(text, 8, "D%.3s%c", digits.c_str(), letter == 'R' ? 'I' : 'N');
  return true;
}

// The signalling of a row: the Tone column and the columns it uses. *sends tells whether the row
// asks for a code to be sent, also when that code is wrong.
static void readSignalling(const ImportContext& ctx, const CsvRow& row, CsvChannel* ch, bool* sends,
                           RowReasons* reasons) {
  ch->decode[0] = ch->encode[0] = '\0';
  *sends = false;
  const std::string mode = cell(ctx, row, COL_TONE);
  std::string polarity = cell(ctx, row, COL_POLARITY);
  if (polarity.empty()) polarity = "NN";
  for (char& c : polarity) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool polarityGood = polarity.size() == 2 && (polarity[0] == 'N' || polarity[0] == 'R') &&
                            (polarity[1] == 'N' || polarity[1] == 'R');
  // What each side uses: 0 nothing, 1 a tone, 2 a DTCS code; and the columns they come from.
  int16_t send = 0, listen = 0;
  int16_t sendColumn = COL_RTONE, listenColumn = COL_CTONE;
  if (mode.empty()) {
  } else if (sameTextIgnoringCase(mode, "Tone")) {
    send = 1;
  } else if (sameTextIgnoringCase(mode, "TSQL")) {
    send = listen = 1;
    sendColumn = COL_CTONE;
  } else if (sameTextIgnoringCase(mode, "DTCS")) {
    send = listen = 2;
    sendColumn = listenColumn = COL_DTCS;
  } else if (sameTextIgnoringCase(mode, "Cross")) {
    const std::string cross = cell(ctx, row, COL_CROSS_MODE);
    static const char* const CROSS_MODES[] = {"Tone->Tone", "Tone->DTCS", "DTCS->Tone", "DTCS->DTCS",
                                              "DTCS->",     "Tone->",     "->Tone",     "->DTCS"};
    static const int16_t CROSS_SIDES[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 0}, {1, 0}, {0, 1}, {0, 2}};
    constexpr int16_t CROSS_MODE_COUNT = sizeof CROSS_MODES / sizeof CROSS_MODES[0];
    int16_t k = 0;
    while (k < CROSS_MODE_COUNT && !sameTextIgnoringCase(cross, CROSS_MODES[k])) ++k;
    if (k == CROSS_MODE_COUNT) {
      addReason(reasons,
                "CrossMode \"%s\" is none of Tone->Tone, Tone->DTCS, DTCS->Tone, DTCS->DTCS, DTCS->, "
                "Tone->, ->Tone, ->DTCS",
                cross);
      return;
    }
    send = CROSS_SIDES[k][0];
    listen = CROSS_SIDES[k][1];
    if (send == 2) sendColumn = COL_DTCS;
    if (listen == 2) listenColumn = COL_RX_DTCS;
  } else {
    addReason(reasons, "Tone \"%s\" is none of \"\", Tone, TSQL, DTCS, Cross", mode);
    return;
  }
  *sends = send != 0;
  if ((send == 2 || listen == 2) && !polarityGood)
    addReason(reasons, "DtcsPolarity \"%s\" is not two letters N or R (send, then listen)", polarity);
  const char sendLetter = polarityGood ? polarity[0] : 'N', listenLetter = polarityGood ? polarity[1] : 'N';
  if (send == 1) readTone(ctx, row, sendColumn, ch->encode, &ch->roundedTones, reasons);
  if (send == 2) readDsg(ctx, row, sendColumn, sendLetter, ch->encode, reasons);
  if (listen == 1) readTone(ctx, row, listenColumn, ch->decode, &ch->roundedTones, reasons);
  if (listen == 2) readDsg(ctx, row, listenColumn, listenLetter, ch->decode, reasons);
  // TSQL names one tone for both sides: one note of its rounding is enough.
  if (send == 1 && listen == 1 && sendColumn == listenColumn && ch->roundedTones.size() == 2)
    ch->roundedTones.pop_back();
}

// A Yes/No column: 1 for `one`, 0 for the other answer, -1 when empty (the record keeps its bit).
static void readYesNo(const ImportContext& ctx, const CsvRow& row, int16_t column, bool yesIsOne,
                      int16_t* out, RowReasons* reasons) {
  const std::string value = cell(ctx, row, column);
  if (value.empty()) {
    *out = -1;
  } else if (sameTextIgnoringCase(value, "Yes")) {
    *out = yesIsOne ? 1 : 0;
  } else if (sameTextIgnoringCase(value, "No")) {
    *out = yesIsOne ? 0 : 1;
  } else {
    addReason(reasons, std::string(channelCsvColumns[column]) + " \"%s\" is neither Yes nor No", value);
  }
}

// The Location of a row: a channel of the model, or 0 with the reason.
static int16_t readLocation(const ImportContext& ctx, const CsvRow& row, RowReasons* reasons) {
  const std::string loc = cell(ctx, row, COL_LOCATION);
  bool digitsOnly = !loc.empty() && loc.size() <= 6;
  for (char c : loc) digitsOnly = digitsOnly && c >= '0' && c <= '9';
  if (loc.empty()) {
    reasons->push_back("no Location");
    return 0;
  }
  if (!digitsOnly) {
    addReason(reasons, "Location \"%s\" is not a channel number", loc);
    return 0;
  }
  const long number = std::strtol(loc.c_str(), nullptr, 10);
  if (number < 1 || number > ctx.capacity) {
    char text[160];
    std::snprintf(text, sizeof text, "Location %ld is outside the channels 1-%d of the %s", number,
                  ctx.capacity, ctx.modelName);
    reasons->push_back(text);
    return 0;
  }
  return static_cast<int16_t>(number);
}

// The Duplex and Offset of a row: its transmit frequency, from the receive frequency when the row
// has one (haveRx).
static void readTransmit(const ImportContext& ctx, const CsvRow& row, bool haveRx, CsvChannel* ch,
                         RowReasons* reasons) {
  const std::string duplex = cell(ctx, row, COL_DUPLEX);
  const std::string offsetText = cell(ctx, row, COL_OFFSET);
  ch->txTyped = -1;
  if (duplex.empty()) {
    ch->txUnits = ch->rxUnits;
  } else if (sameTextIgnoringCase(duplex, "off")) {
    ch->txUnits = -1;
  } else if (sameTextIgnoringCase(duplex, "split")) {
    ch->txText = offsetText;
    readFrequency(ctx, offsetText, "the transmit frequency (Offset of split)", &ch->txUnits, &ch->txTyped,
                  reasons);
  } else if (duplex == "+" || duplex == "-") {
    double offset;
    if (!readDecimal(offsetText, &offset)) {
      addReason(reasons, "Offset \"%s\" is not a shift in MHz", offsetText);
    } else if (offset > CHANNEL_CSV_LARGEST_SHIFT_MHZ) {
      // A shift beyond every band cannot give a transmit frequency (and would not fit the units).
      addReason(reasons, "Offset %s MHz puts the transmit frequency outside every band", offsetText);
    } else if (haveRx) {
      const double sign = duplex == "+" ? 1.0 : -1.0;
      const int64_t tx = ch->rxUnits + (duplex == "+" ? unitsOf(offset) : -unitsOf(offset));
      ch->txText = megahertzText(tx < 0 ? 0 : tx);
      double unused;
      if (readFrequency(ctx, ch->txText, "the transmit frequency", &ch->txUnits, &unused, reasons))
        ch->txTyped = ch->rxTyped + sign * offset * UNITS_PER_MHZ;
    }
  } else {
    addReason(reasons, "Duplex \"%s\" is none of \"\", +, -, split, off", duplex);
  }
}

// One row into a channel; every reason the radio cannot hold it in `reasons`. *location is the
// row's channel (0 when renumbering or when it names none).
static void readRow(const ImportContext& ctx, const CsvRow& row, int16_t* location, CsvChannel* ch,
                    RowReasons* reasons) {
  if (row.fields.size() > ctx.headerFields) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%zu fields where the header has %zu (a comma in a value, such as a decimal comma, needs "
                  "quotes)",
                  row.fields.size(), ctx.headerFields);
    reasons->push_back(text);
  }
  *location = ctx.renumber ? 0 : readLocation(ctx, row, reasons);
  ch->line = row.line;
  ch->rxText = cell(ctx, row, COL_FREQUENCY);
  bool haveRx = false;
  if (ch->rxText.empty()) {
    reasons->push_back("no Frequency");
  } else {
    haveRx = readFrequency(ctx, ch->rxText, "Frequency", &ch->rxUnits, &ch->rxTyped, reasons);
  }
  readTransmit(ctx, row, haveRx, ch, reasons);

  bool sends = false;
  readSignalling(ctx, row, ch, &sends, reasons);
  if (sameTextIgnoringCase(cell(ctx, row, COL_DUPLEX), "off") && sends)
    addReason(reasons, "Duplex off leaves no transmit frequency to send the %s code on",
              cell(ctx, row, COL_TONE));

  const std::string mode = cell(ctx, row, COL_MODE);
  if (mode.empty()) {
    ch->narrow = -1;
  } else if (sameTextIgnoringCase(mode, "FM")) {
    ch->narrow = 0;
  } else if (sameTextIgnoringCase(mode, "NFM")) {
    ch->narrow = 1;
  } else {
    addReason(reasons, "Mode \"%s\": the radio has FM (wide) and NFM (narrow) only", mode);
  }
  readYesNo(ctx, row, COL_BUSY_LOCKOUT, false, &ch->busyOff, reasons);
  readYesNo(ctx, row, COL_BEAT_SHIFT, false, &ch->shiftOff, reasons);
}

static void frequencyText(int64_t units, char* text) {
  formatFrequencyValue(static_cast<double>(units) / UNITS_PER_MHZ, text);
}

static uint8_t withBit(uint8_t flags, uint8_t bit, int16_t wanted) {
  if (wanted < 0) return flags;
  return static_cast<uint8_t>(wanted ? (flags | bit) : (flags & ~bit));
}

// A channel stored as typing it into the cells stores it: the Rx frequency (a new channel
// transmits on it and takes the data set's Wide/Narrow setting), the Tx frequency (a first one
// starts with the decode code; clearing it clears the encode code), the codes, then the toggles.
static void storeChannel(RadioImage& image, int16_t r, const CsvChannel& ch, uint8_t narrowSetting) {
  char text[16];
  frequencyText(ch.rxUnits, text);
  storeReceiveFrequency(image, r, text, narrowSetting);
  if (ch.txUnits < 0) {
    if (isRecordEmpty(image, r, 1) == 0) clearTransmitFrequency(image, r);
  } else {
    frequencyText(ch.txUnits, text);
    storeTransmitFrequency(image, r, text);
  }
  char code[8];
  std::memcpy(code, ch.decode, sizeof code);
  storeSignalCode(image, r, 0, code, nullptr);
  if (ch.txUnits >= 0) {
    std::memcpy(code, ch.encode, sizeof code);
    storeSignalCode(image, r, 1, code, nullptr);
  }
  uint8_t& flags = recordPointer(&image, r)[REC_CHANNEL_FLAGS];
  flags = withBit(flags, FLAG_NARROW, ch.narrow);
  flags = withBit(flags, FLAG_BUSY_LOCKOUT_OFF, ch.busyOff);
  flags = withBit(flags, FLAG_BEAT_SHIFT_OFF, ch.shiftOff);
}

// A stored frequency of a channel that is not the one written (put on the raster, or rounded to
// 10 Hz): noted with the raster it is on.
static void noteRaster(const RadioImage& image, int16_t r, int16_t side, const std::string& what,
                       const std::string& typedText, double typed, std::vector<std::string>* notes) {
  const int64_t stored = frequencyUnits(image, r, side);
  if (stored < 0 || std::fabs(static_cast<double>(stored) - typed) < 1e-3) return;
  char text[200];
  const bool on625 = recordPointer(&image, r)[side == 0 ? REC_RX_STEP625 : REC_TX_STEP625] == 1;
  std::snprintf(text, sizeof text, "%s %.40s MHz is stored as %.5f MHz (the %s kHz raster)", what.c_str(),
                typedText.c_str(), static_cast<double>(stored) / UNITS_PER_MHZ, on625 ? "6.25" : "5");
  notes->push_back(text);
}

// A stored frequency outside the band of the image's model: noted.
static void noteBand(const RadioImage& image, int16_t r, int16_t side, const char* what,
                     std::vector<std::string>* notes) {
  int16_t low, high;
  const int64_t stored = frequencyUnits(image, r, side);
  if (stored < 0 || !bandRange(image, &low, &high)) return;
  if (stored >= low * static_cast<int64_t>(UNITS_PER_MHZ) &&
      stored <= high * static_cast<int64_t>(UNITS_PER_MHZ))
    return;
  char label[BAND_LABEL_SIZE], name[MODEL_NAME_SIZE], text[200];
  bandLabel(image, label);
  modelName(image, name);
  std::snprintf(text, sizeof text, "%s %.5f MHz is outside the band of the %s, %s", what,
                static_cast<double>(stored) / UNITS_PER_MHZ, name, label);
  notes->push_back(text);
}

// What is stored otherwise than the row wrote it: its frequencies on the raster, a rounded tone,
// a frequency outside the model's band, and a width other than the radio's Wide/Narrow setting
// (`shownNarrow`, the one the main screen shows for every channel).
static std::string storedOtherwise(const RadioImage& image, int16_t r, const CsvChannel& ch,
                                   uint8_t shownNarrow) {
  std::vector<std::string> notes;
  noteRaster(image, r, 0, "Frequency", ch.rxText, ch.rxTyped, &notes);
  if (ch.txTyped >= 0) noteRaster(image, r, 1, "the transmit frequency", ch.txText, ch.txTyped, &notes);
  notes.insert(notes.end(), ch.roundedTones.begin(), ch.roundedTones.end());
  noteBand(image, r, 0, "the receive frequency", &notes);
  if (frequencyUnits(image, r, 1) != frequencyUnits(image, r, 0))
    noteBand(image, r, 1, "the transmit frequency", &notes);
  const uint8_t narrow = (recordPointer(&image, r)[REC_CHANNEL_FLAGS] & FLAG_NARROW) ? 1 : 0;
  if (narrow != shownNarrow)
    notes.push_back(std::string(narrow ? "Narrow (NFM)" : "Wide (FM)") + ", where the radio's Wide/Narrow " +
                    "setting is " + (shownNarrow ? "Narrow" : "Wide") + " (one setting for every channel)");
  if (notes.empty()) return "";
  return "channel " + std::to_string(r + 1) + ": " + joined(notes);
}

// The header: the place of each known column; false with the reason when it is no header.
static bool readHeader(const CsvRow& row, ImportContext* ctx, std::string* why) {
  for (int16_t& at : ctx->columnOf) at = -1;
  ctx->headerFields = row.fields.size();
  for (size_t k = 0; k < row.fields.size() && k < 1000; ++k) {
    const std::string name = trimmedText(row.fields[k]);
    for (int16_t c = 0; c < CHANNEL_CSV_COLUMNS; ++c) {
      if (!sameTextIgnoringCase(name, channelCsvColumns[c])) continue;
      if (ctx->columnOf[c] >= 0) {
        *why = std::string("the header names the column ") + channelCsvColumns[c] + " twice";
        return false;
      }
      ctx->columnOf[c] = static_cast<int16_t>(k);
    }
  }
  if (ctx->columnOf[COL_FREQUENCY] < 0 || (!ctx->renumber && ctx->columnOf[COL_LOCATION] < 0)) {
    *why = ctx->renumber ? "the first line is no header naming the column Frequency"
                         : "the first line is no header naming the columns Location and Frequency";
    return false;
  }
  return true;
}

static bool isBlankRow(const CsvRow& row) {
  for (const std::string& field : row.fields)
    if (!trimmedText(field).empty()) return false;
  return true;
}

// The channels a list gives stored into the image, and the ones it leaves empty erased; then a
// warning, in the order of the lines, for each channel the image holds otherwise than its row said.
static void storeImportedChannels(const ImportContext& ctx, const CsvChannel* channels, RadioImage* image,
                                  ChannelCsvReport* report) {
  const uint8_t narrowSetting = narrowModeOf(*image, 0);
  for (int16_t r = 0; r < ctx.capacity; ++r) {
    if (channels[r].line != 0) {
      storeChannel(*image, r, channels[r], narrowSetting);
    } else if (isRecordEmpty(*image, r, 0) == 0) {
      // A channel the list leaves empty is erased, as clearing its Rx cell erases it.
      clearReceiveFrequency(*image, r);
    }
  }
  const uint8_t shownNarrow = narrowModeOf(*image, narrowSetting);
  for (int16_t r = 0; r < ctx.capacity; ++r) {
    if (channels[r].line == 0) continue;
    std::string note = storedOtherwise(*image, r, channels[r], shownNarrow);
    if (!note.empty()) report->warnings.push_back({channels[r].line, note});
  }
  std::sort(report->warnings.begin(), report->warnings.end(),
            [](const ChannelCsvNote& a, const ChannelCsvNote& b) { return a.line < b.line; });
}

int16_t importChannelCsv(std::string_view text, const ChannelCsvImportOptions& options, RadioImage* image,
                         ChannelCsvReport* report) {
  *report = ChannelCsvReport{};
  std::vector<ChannelCsvNote>& refusals = report->refusals;
  std::vector<CsvRow> rows;
  if (const int32_t open = splitCsv(text, &rows); open != 0) {
    refusals.push_back({open, "a quoted field is never closed"});
    return CHANNEL_CSV_REFUSED;
  }
  // Lines holding nothing but empty fields are no rows.
  std::erase_if(rows, isBlankRow);
  if (rows.empty()) {
    refusals.push_back({1, "the file holds no header line"});
    return CHANNEL_CSV_REFUSED;
  }
  ImportContext ctx;
  ctx.renumber = options.renumber;
  ctx.capacity = channelCapacity(*image);
  modelName(*image, ctx.modelName);
  ctx.modelCode = image->bytes + MODEL_CODE_OFFSET;
  std::string why;
  if (!readHeader(rows[0], &ctx, &why)) {
    refusals.push_back({rows[0].line, why});
    return CHANNEL_CSV_REFUSED;
  }
  report->rows = static_cast<int32_t>(rows.size() - 1);
  CsvChannel channels[CHANNEL_COUNT] = {};
  int32_t firstLine[CHANNEL_COUNT + 1] = {};  // the first row that names each Location
  int16_t nextChannel = 1;                    // the channel of the next row when renumbering
  for (size_t k = 1; k < rows.size(); ++k) {
    int16_t location = 0;
    CsvChannel ch{};
    RowReasons reasons;
    readRow(ctx, rows[k], &location, &ch, &reasons);
    char text[160];
    if (options.renumber) {
      if (nextChannel > ctx.capacity) {
        std::snprintf(text, sizeof text, "the %d channels of the %s are taken by the rows before it",
                      ctx.capacity, ctx.modelName);
        reasons.push_back(text);
      } else if (reasons.empty()) {
        location = nextChannel++;
      }
    } else if (location > 0) {
      if (firstLine[location] != 0) {
        std::snprintf(text, sizeof text, "Location %d is given twice (first on line %d)", location,
                      static_cast<int>(firstLine[location]));
        reasons.push_back(text);
      } else {
        firstLine[location] = rows[k].line;
      }
    }
    if (!reasons.empty()) {
      refusals.push_back({rows[k].line, joined(reasons)});
      continue;
    }
    channels[location - 1] = std::move(ch);
    ++report->stored;
  }
  if (!refusals.empty() && !options.skipBad) return CHANNEL_CSV_REFUSED;
  if (report->stored == 0 && !options.allowEmpty) return CHANNEL_CSV_EMPTY;

  storeImportedChannels(ctx, channels, image, report);
  return refusals.empty() ? CHANNEL_CSV_TAKEN : CHANNEL_CSV_PARTIAL;
}
