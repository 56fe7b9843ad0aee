// SG/DSG signalling codes: the 16-bit stored value (0xFFFF off; an SG tone as BCD of tenths of a
// hertz; a DSG code as 0x8000 or 0xC000 (inverted) with three octal digits), its text forms and
// the table of the SG/DSG picker.
#pragma once
#include <cstdint>

#include "core/radio_image.h"

constexpr double TONE_MIN = 67.0;       // lowest SG tone, Hz
constexpr double TONE_MAX = 250.3;      // highest SG tone, Hz
constexpr int16_t TONE_COUNT = 38;      // tones in the tone list
constexpr int16_t PICKER_ROWS = 83;     // rows of the picker table
constexpr int16_t PICKER_VISIBLE = 10;  // rows the picker window shows
constexpr int16_t PICKER_COLUMNS = 3;   // SG, DSG normal, DSG inverted

extern const int16_t toneList[TONE_COUNT];  // the listed SG tones in tenths of a hertz, 670..2503
// The picker table: per row the SG cell, the DSG normal cell and the DSG inverted cell, 5 characters each.
extern const char signalCodeList[PICKER_ROWS][PICKER_COLUMNS][6];

bool isListedDsgCode(const char* digits);  // the three octal digits are a DSG code of the picker table

// The rule of tone entry, for the code cells and every other way a tone comes in: a tone in Hz
// rounded to tenths of a hertz into *tenths; false when it lies outside TONE_MIN..TONE_MAX, and
// *tenths is then the limit it is clamped to.
bool toneEntryTenths(double hz, int16_t* tenths);
// The stored value of a tone of 0..3999 tenths of a hertz (four BCD digits).
uint16_t toneSignalValue(int16_t tenths);

// The text of a stored value: "" when off (0xFFFF or 0x7FFF), " 88.5", "D023N"; out >= 6 bytes.
void formatSignalValue(uint16_t value, char* out);
// The text of the decode (side 0) or encode (side 1) code of a record of an image; out >= 6 bytes.
void formatSignalCode(const RadioImage& image, int16_t record, int16_t side, char* out);
// The code conversion of code entry without its beep: the stored value of a text. 0 converted
// (an empty text is off); -1 neither a number nor a 'D' code; -2 a DSG digit outside 0..7; -3 a
// DSG suffix other than 'N' or 'I'; *value is set only on 0. A 'D' code without suffix is
// completed to 'N' in the text (text >= 6 bytes). *clamped (when given) tells whether a tone
// outside TONE_MIN..TONE_MAX was replaced by the limit.
int16_t encodeSignalValue(char* text, uint16_t* value, bool* clamped);
// encodeSignalValue stored into the decode or encode code of a record of an image: its result,
// and nothing stored on a negative one.
int16_t storeSignalCode(RadioImage& image, int16_t record, int16_t side, char* text, bool* clamped);
// After a decode code was stored in a record: without a transmit frequency the encode code stays
// off; with one, an encode code that is off takes the decode code (as the Dec cell does). True when
// the code taken was a tone outside TONE_MIN..TONE_MAX, stored as the limit.
bool followDecodeCode(RadioImage& image, int16_t record);

// The same over editImage, for the screens.
void formatSignalCode(int16_t record, int16_t side, char* out);
int16_t storeSignalCode(int16_t record, int16_t side, char* text, bool* clamped);
