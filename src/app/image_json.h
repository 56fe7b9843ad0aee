// An image as JSON lines for info --json and diff --json: the configuration of a data file as one
// object, in the screens' words; and what differs between two, one object per difference in words
// and then one per row of differing bytes.
#pragma once
#include <string>

#include "core/radio_image.h"

std::string imageInfoJson(const RadioImage& image, const std::string& fileName);  // one line
// The lines of what differs ("" when the images are equal); each names the two files.
std::string imageDiffJson(const RadioImage& a, const RadioImage& b, const std::string& nameA,
                          const std::string& nameB);
