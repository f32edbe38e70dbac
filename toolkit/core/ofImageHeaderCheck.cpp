#include "ofImageHeaderCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }
void putLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

// --- JPEG ---------------------------------------------------------------------
// The frame headers: SOF0 to SOF15 less DHT (C4), JPG (C8) and DAC (CC).
bool isFrameHeader(unsigned m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Segments the library only files away as metadata: EXIF and XMP (APP1), ICC
// profiles (APP2), IPTC (APP13), the other APPn and comments. APP0 (JFIF) and
// APP14 (Adobe) decide the colour transform and stay.
bool isMetadata(unsigned m) { return (m >= 0xE1 && m <= 0xEF && m != 0xEE) || m == 0xFE; }

// Walks the markers as the decoder will, from SOI to EOI, over every segment
// and every scan's entropy-coded data.
bool checkJpeg(const unsigned char* d, size_t n, uint64_t maxPixels, std::vector<unsigned char>& rewritten) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    std::vector<std::pair<size_t, size_t>> dropped;  // [begin, end) of metadata segments
    size_t pos = 2;
    int scans = 0, segments = 0, appSegments = 0;
    uint64_t framePixels = 0, scanPixels = 0;
    for (;;) {
        // Stray bytes before a marker and fill bytes are skipped, as the decoder does.
        while (pos < n && d[pos] != 0xFF) ++pos;
        const size_t markerStart = pos;
        while (pos < n && d[pos] == 0xFF) ++pos;
        if (pos >= n) {
            // Cut short between segments. Once a scan has begun the decoder
            // ends the picture where the data ends (the rest stays grey), as
            // it does for a file cut inside a scan; before that it has no
            // picture to show.
            if (scans == 0) return false;
            pos = n;
            break;
        }
        const unsigned m = d[pos++];
        if (m == 0xD9) break;
        if (m == 0xD8) return false;  // a second start of image
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a length
        if (n - pos < 2 || ++segments > ofMaxJpegSegments) return false;
        const size_t len = be16(d + pos);
        if (len < 2 || n - pos < len) return false;
        if (isFrameHeader(m)) {
            // Length, precision, height, width, component count, 3 bytes a component.
            if (len < 8) return false;
            const unsigned components = d[pos + 7];
            if (components != 1 && components != 3 && components != 4) return false;
            if (len != 8 + 3 * components) return false;
            const uint64_t height = be16(d + pos + 3), width = be16(d + pos + 5);
            framePixels = width * height;
            if (framePixels > maxPixels) return false;
        } else if (isMetadata(m)) {
            dropped.emplace_back(markerStart, pos + len);
        } else if ((m == 0xE0 || m == 0xEE) && ++appSegments > ofMaxJpegAppSegments) {
            return false;
        }
        const unsigned scanComponents = m == 0xDA && len > 2 ? d[pos + 2] : 0;
        pos += len;
        if (m != 0xDA) continue;
        // A scan: entropy-coded data up to the next marker other than a
        // stuffed zero, a restart marker or a fill byte.
        if (++scans > ofMaxJpegScans) return false;
        scanPixels += scanComponents * framePixels;
        if (scanPixels > ofMaxJpegScanPixels) return false;
        // Data that ends inside a scan ends the picture there.
        for (;;) {
            const void* ff = pos < n ? std::memchr(d + pos, 0xFF, n - pos) : nullptr;
            if (!ff) { pos = n; break; }
            const size_t q = size_t(static_cast<const unsigned char*>(ff) - d);
            if (q + 1 >= n) { pos = n; break; }
            const unsigned next = d[q + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) pos = q + 2;
            else if (next == 0xFF) pos = q + 1;
            else { pos = q; break; }
        }
        if (pos == n) break;
    }
    if (!dropped.empty()) {
        // pos is just past EOI (or at the end of a file cut short); nothing after it is read.
        rewritten.clear();
        rewritten.reserve(pos);
        size_t from = 0;
        for (const auto& seg : dropped) {
            rewritten.insert(rewritten.end(), d + from, d + seg.first);
            from = seg.second;
        }
        rewritten.insert(rewritten.end(), d + from, d + pos);
    }
    return true;
}

