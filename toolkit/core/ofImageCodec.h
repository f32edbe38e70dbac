// The one doorway to FreeImage: decoding picture files and rescaling pixels.
// Internal to the toolkit; nothing here logs (the image class does).
#pragma once
#include <cstdint>
#include <string>

#include "ofPixels.h"

// Pictures larger than this many pixels are refused, at decode and at resize.
constexpr uint64_t ofMaxImagePixels = uint64_t(1) << 27;

// Decodes a JPEG, PNG or BMP (or any format FreeImage reads) into 1, 3 or 4
// channels, red first, top row first. The file's header is checked before the
// library sees it. Returns false and leaves out untouched on any failure.
bool ofDecodeImageFile(const std::string& path, ofPixels& out);

// Bicubic (Mitchell-Netravali, B = C = 1/3) rescale of every channel alike.
// Returns false for a size below 1 or above ofMaxImagePixels.
bool ofRescalePixels(const ofPixels& in, ofPixels& out, int width, int height);
