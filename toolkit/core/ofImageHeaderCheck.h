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
// ... and its scans may pass over at most this many component pixels in all
// (each scan's components times the frame's pixels): 64 passes over a picture
// of 2^27 pixels take about a second here, and real files make 10 to 20.
constexpr uint64_t ofMaxJpegScanPixels = (uint64_t(1) << 27) * 64;
// A JPEG may hold at most this many APP0 (JFIF) and APP14 (Adobe) segments:
// the decoder keeps each in a list that it walks for every new one (25,000
// took 0.8 s, 100,000 half a minute); real files have one or two.
constexpr int ofMaxJpegAppSegments = 64;
// A JPEG may hold at most this many segments, and a PNG this many chunks
// besides its image data: the library reads each one (a file of nothing but
// empty ones takes seconds per gigabyte, and keeping track of dropped
// metadata took 2 GB for 50 million), while real files have a few dozen.
constexpr int ofMaxJpegSegments = 1 << 16;
constexpr int ofMaxPngChunks = 1 << 16;
// Pictures may have at most this many rows: the library's decoders and
// converters make a few calls for every row (some 100 ns), and no real
// picture is a million rows tall. The formats' own libraries stop sooner on
// either side: PNG past 1,000,000, JPEG past 65,500; GIF's sizes end at 65,535.
constexpr uint64_t ofMaxImageRows = uint64_t(1) << 20;
// ... and at most this many columns. Sizes go through single precision on
// the way to a resize (width x Scale): up to 2^24 a width is exact there,
// so Scale 1 gives the picture's own size and nothing is resampled, and
// under 2^20 a doubled width is exact too. The resampler, the greyscale and
// the dithering keep a row or a few of work, which stays small; and like a
// row, no real picture is a million columns wide.
constexpr uint64_t ofMaxImageColumns = uint64_t(1) << 20;
// A PNG's image data may inflate to at most this many bytes past what its
// rows take: the library inflates the surplus only to drop it, and a 4 MB
// file can carry 4 GB of it.
constexpr uint64_t ofMaxPngSurplusBytes = uint64_t(1) << 20;

// Checks `data` as a file of `kind`. Returns false for a file to refuse: a
// header that declares more than maxPixels pixels or ofMaxImageRows rows, a
// JPEG frame of other than 1, 3 or 4 components, a file cut short (a JPEG
// only before its first scan: the library shows what arrived of one), a
// structure the library would misread, work beyond the bounds above. When the library should decode other bytes showing the
// same pixels, they are put in `rewritten` (otherwise it is left empty):
// a BMP of 16 or 32 bits a pixel becomes a 24-bit one, or a 32-bit one
// with its alpha, of the colours its masks say (the library reads other
// masks wrong, and the reserved byte of 32-bit pixels as alpha); one with a
// 52- to 124-byte info header or a palette shorter than its depth becomes
// its 40-byte form with a whole palette; an RLE BMP whose last end-of-line
// code steps past the last row ends there with end-of-bitmap instead (the
// library refuses the former), and a JPEG loses the metadata segments that
// play no part in its pixels. A rewritten file ends where the library stops
// reading.
// Kind Other is always refused: no check stands for it. countPngData false
// skips the count of a PNG's inflated image data, for a decoder whose own
// inflate is bounded (the decoder process counts it there, and saves the
// second inflate).
bool ofCheckPictureBytes(ofPictureKind kind, const unsigned char* data, size_t size, uint64_t maxPixels,
                         std::vector<unsigned char>& rewritten, bool countPngData = true);

// The length of a file that an uncompressed BMP's header declares (its pixel
// rows' end), from the file's first `size` bytes; 0 when they do not tell.
// Bytes past it are never read, so they need not be loaded.
uint64_t ofBmpDeclaredBytes(const unsigned char* data, size_t size);