// --- PNG ----------------------------------------------------------------------
// The bytes the rows take once inflated: a filter byte and the packed samples
// for each row, of each of the seven reduced pictures when interlaced. 0 for
// a colour type and depth the library refuses anyway.
uint64_t pngRowBytes(uint64_t w, uint64_t h, unsigned depth, unsigned colourType, bool interlaced) {
    const unsigned channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 3 ? 1 : colourType == 4 ? 2
                            : colourType == 6 ? 4 : 0;
    if (channels == 0 || depth == 0 || depth > 16) return 0;
    const uint64_t bits = uint64_t(channels) * depth;
    auto rows = [&](uint64_t pw, uint64_t ph) { return pw && ph ? ph * (1 + (pw * bits + 7) / 8) : 0; };
    if (!interlaced) return rows(w, h);
    static const unsigned x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const unsigned dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p)
        total += rows(w > x0[p] ? (w - x0[p] + dx[p] - 1) / dx[p] : 0, h > y0[p] ? (h - y0[p] + dy[p] - 1) / dy[p] : 0);
    return total;
}

// Inflates the image data as it comes, into a scratch buffer, only to count
// it; stops as soon as the count passes the limit. The stream's two-byte
// zlib header is skipped and the rest inflated raw: the library checks the
// stream itself, and the checksum would cost a tenth of the whole load.
class InflatedCount {
public:
    explicit InflatedCount(uint64_t limit) : limit_(limit) { ok_ = initialised_ = inflateInit2(&z_, -15) == Z_OK; }
    ~InflatedCount() {
        if (initialised_) inflateEnd(&z_);
    }
    // False once the data inflates past the limit. A broken stream or its
    // end stops the count; the library deals with those itself.
    bool add(const unsigned char* data, size_t n) {
        for (; headerLeft_ > 0 && n > 0; --headerLeft_, --n) ++data;
        while (ok_ && n > 0) {
            const uInt part = uInt(n < (size_t(1) << 30) ? n : size_t(1) << 30);
            z_.next_in = const_cast<unsigned char*>(data);
            z_.avail_in = part;
            while (ok_ && z_.avail_in > 0) {
                z_.next_out = scratch_;
                z_.avail_out = sizeof scratch_;
                const int r = inflate(&z_, Z_NO_FLUSH);
                if (z_.total_out > limit_) return false;
                if (r != Z_OK) ok_ = false;
            }
            data += part;
            n -= part;
        }
        return true;
    }

private:
    z_stream z_{};
    bool initialised_ = false, ok_ = false;  // ok_: still counting
    int headerLeft_ = 2;
    uint64_t limit_;
    unsigned char scratch_[1 << 16];
};

