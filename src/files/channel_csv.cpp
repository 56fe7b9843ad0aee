#include "files/channel_csv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/frequency.h"
#include "core/model_table.h"
#include "core/signal_code.h"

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

// Notes on a side that an import would refuse.
static void noteUnlisted(int16_t channel, const char* side, const SideSignal& s,
                         std::vector<ChannelCsvNote>* notes) {
  char text[160] = "";
  if (s.kind == SIGNAL_TONE && !isListedTone(s.tenths)) {
    std::snprintf(text, sizeof text,
                  "channel %d: the %s tone %s Hz is not in the signalling table; an import refuses it",
                  channel, side, toneText(s.tenths).c_str());
  } else if (s.kind == SIGNAL_DSG && !isListedDsgCode(s.digits)) {
    std::snprintf(text, sizeof text, "channel %d: the %s code D%.3s is no DSG code; an import refuses it",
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
    SideSignal send = sideSignal(readSignalCode(image, r, 1));
    const SideSignal listen = sideSignal(readSignalCode(image, r, 0));
    if (tx < 0 && send.kind != SIGNAL_NONE) {
      char text[160];
      std::snprintf(text, sizeof text, "channel %d: no transmit frequency, so its encode code is not written",
                    channel);
      notes->push_back({0, text});
      send = SideSignal{SIGNAL_NONE, 0, {0}, false};
    }
    noteUnlisted(channel, "encode", send, notes);
    noteUnlisted(channel, "decode", listen, notes);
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
// double quotes may hold commas, line ends and doubled quotes; a UTF-8 byte order mark is skipped.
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

static std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

static bool equalsIgnoringCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t k = 0; k < n; ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  }
  return true;
}

// A plain decimal number: digits with at most one point, at least one digit.
static bool readDecimal(const std::string& s, double* out) {
  int digits = 0, points = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  if (digits == 0 || points > 1 || s.size() > 20) return false;
  *out = std::strtod(s.c_str(), nullptr);
  return std::isfinite(*out);
}

static int64_t unitsOf(double megahertz) {
  return static_cast<int64_t>(std::llround(megahertz * UNITS_PER_MHZ));
}

// ---------------------------------------------------------------------------------------------
// Import

// A row as it will be stored.
struct CsvChannel {
  int32_t line;       // 0: no row names the channel
  bool hasFrequency;  // false: the row leaves the channel empty
  int64_t rxUnits;
  int64_t txUnits;  // -1: no transmit frequency
  char decode[8];   // the texts typed into the Dec and Enc cells ("" off)
  char encode[8];
  int16_t narrow;    // 1 NFM, 0 FM, -1 as the record has it (a new channel: the data set's)
  int16_t busyOff;   // FLAG_BUSY_LOCKOUT_OFF wanted: 1, 0, or -1 as the record has it
  int16_t shiftOff;  // FLAG_BEAT_SHIFT_OFF likewise
};

// What an import reads a row with.
struct ImportContext {
  int16_t columnOf[CHANNEL_CSV_COLUMNS];  // place of each column in the file, -1 absent
  int16_t capacity;
  char modelName[MODEL_NAME_SIZE];
  const uint8_t* modelCode;
};

static std::string cell(const ImportContext& ctx, const CsvRow& row, int16_t column) {
  const int16_t at = ctx.columnOf[column];
  if (at < 0 || static_cast<size_t>(at) >= row.fields.size()) return "";
  return trimmed(row.fields[static_cast<size_t>(at)]);
}

// The text of a refusal; returns false so that a check can end with it.
static bool refuse(std::string* why, const char* format, const std::string& value) {
  char text[200];
  std::snprintf(text, sizeof text, format, value.c_str());
  *why = text;
  return false;
}

// A frequency column (MHz) inside the range of frequency entry.
static bool readFrequency(const ImportContext& ctx, const std::string& value, const char* what,
                          int64_t* units, std::string* why) {
  double x;
  if (!readDecimal(value, &x))
    return refuse(why, (std::string(what) + " \"%s\" is not a frequency in MHz").c_str(), value);
  double low, high, unused;
  frequencyEntryRange(ctx.modelCode, &low, &high);
  if (clampFrequencyValue(x, ctx.modelCode, &unused)) {
    char range[64];
    std::snprintf(range, sizeof range, " MHz is outside %.1f-%.1f MHz", low, high);
    return refuse(why, (std::string(what) + " %s" + range).c_str(), value);
  }
  *units = unitsOf(x);
  return true;
}

// A tone column: one of the signalling table's tones, as the Dec/Enc cell text.
static bool readTone(const ImportContext& ctx, const CsvRow& row, int16_t column, char* text,
                     std::string* why) {
  const std::string value = cell(ctx, row, column);
  const std::string name = channelCsvColumns[column];
  double x;
  if (!readDecimal(value, &x)) return refuse(why, (name + " \"%s\" is not a tone in Hz").c_str(), value);
  const long tenths = std::lround(x * 10.0);
  if (std::fabs(x * 10.0 - static_cast<double>(tenths)) > 1e-6 || tenths > 9999 ||
      !isListedTone(static_cast<int16_t>(tenths)))
    return refuse(why, (name + " %s is not a tone of the signalling table").c_str(), value);
  std::snprintf(text, 8, "%5.1f", static_cast<double>(tenths) / 10.0);
  return true;
}

// A DTCS code column with the polarity letter of its side (N normal, R inverted): "D023N".
static bool readDsg(const ImportContext& ctx, const CsvRow& row, int16_t column, char letter, char* text,
                    std::string* why) {
  const std::string value = cell(ctx, row, column);
  const std::string name = channelCsvColumns[column];
  bool digitsOnly = !value.empty() && value.size() <= 3;
  for (char c : value) digitsOnly = digitsOnly && c >= '0' && c <= '9';
  if (!digitsOnly) return refuse(why, (name + " \"%s\" is not a code of three digits").c_str(), value);
  const std::string digits = std::string(3 - value.size(), '0') + value;
  if (!isListedDsgCode(digits.c_str())) return refuse(why, (name + " %s is no DSG code").c_str(), value);
  std::snprintf(text, 8, "D%s%c", digits.c_str(), letter == 'R' ? 'I' : 'N');
  return true;
}

// The signalling of a row: the Tone column and the columns it uses.
static bool readSignalling(const ImportContext& ctx, const CsvRow& row, CsvChannel* ch, std::string* why) {
  ch->decode[0] = ch->encode[0] = '\0';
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
  } else if (equalsIgnoringCase(mode, "Tone")) {
    send = 1;
  } else if (equalsIgnoringCase(mode, "TSQL")) {
    send = listen = 1;
    sendColumn = COL_CTONE;
  } else if (equalsIgnoringCase(mode, "DTCS")) {
    send = listen = 2;
    sendColumn = listenColumn = COL_DTCS;
  } else if (equalsIgnoringCase(mode, "Cross")) {
    const std::string cross = cell(ctx, row, COL_CROSS_MODE);
    static const char* const CROSS_MODES[] = {"Tone->Tone", "Tone->DTCS", "DTCS->Tone", "DTCS->DTCS",
                                              "DTCS->",     "->Tone",     "->DTCS"};
    static const int16_t CROSS_SIDES[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 0}, {0, 1}, {0, 2}};
    int16_t k = 0;
    while (k < 7 && !equalsIgnoringCase(cross, CROSS_MODES[k])) ++k;
    if (k == 7)
      return refuse(why,
                    "CrossMode \"%s\" is none of Tone->Tone, Tone->DTCS, DTCS->Tone, DTCS->DTCS, DTCS->, "
                    "->Tone, ->DTCS",
                    cross);
    send = CROSS_SIDES[k][0];
    listen = CROSS_SIDES[k][1];
    if (send == 2) sendColumn = COL_DTCS;
    if (listen == 2) listenColumn = COL_RX_DTCS;
  } else {
    return refuse(why, "Tone \"%s\" is none of \"\", Tone, TSQL, DTCS, Cross", mode);
  }
  if ((send == 2 || listen == 2) && !polarityGood)
    return refuse(why, "DtcsPolarity \"%s\" is not two letters N or R (send, then listen)", polarity);
  if (send == 1 && !readTone(ctx, row, sendColumn, ch->encode, why)) return false;
  if (send == 2 && !readDsg(ctx, row, sendColumn, polarity[0], ch->encode, why)) return false;
  if (listen == 1 && !readTone(ctx, row, listenColumn, ch->decode, why)) return false;
  if (listen == 2 && !readDsg(ctx, row, listenColumn, polarity[1], ch->decode, why)) return false;
  return true;
}

