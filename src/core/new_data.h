// A new data set: the defaults of a new image, the default test frequencies of a band and the
// band parameters that two bands fix.
#pragma once
#include <cstdint>

#include "core/radio_image.h"

// The defaults of a new data set in an image; keepModel 0 also erases the image and sets the first
// model and band. Returns the Wide/Narrow setting of the new data (0, unless the band fixes it).
uint8_t initNewData(RadioImage& image, int16_t keepModel);
// A new data set of model 0..7 on its first band, as choosing the model in Model Type Setup and
// confirming makes it; returns its Wide/Narrow setting.
uint8_t initNewDataForModel(RadioImage& image, int16_t model);
void fillTestFrequencyDefaults(RadioImage& image);  // the default test frequencies 1..9 of its band
// The band parameters of bands 0xFF (UHF 6) and 0xFE (UHF 7); returns the Wide/Narrow setting the
// band fixes (1 for 0xFF, 0 for 0xFE), or -1 for every other band (nothing changed).
int16_t setBandParameters(RadioImage& image);

// The same over the program's data set, for the screens.
void initNewData(int16_t keepModel);  // defaults of a new data set; keepModel 0 also clears both images
