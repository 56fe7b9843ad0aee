// Frequencies: the typed text in MHz and the stored form, eight packed BCD digits of 10 Hz units
// with a raster flag (5 kHz or 6.25 kHz), and the model's range clamp of frequency entry.
#pragma once
#include <cstdint>

#include "core/radio_image.h"

constexpr double UHF_THRESHOLD = 300.0;  // MHz; at or above it the 6.25 kHz raster is preferred

// Store a frequency text into side 0 (Rx) or 1 (Tx) of a record of an image: 0 when stored or
// cleared (empty text or 0), -1 when the text holds a space in its first nine characters or a
// value that eight BCD digits cannot hold (nothing stored).
int16_t encodeFrequency(RadioImage& image, int16_t record, int16_t side, const char* text);
// A space among the first nine characters: the text is not a frequency ("Invalid Data.").
bool frequencyTextHasSpace(const char* text);
// The stored frequency of a side as "%8.5lf" MHz, or nine spaces when empty; out >= 10 bytes.
void formatFrequency(const RadioImage& image, int16_t record, int16_t side, char* out);
// The stored frequency of a side in 10 Hz units (each BCD nibble with its digit weight), -1 when
// the side is empty.
int64_t frequencyUnits(const RadioImage& image, int16_t record, int16_t side);
// The range of frequency entry for a model code (its first four characters choose it), in MHz.
void frequencyEntryRange(const uint8_t* modelCode, double* low, double* high);
// The range clamp of a model code (its first four characters choose the range): *out := x, or the
// substitute value when x is outside the range; true when x was outside.
bool clampFrequencyValue(double x, const uint8_t* modelCode, double* out);
// A frequency value in MHz as the entry text "%9.5f"; out >= 10 bytes.
void formatFrequencyValue(double x, char* out);
// The clamp of frequency entry without its beep: read the text, clamp it to the range of the
// image's model and write it back as "%9.5f" (text >= 10 bytes); true when it was clamped.
bool clampFrequencyTextQuiet(const RadioImage& image, char* text);

// A channel's frequencies as the Rx and Tx cells of the channel table store them, on any image
// (the text already checked and clamped):
// the Rx text; an empty channel is created with the same Tx and the Wide/Narrow setting `narrow`.
void storeReceiveFrequency(RadioImage& image, int16_t record, const char* text, uint8_t narrow);
// An emptied Rx: the channel erased with its two signal-code table references.
void clearReceiveFrequency(RadioImage& image, int16_t record);
// the Tx text; a first Tx starts with the channel's decode code and its table reference.
void storeTransmitFrequency(RadioImage& image, int16_t record, const char* text);
// An emptied Tx: the Tx erased with the encode code and its table reference.
void clearTransmitFrequency(RadioImage& image, int16_t record);

// A test frequency's frequencies as the Test Frequency window stores them, on any image (the text
// already checked and clamped): the RX text; an empty test frequency is created with the same TX,
// busy channel lockout bit 0 and the Wide/Narrow setting `narrow`.
void storeTestReceiveFrequency(RadioImage& image, int16_t record, const char* text, uint8_t narrow);
void clearTestFrequency(RadioImage& image, int16_t record);          // an emptied RX: the whole record erased
void clearTestTransmitFrequency(RadioImage& image, int16_t record);  // an emptied TX: the TX erased

// The same over editImage, for the screens.
int16_t encodeFrequency(int16_t record, int16_t side, const char* text);
void formatFrequency(int16_t record, int16_t side, char* out);
bool clampFrequencyTextQuiet(char* text);
