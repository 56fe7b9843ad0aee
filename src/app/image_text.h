// An image as plain text for the verbs info and diff: the model and band, the monitor key, the
// optional features, the channels and the test frequencies, in the words and columns of the edit
// data print-out (made from the same texts of the image vocabulary), and what differs between two
// images, in those words and then byte for byte in hex.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/radio_image.h"

// One entry of the differences in words: what differs, and A's text and B's of it.
struct ImageDifference {
  std::string item;  // "Model Type", "Moni Key", "Squelch Level", "Channel 1", "Channel 1 width", ...
  std::string a;
  std::string b;
};

constexpr int IMAGE_DIFF_ROW = 16;  // bytes on a row of the hex part

// The whole configuration of an image; fileName heads it, and a line below the channels names
// those whose width is not the radio's Wide/Narrow setting. Lines end in "\n", no trailing spaces.
std::string imageInfoText(const RadioImage& image, const std::string& fileName);
// Whether images a and b hold the same bytes, all IMAGE_SIZE of them (diff's "equal").
bool imagesEqual(const RadioImage& a, const RadioImage& b);
// What differs between image a and image b: one entry per differing model, option, channel (and
// channel width) and test frequency, then the differing bytes in hex. "" when the images are equal.
std::string imageDiffText(const RadioImage& a, const RadioImage& b);
// The entries in words that imageDiffText shows (an empty row as "(empty)"), in its order.
std::vector<ImageDifference> imageDifferences(const RadioImage& a, const RadioImage& b);
// The image offsets of the rows of IMAGE_DIFF_ROW bytes that differ.
std::vector<int> imageDifferingRows(const RadioImage& a, const RadioImage& b);

// The texts of an image that info and diff show, which their JSON takes too.
std::string imageModelText(const RadioImage& image);                   // the model's name
std::string imageBandText(const RadioImage& image);                    // the band's label
std::string imageMoniKeyText(const RadioImage& image);                 // as its column shows it
std::string imageOptionText(const RadioImage& image, int16_t field);   // an optional feature's value
std::string imageWidthText(const RadioImage& image, int16_t channel);  // "Narrow" or "Wide"
// The SHA-256 of the image's first length bytes, lower-case hex.
std::string imageDigestText(const RadioImage& image, int16_t length);
