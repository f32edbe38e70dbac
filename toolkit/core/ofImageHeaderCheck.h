// Structural checks of picture files, made on the raw bytes before the image
// library sees them. The library trusts what a header declares (sizes,
// component counts, palette lengths) and reads short files without noticing,
// so files that lie are stopped here. Internal to the toolkit; no library
// headers, so the checks can be tested on hand-made bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum class ofPictureKind { Jpeg, Png, Bmp, Gif, Other };

// A progressive JPEG may have at most this many scans: each one is a pass
// over the whole picture, so a small file of empty scans would take minutes.
constexpr int ofMaxJpegScans = 256;

// Checks `data` as a file of `kind`. Returns false for a file to refuse: a
// header that declares more than maxPixels pixels, a JPEG frame of other
// than 1, 3 or 4 components, a file cut short, a structure the library
// would misread. When the library should decode other bytes showing the
// same pixels, they are put in `rewritten` (otherwise it is left empty):
// a BMP with a 52- to 124-byte info header becomes its 40-byte form, an RLE
// BMP whose last end-of-line code steps past the last row ends there with
// end-of-bitmap instead (the library refuses the former), and a JPEG loses
// the metadata segments that play no part in its pixels.
// Kind Other is always refused: no check stands for it.
bool ofCheckPictureBytes(ofPictureKind kind, const unsigned char* data, size_t size, uint64_t maxPixels,
                         std::vector<unsigned char>& rewritten);
