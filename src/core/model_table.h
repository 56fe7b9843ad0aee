// The radio models and bands: the model table (stored model code, variant nibble, channel
// capacity), the band table, and the rules that derive and step them in the model block of an
// image.
#pragma once
#include <cstdint>

#include "core/radio_image.h"

constexpr int16_t MODEL_COUNT = 8;       // models of the table, indexes 0..7
constexpr int16_t MODEL_UNKNOWN = 8;     // modelIndex of an image that matches no model
constexpr int16_t BAND_COUNT = 13;       // band indexes 0..12
constexpr int16_t MODEL_NAME_SIZE = 11;  // bytes for the longest model name and its terminator
constexpr int16_t BAND_LABEL_SIZE = 21;  // bytes for a band label and its terminator
constexpr int16_t MODEL_BANDS_MOST = 7;  // the most bands a model offers (the RV-8870's)

// One row of the model table.
struct ModelRow {
  const char* name;  // shown name, e.g. "RV-4410"
  const char* code;  // stored model code (the model ID reversed), 5 characters; "" for no match
  uint8_t variant;   // high nibble of the band byte
  int16_t capacity;  // channels the model has
};

extern const ModelRow modelTable[MODEL_COUNT + 1];  // models 0..7, then the unknown model
extern const char* const bandLabels[BAND_COUNT];    // the band labels by band index

int16_t modelIndex(const RadioImage& image);          // 0..7 for the image's model, 8 when it matches none
int16_t channelCapacity(const RadioImage& image);     // 16, 4 or 2 channels for the image's model
void modelName(const RadioImage& image, char* out);   // name of the model, out >= MODEL_NAME_SIZE bytes
void bandLabel(const RadioImage& image, char* out);   // label of its band, out >= BAND_LABEL_SIZE bytes
int16_t bandIndex(int16_t nibble);                    // band index 0..12 of a band nibble
int16_t bandNibble(int16_t index);                    // band nibble stored for a band index
void setModel(RadioImage& image, int16_t index);      // code and variant of model 0..7, keeping a valid band
void stepBand(RadioImage& image, int16_t direction);  // 0 next band, 1 previous, 3 correct without stepping
// The model 0..7 a name means, -1 none: its table name without regard to case, with or without
// the "RV-" and the parentheses ("RV-4410(A)", "rv-4410a" and "4410A" are the same model).
int16_t modelIndexByName(const char* name);
// The band bytes model 0..7 offers, in the order Model Type Setup steps through them from the
// model's first band (stepBand forward): their count, 0 for another index.
int16_t modelBandBytes(int16_t index, uint8_t out[MODEL_BANDS_MOST]);
// The band of the image's band byte in MHz: false when its label names no frequencies.
bool bandRange(const RadioImage& image, int16_t* lowMhz, int16_t* highMhz);

// The same over editImage, for the screens.
int16_t modelIndex();
int16_t channelCapacity();
void modelName(char* out);
void bandLabel(char* out);
void setModel(int16_t index);
void stepBand(int16_t direction);