// A Yes/No column: 1 for `one`, 0 for the other answer, -1 when empty (the record keeps its bit).
static bool readYesNo(const ImportContext& ctx, const CsvRow& row, int16_t column, bool yesIsOne,
                      int16_t* out, std::string* why) {
  const std::string value = cell(ctx, row, column);
  if (value.empty()) {
    *out = -1;
  } else if (equalsIgnoringCase(value, "Yes")) {
    *out = yesIsOne ? 1 : 0;
  } else if (equalsIgnoringCase(value, "No")) {
    *out = yesIsOne ? 0 : 1;
  } else {
    return refuse(why, (std::string(channelCsvColumns[column]) + " \"%s\" is neither Yes nor No").c_str(),
                  value);
  }
  return true;
}

// One row into a channel; false with the reason when the radio cannot hold it.
static bool readRow(const ImportContext& ctx, const CsvRow& row, int16_t* location, CsvChannel* ch,
                    std::string* why) {
  const std::string loc = cell(ctx, row, COL_LOCATION);
  bool digitsOnly = !loc.empty() && loc.size() <= 6;
  for (char c : loc) digitsOnly = digitsOnly && c >= '0' && c <= '9';
  if (!digitsOnly) return refuse(why, "Location \"%s\" is not a channel number", loc);
  const long number = std::strtol(loc.c_str(), nullptr, 10);
  if (number < 1 || number > ctx.capacity) {
    char text[160];
    std::snprintf(text, sizeof text, "Location %ld is outside the channels 1-%d of the %s", number,
                  ctx.capacity, ctx.modelName);
    *why = text;
    return false;
  }
  *location = static_cast<int16_t>(number);
  ch->line = row.line;
  const std::string frequency = cell(ctx, row, COL_FREQUENCY);
  ch->hasFrequency = !frequency.empty();
  if (!ch->hasFrequency) return true;
  if (!readFrequency(ctx, frequency, "Frequency", &ch->rxUnits, why)) return false;

  const std::string duplex = cell(ctx, row, COL_DUPLEX);
  const std::string offsetText = cell(ctx, row, COL_OFFSET);
  if (duplex.empty()) {
    ch->txUnits = ch->rxUnits;
  } else if (equalsIgnoringCase(duplex, "off")) {
    ch->txUnits = -1;
  } else if (equalsIgnoringCase(duplex, "split")) {
    if (!readFrequency(ctx, offsetText, "the transmit frequency (Offset of split)", &ch->txUnits, why))
      return false;
  } else if (duplex == "+" || duplex == "-") {
    double offset;
    if (!readDecimal(offsetText, &offset))
      return refuse(why, "Offset \"%s\" is not a shift in MHz", offsetText);
    // A shift beyond every band cannot give a transmit frequency (and would not fit the units).
    if (offset > CHANNEL_CSV_LARGEST_SHIFT_MHZ)
      return refuse(why, "Offset %s MHz puts the transmit frequency outside every band", offsetText);
    const int64_t tx = ch->rxUnits + (duplex == "+" ? unitsOf(offset) : -unitsOf(offset));
    if (!readFrequency(ctx, megahertzText(tx < 0 ? 0 : tx), "the transmit frequency", &ch->txUnits, why))
      return false;
  } else {
    return refuse(why, "Duplex \"%s\" is none of \"\", +, -, split, off", duplex);
  }

  if (!readSignalling(ctx, row, ch, why)) return false;
  if (ch->txUnits < 0 && ch->encode[0] != '\0')
    return refuse(why, "Duplex off leaves no transmit frequency to send the %s code on",
                  cell(ctx, row, COL_TONE));

  const std::string mode = cell(ctx, row, COL_MODE);
  if (mode.empty()) {
    ch->narrow = -1;
  } else if (equalsIgnoringCase(mode, "FM")) {
    ch->narrow = 0;
  } else if (equalsIgnoringCase(mode, "NFM")) {
    ch->narrow = 1;
  } else {
    return refuse(why, "Mode \"%s\": the radio has FM (wide) and NFM (narrow) only", mode);
  }
  return readYesNo(ctx, row, COL_BUSY_LOCKOUT, false, &ch->busyOff, why) &&
         readYesNo(ctx, row, COL_BEAT_SHIFT, false, &ch->shiftOff, why);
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

// The header: the place of each known column; false with the reason when it is no header.
static bool readHeader(const CsvRow& row, ImportContext* ctx, std::string* why) {
  for (int16_t& at : ctx->columnOf) at = -1;
  for (size_t k = 0; k < row.fields.size() && k < 1000; ++k) {
    const std::string name = trimmed(row.fields[k]);
    for (int16_t c = 0; c < CHANNEL_CSV_COLUMNS; ++c) {
      if (!equalsIgnoringCase(name, channelCsvColumns[c])) continue;
      if (ctx->columnOf[c] >= 0)
        return refuse(why, "the header names the column %s twice", channelCsvColumns[c]);
      ctx->columnOf[c] = static_cast<int16_t>(k);
    }
  }
  if (ctx->columnOf[COL_LOCATION] < 0 || ctx->columnOf[COL_FREQUENCY] < 0)
    return refuse(why, "%s", "the first line is no header naming the columns Location and Frequency");
  return true;
}

int16_t importChannelCsv(std::string_view text, RadioImage* image, std::vector<ChannelCsvNote>* refusals) {
  refusals->clear();
  std::vector<CsvRow> rows;
  if (const int32_t open = splitCsv(text, &rows); open != 0) {
    refusals->push_back({open, "a quoted field is never closed"});
    return CHANNEL_CSV_REFUSED;
  }
  // Lines holding nothing (a single empty field) are no rows.
  std::erase_if(rows,
                [](const CsvRow& row) { return row.fields.size() == 1 && trimmed(row.fields[0]).empty(); });
  if (rows.empty()) {
    refusals->push_back({1, "the file holds no header line"});
    return CHANNEL_CSV_REFUSED;
  }
  ImportContext ctx;
  ctx.capacity = channelCapacity(*image);
  modelName(*image, ctx.modelName);
  ctx.modelCode = image->bytes + MODEL_CODE_OFFSET;
  std::string why;
  if (!readHeader(rows[0], &ctx, &why)) {
    refusals->push_back({rows[0].line, why});
    return CHANNEL_CSV_REFUSED;
  }
  CsvChannel channels[CHANNEL_COUNT] = {};
  for (size_t k = 1; k < rows.size(); ++k) {
    int16_t location = 0;
    CsvChannel ch{};
    if (!readRow(ctx, rows[k], &location, &ch, &why)) {
      refusals->push_back({rows[k].line, why});
      continue;
    }
    CsvChannel& slot = channels[location - 1];
    if (slot.line != 0) {
      char text2[120];
      std::snprintf(text2, sizeof text2, "Location %d is given twice (first on line %d)", location,
                    static_cast<int>(slot.line));
      refusals->push_back({rows[k].line, text2});
      continue;
    }
    slot = ch;
  }
  if (!refusals->empty()) return CHANNEL_CSV_REFUSED;

  const uint8_t narrowSetting = narrowModeOf(*image, 0);
  for (int16_t r = 0; r < ctx.capacity; ++r) {
    const CsvChannel& ch = channels[r];
    if (ch.line != 0 && ch.hasFrequency) {
      storeChannel(*image, r, ch, narrowSetting);
    } else if (isRecordEmpty(*image, r, 0) == 0) {
      // A channel the list leaves empty is erased, as clearing its Rx cell erases it.
      clearReceiveFrequency(*image, r);
    }
  }
  return CHANNEL_CSV_TAKEN;
}