// The IHDR chunk first, then whole chunks up to IEND; the image data may not
// inflate much past the rows.
bool checkPng(const unsigned char* d, size_t n, uint64_t maxPixels, bool countData) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 8 + 25 || std::memcmp(d, signature, 8) != 0) return false;
    if (be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    const uint64_t width = be32(d + 16), height = be32(d + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    if (width * height > maxPixels || height > ofMaxImageRows || width > ofMaxImageColumns) return false;
    const uint64_t rowBytes = countData ? pngRowBytes(width, height, d[24], d[25], d[28] != 0) : 0;
    auto counter = std::make_unique<InflatedCount>(rowBytes + ofMaxPngSurplusBytes);
    size_t pos = 8;
    int otherChunks = 0;
    for (;;) {
        if (n - pos < 12) return false;  // cut short: no IEND
        const uint64_t len = be32(d + pos);
        if (len > 0x7FFFFFFF || n - pos - 12 < len) return false;
        const bool end = std::memcmp(d + pos + 4, "IEND", 4) == 0;
        if (std::memcmp(d + pos + 4, "IDAT", 4) != 0) {
            if (++otherChunks > ofMaxPngChunks) return false;
        } else if (rowBytes && !counter->add(d + pos + 8, size_t(len))) {
            return false;
        }
        pos += size_t(len) + 12;
        if (end) return true;
    }
}

// --- BMP ----------------------------------------------------------------------
// Walks a run-length stream (RLE8, or RLE4 with `nibbles`) to its end-of-bitmap
// code and refuses any run that would land outside the w x h picture. The
// library refuses a stream whose end-of-line (or move) code steps past the
// last row, as encoders commonly write it (FreeImage's own writer among
// them); `pastLastRow` gets the offset of that code byte, or 0, and `end`
// the offset just past the end-of-bitmap code.
bool checkRle(const unsigned char* d, size_t n, size_t pos, uint64_t w, uint64_t h, bool nibbles, size_t& pastLastRow,
              size_t& end) {
    // An RLE4 run of an odd-width row may cover the row's last padding nibble.
    const uint64_t rowEnd = w + (nibbles ? 1 : 0);
    uint64_t x = 0, y = 0;
    pastLastRow = 0;
    while (n - pos >= 2) {
        const unsigned count = d[pos], code = d[pos + 1];
        pos += 2;
        if (count > 0) {  // a run of one value (or value pair)
            if (y >= h || x + count > rowEnd) return false;
            x += count;
        } else if (code == 0) {  // end of line
            x = 0;
            if (++y == h) pastLastRow = pos - 1;
        } else if (code == 1) {  // end of bitmap
            end = pos;
            return true;
        } else if (code == 2) {  // move right and up
            if (n - pos < 2) return false;
            const uint64_t before = y;
            x += d[pos];
            y += d[pos + 1];
            pos += 2;
            if (x > rowEnd || y > h) return false;
            if (before < h && y == h) pastLastRow = pos - 3;
        } else {  // `code` literal pixels, padded to a 16-bit boundary
            if (y >= h || x + code > rowEnd) return false;
            const size_t bytes = nibbles ? (code + 1) / 2 : code;
            const size_t padded = bytes + (bytes & 1);
            if (n - pos < padded) return false;
            pos += padded;
            x += code;
        }
    }
    return false;  // cut short: no end-of-bitmap code
}

// One colour field of a 16- or 32-bit pixel, by its mask.
struct BitField {
    uint32_t mask = 0;
    unsigned shift = 0, bits = 0;  // bits 0: the field is absent
    bool alpha = false;
    unsigned char narrow[256] = {};  // the sample of each value of a field of 8 bits or fewer

    // The 8-bit sample for the field's value v. A 5- or 6-bit field gives
    // v * 255 / its largest value, rounded down, as the library's own 5-5-5
    // and 5-6-5 readers give it (those pictures keep the bytes they always
    // had). Other widths follow the viewer (ImageMagick): v set at the top
    // of 16 bits, the high byte of a field of 8 bits or fewer copied below
    // it, that divided by 257; so 8 bits reach 255, 4 bits step by 16 to
    // 240, and a wider field gives its top 16 bits over 257 (10 bits reach
    // 254). The largest value of an alpha field is opaque (ImageMagick
    // gives 1-bit alpha 128 and 4-bit alpha 240, leaving opaque pixels
    // see-through).
    static unsigned scale(uint32_t v, unsigned bits) {
        if (bits == 5 || bits == 6) return v * 255 / ((1u << bits) - 1);
        uint32_t x = bits >= 16 ? v >> (bits - 16) : v << (16 - bits);
        if (bits <= 8) x |= (x & 0xFF00) >> 8;
        return x / 257;
    }
    // False for a mask that is not one run of set bits.
    bool set(uint32_t m, bool isAlpha) {
        mask = m;
        alpha = isAlpha;
        if (m == 0) return true;
        while (!(m >> shift & 1)) ++shift;
        const uint64_t run = uint64_t(m) >> shift;
        if (run & (run + 1)) return false;
        while (run >> bits) ++bits;
        if (bits <= 8)
            for (uint32_t v = 0; v < (1u << bits); ++v) narrow[v] = (unsigned char)scale(v, bits);
        if (alpha && bits <= 8) narrow[(1u << bits) - 1] = 255;
        return true;
    }
    unsigned char operator()(uint32_t pixel) const {
        const uint32_t v = (pixel & mask) >> shift;
        if (bits <= 8) return narrow[v];
        if (alpha && v == mask >> shift) return 255;
        return (unsigned char)scale(v, bits);
    }
};

// Rewrites 16- or 32-bit pixels (rows of `stride` bytes from `pixels`) as a
// BI_RGB BMP under `infoHeader`'s first 40 bytes: 24 bits a pixel, or 32
// with the alpha samples when the alpha field holds anything but 0 (a
// picture whose every pixel would be invisible is taken as one whose writer
// left the field empty, as the reserved byte of 32-bit BI_RGB is). The
// library reads those two forms exactly; its own 16- and 32-bit readers know
// only the 5-5-5, 5-6-5 and blue-green-red-alpha masks, and take the
// reserved byte for alpha.
void rewriteBitFields(const unsigned char* infoHeader, const unsigned char* pixels, uint64_t stride, uint64_t w,
                      uint64_t h, unsigned bpp, const BitField (&fields)[4], std::vector<unsigned char>& out) {
    auto pixel = [&](uint64_t x, uint64_t y) {
        const unsigned char* p = pixels + y * stride + x * (bpp / 8);
        return bpp == 16 ? le16(p) : le32(p);
    };
    bool alpha = false;
    if (fields[3].mask != 0)
        for (uint64_t y = 0; y < h && !alpha; ++y)
            for (uint64_t x = 0; x < w; ++x)
                if (pixel(x, y) & fields[3].mask) { alpha = true; break; }
    const unsigned outBytes = alpha ? 4 : 3;
    const uint64_t outStride = (w * outBytes + 3) / 4 * 4;
    out.assign(size_t(14 + 40 + outStride * h), 0);
    unsigned char* r = out.data();
    r[0] = 'B';
    r[1] = 'M';
    putLe32(r + 2, uint32_t(out.size()));
    putLe32(r + 10, 14 + 40);
    std::memcpy(r + 14, infoHeader, 40);
    putLe32(r + 14, 40);
    r[14 + 14] = (unsigned char)(8 * outBytes);
    r[14 + 15] = 0;
    putLe32(r + 14 + 16, 0);
    putLe32(r + 14 + 20, uint32_t(outStride * h));
    putLe32(r + 14 + 32, 0);
    putLe32(r + 14 + 36, 0);
    for (uint64_t y = 0; y < h; ++y) {
        unsigned char* o = r + 14 + 40 + y * outStride;
        for (uint64_t x = 0; x < w; ++x, o += outBytes) {
            const uint32_t p = pixel(x, y);
            o[0] = fields[2](p);
            o[1] = fields[1](p);
            o[2] = fields[0](p);
            if (alpha) o[3] = fields[3](p);
        }
    }
}

// The Windows info headers from 40 bytes (BITMAPINFOHEADER) to 124 (BITMAPV5HEADER)
// share their first 40 bytes; the larger ones carry the colour masks inside
// the header (52 bytes: red, green and blue; 56 and more: alpha too). The
// OS/2 header of 12 bytes has 16-bit sizes and 3-byte palette entries.
bool checkBmp(const unsigned char* d, size_t n, uint64_t maxPixels, std::vector<unsigned char>& rewritten) {
    if (n < 14 + 12 || d[0] != 'B' || d[1] != 'M') return false;
    const uint64_t dataOffset = le32(d + 10);
    const uint32_t headerSize = le32(d + 14);
    const bool os2 = headerSize == 12;
    if (!os2 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return false;
    if (n < 14 + uint64_t(headerSize)) return false;
    const unsigned char* ih = d + 14;

    int64_t width, height;
    unsigned bpp, compression = 0;
    uint64_t colours = 0;
    if (os2) {
        width = le16(ih + 4);
        height = le16(ih + 6);
        bpp = le16(ih + 10);
    } else {
        width = int32_t(le32(ih + 4));
        height = int32_t(le32(ih + 8));
        bpp = le16(ih + 14);
        compression = le32(ih + 16);
        colours = le32(ih + 32);
    }
    const bool topDown = height < 0;
    const uint64_t w = uint64_t(width > 0 ? width : 0), h = uint64_t(topDown ? -height : height);
    if (w == 0 || h == 0 || w * h > maxPixels || h > ofMaxImageRows || w > ofMaxImageColumns) return false;

    // Pixel formats the decoder reads: uncompressed 1 to 32 bits, RLE8, RLE4,
    // and bit fields (BI_BITFIELDS, 3, and BI_ALPHABITFIELDS, 6).
    const bool fields = compression == 3 || compression == 6;
    const bool formatOk = (compression == 0 && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) ||
                          (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4) ||
                          (fields && (bpp == 16 || bpp == 32));
    if (!formatOk || (os2 && bpp == 16) || (os2 && bpp == 32) || (topDown && (compression == 1 || compression == 2)))
        return false;

    // The palette follows the header (and a 40-byte header's three or four masks).
    const uint64_t maskBytes = headerSize == 40 && fields ? (compression == 6 ? 16 : 12) : 0;
    const uint64_t paletteStart = 14 + uint64_t(headerSize) + maskBytes;
    const uint64_t entryBytes = os2 ? 3 : 4;
    if (dataOffset < paletteStart || dataOffset > n) return false;
    bool shortPalette = false;
    if (bpp <= 8) {
        const uint64_t full = uint64_t(1) << bpp;
        if (colours > full) return false;  // the decoder would read past its 256 entries
        if (colours == 0 || os2) {
            // A palette of the depth's length, or of those entries that come
            // before the pixels, the others black.
            colours = std::min(full, (dataOffset - paletteStart) / entryBytes);
            shortPalette = colours < full;
            if (colours == 0 || (shortPalette && os2)) return false;
        }
    } else {
        colours = 0;
    }
    const uint64_t paletteBytes = colours * entryBytes;
    if (dataOffset < paletteStart + paletteBytes) return false;

    size_t pastLastRow = 0, end = n;  // end: where the library stops reading
    const uint64_t stride = (w * bpp + 31) / 32 * 4;
    if (compression == 1 || compression == 2) {
        if (!checkRle(d, n, size_t(dataOffset), w, h, compression == 2, pastLastRow, end)) return false;
    } else {
        // Whole rows, though the last row's padding may be missing.
        if (n - dataOffset < stride * (h - 1) + (w * bpp + 7) / 8) return false;  // cut short
        end = size_t(std::min<uint64_t>(n, dataOffset + stride * h));
    }

    if (bpp == 16 || bpp == 32) {
        // BI_RGB: 5-5-5, or blue, green, red and a reserved byte; bit fields:
        // any masks that are runs of bits inside the pixel and do not
        // overlap, a mask of 0 leaving its colour out (0) or the picture opaque.
        uint32_t masks[4] = {bpp == 16 ? 0x7C00u : 0xFF0000u, bpp == 16 ? 0x3E0u : 0xFF00u, bpp == 16 ? 0x1Fu : 0xFFu, 0};
        if (fields) {
            const unsigned char* m = ih + 40;  // right after a 40-byte header, or inside a larger one
            const int count = headerSize == 52 || (headerSize == 40 && compression == 3) ? 3 : 4;
            for (int i = 0; i < 4; ++i) masks[i] = i < count ? le32(m + 4 * i) : 0;
        }
        BitField channels[4];
        uint32_t used = 0;
        for (int i = 0; i < 4; ++i) {
            if ((bpp == 16 && masks[i] > 0xFFFF) || (masks[i] & used) || !channels[i].set(masks[i], i == 3)) return false;
            used |= masks[i];
        }
        rewriteBitFields(ih, d + dataOffset, stride, w, h, bpp, channels, rewritten);
        return true;
    }

    if (os2 || (headerSize == 40 && !shortPalette)) {
        if (pastLastRow) {  // the code that steps past the last row becomes end-of-bitmap
            rewritten.assign(d, d + end);
            rewritten[pastLastRow] = 1;
        }
        return true;
    }

    // A larger header or a short palette: hand over the same palette and
    // pixel bytes under the 40-byte header, a short palette made whole with
    // black (the library's own fill is a grey ramp).
    const uint64_t written = shortPalette ? uint64_t(1) << bpp : colours;
    const size_t newOffset = 14 + 40 + size_t(written * 4);
    const size_t pixelBytes = end - size_t(dataOffset);  // a tail past the pixels is not copied
    rewritten.assign(newOffset + pixelBytes, 0);
    unsigned char* r = rewritten.data();
    r[0] = 'B';
    r[1] = 'M';
    putLe32(r + 2, uint32_t(rewritten.size()));
    putLe32(r + 10, uint32_t(newOffset));
    std::memcpy(r + 14, ih, 40);
    putLe32(r + 14, 40);
    putLe32(r + 14 + 32, uint32_t(written));
    std::memcpy(r + 54, d + paletteStart, size_t(paletteBytes));
    std::memcpy(r + newOffset, d + dataOffset, pixelBytes);
    if (pastLastRow) r[newOffset + (pastLastRow - size_t(dataOffset))] = 1;
    return true;
}

// --- GIF ----------------------------------------------------------------------
// Skips a chain of data sub-blocks; false when it runs past the end.
bool skipSubBlocks(const unsigned char* d, size_t n, size_t& pos) {
    for (;;) {
        if (pos >= n) return false;
        const size_t size = d[pos++];
        if (size == 0) return true;
        if (n - pos < size) return false;
        pos += size;
    }
}

// The logical screen and every frame must fit the bound; every block must be whole.
bool checkGif(const unsigned char* d, size_t n, uint64_t maxPixels) {
    if (n < 13 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) return false;
    if (uint64_t(le16(d + 6)) * le16(d + 8) > maxPixels) return false;
    size_t pos = 13;
    if (d[10] & 0x80) pos += size_t(3) << ((d[10] & 7) + 1);
    bool sawFrame = false;
    for (;;) {
        if (pos >= n) return sawFrame && pos == n;  // a missing trailer is common
        const unsigned block = d[pos++];
        if (block == 0x3B) return sawFrame;
        if (block == 0x21) {  // extension: label, then sub-blocks
            if (pos >= n) return false;
            ++pos;
            if (!skipSubBlocks(d, n, pos)) return false;
        } else if (block == 0x2C) {  // frame: position, size, flags, colour table, LZW data
            if (n - pos < 9) return false;
            if (uint64_t(le16(d + pos + 4)) * le16(d + pos + 6) > maxPixels) return false;
            const unsigned flags = d[pos + 8];
            pos += 9;
            if (flags & 0x80) pos += size_t(3) << ((flags & 7) + 1);
            if (pos >= n) return false;
            const unsigned codeSize = d[pos++];
            if (codeSize < 1 || codeSize > 8) return false;
            if (!skipSubBlocks(d, n, pos)) return false;
            sawFrame = true;
        } else {
            return false;
        }
    }
}

}  // namespace

uint64_t ofBmpDeclaredBytes(const unsigned char* d, size_t n) {
    if (n < 14 + 40 || d[0] != 'B' || d[1] != 'M') return 0;
    const uint32_t headerSize = le32(d + 14);
    const uint32_t compression = le32(d + 14 + 16);
    if (headerSize < 40 || (compression != 0 && compression != 3 && compression != 6)) return 0;  // OS/2, or run-length
    const int64_t width = int32_t(le32(d + 18)), height = int32_t(le32(d + 22));
    const uint64_t w = uint64_t(width > 0 ? width : 0), h = uint64_t(height < 0 ? -height : height);
    const uint64_t stride = (w * le16(d + 28) + 31) / 32 * 4;
    if (w == 0 || h == 0 || stride == 0 || h > ofMaxImageRows) return 0;
    return le32(d + 10) + stride * h;
}

bool ofCheckPictureBytes(ofPictureKind kind, const unsigned char* data, size_t size, uint64_t maxPixels,
                         std::vector<unsigned char>& rewritten, bool countPngData) {
    rewritten.clear();
    if (data == nullptr || size == 0) return false;
    switch (kind) {
        case ofPictureKind::Jpeg: return checkJpeg(data, size, maxPixels, rewritten);
        case ofPictureKind::Png: return checkPng(data, size, maxPixels, countPngData);
        case ofPictureKind::Bmp: return checkBmp(data, size, maxPixels, rewritten);
        case ofPictureKind::Gif: return checkGif(data, size, maxPixels);
        case ofPictureKind::Other: return false;
    }
    return false;
}
