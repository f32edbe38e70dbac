// The one doorway to FreeImage, for decoding picture files; rescaling goes
// through ofResample, which gives FreeImage_Rescale's bytes.
// Internal to the toolkit; nothing here logs (the image class does).
#pragma once
#include <cstdint>
#include <string>

#include "ofPixels.h"

// Pictures larger than this many pixels are refused, at decode and at resize.
constexpr uint64_t ofMaxImagePixels = uint64_t(1) << 27;

// Decodes a JPEG, PNG, BMP or GIF into 1, 3 or 4 channels, red first, top
// row first. The format comes from the content, else from the name. The
// file's header is checked before the library sees it; other formats are
// refused. Returns false and leaves out untouched on any failure.
bool ofDecodeImageFile(const std::string& path, ofPixels& out);

// The same from a file open for reading (with O_NONBLOCK); nameHint stands
// for its name. countPngData false leaves a PNG's image data to a decoder
// whose inflate counts it itself (ofCheckPictureBytes).
bool ofDecodeImageFd(int fd, const std::string& nameHint, ofPixels& out, bool countPngData = true);

// Files larger than this are refused before they are read.
constexpr uint64_t ofMaxImageFileBytes = uint64_t(1) << 30;

// The same decoding from bytes in memory; nameHint stands for the file name
// when the content matches no format. A smaller maxPixels tightens the bound
// (the fuzz target uses that to stay fast).
bool ofDecodeImageMemory(const unsigned char* data, size_t size, const std::string& nameHint, ofPixels& out,
                         uint64_t maxPixels = ofMaxImagePixels);

// Bicubic (Mitchell-Netravali, B = C = 1/3) rescale of every channel alike.
// Returns false for a size below 1 or above ofMaxImagePixels. out must not
// be in; its buffer is reused when it already has the result's size.
bool ofRescalePixels(const ofPixels& in, ofPixels& out, int width, int height);
