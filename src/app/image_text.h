// An image as plain text for the verbs info and diff: the model and band, the monitor key, the
// optional features, the channels and the test frequencies, in the words and columns of the edit
// data print-out (made from the same texts of the image vocabulary), and what differs between two
// images, in those words and then byte for byte in hex.
#pragma once
#include <string>

#include "core/radio_image.h"

// The whole configuration of an image; fileName heads it, and a line below the channels names
// those whose width is not the radio's Wide/Narrow setting. Lines end in "\n", no trailing spaces.
std::string imageInfoText(const RadioImage& image, const std::string& fileName);
// What differs between image a and image b: one entry per differing model, option, channel (and
// channel width) and test frequency, then the differing bytes in hex. "" when the images are equal.
std::string imageDiffText(const RadioImage& a, const RadioImage& b);
