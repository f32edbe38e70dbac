// Picture files made in memory for the tests: FreeImage's own encoders for
// the ordinary cases, hand-built bytes for the headers they do not write and
// for the hostile files.
#pragma once
#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hostile_pictures.h"  // the load benchmark's shapes, whose frame header is shared
#include "test_support.h"  // the folder the tests write these files into

namespace pictures {

using Bytes = std::vector<unsigned char>;

// The reference picture: 3 x 2, every pixel distinct, no symmetry, so that a
// swapped channel or a flipped row shows.
constexpr int kW = 3, kH = 2;
constexpr unsigned char kRgb[kH][kW][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                           {{10, 20, 30}, {200, 100, 50}, {255, 255, 255}}};
constexpr unsigned char kAlpha[kH][kW] = {{255, 128, 0}, {1, 64, 200}};
constexpr unsigned char kGrey[kH][kW] = {{0, 60, 120}, {180, 240, 255}};

// The reference picture's samples, top row first: 1 grey, 3 RGB, 4 RGBA.
inline Bytes referenceSamples(int channels) {
    Bytes s;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (channels == 1) { s.push_back(kGrey[y][x]); continue; }
            s.insert(s.end(), kRgb[y][x], kRgb[y][x] + 3);
            if (channels == 4) s.push_back(kAlpha[y][x]);
        }
    return s;
}

inline Bytes encode(FIBITMAP* dib, FREE_IMAGE_FORMAT fif, int flags = 0) {
    FIMEMORY* mem = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(fif, dib, mem, flags);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(mem, &data, &size);
    Bytes out(data, data + size);
    FreeImage_CloseMemory(mem);
    FreeImage_Unload(dib);
    return out;
}

// FreeImage rows run bottom-up: scan line y holds picture row kH - 1 - y.
inline BYTE* row(FIBITMAP* dib, int pictureRow) { return FreeImage_GetScanLine(dib, kH - 1 - pictureRow); }

inline FIBITMAP* greyBitmap() {  // 8 bits with the default grey palette
    FIBITMAP* dib = FreeImage_Allocate(kW, kH, 8);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) row(dib, y)[x] = kGrey[y][x];
    return dib;
}

inline FIBITMAP* rgbBitmap(bool alpha) {
    const int c = alpha ? 4 : 3;
    FIBITMAP* dib = FreeImage_Allocate(kW, kH, 8 * c);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            BYTE* p = row(dib, y) + x * c;
            p[FI_RGBA_RED] = kRgb[y][x][0];
            p[FI_RGBA_GREEN] = kRgb[y][x][1];
            p[FI_RGBA_BLUE] = kRgb[y][x][2];
            if (alpha) p[FI_RGBA_ALPHA] = kAlpha[y][x];
        }
    return dib;
}

// A 24-bit picture of random samples, big enough that a cut lands in its
// pixel data and that every block of a JPEG of it differs.
inline FIBITMAP* noiseBitmap(int w, int h, unsigned seed = 3) {
    std::mt19937 rng(seed);
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (unsigned x = 0; x < FreeImage_GetLine(dib); ++x) FreeImage_GetScanLine(dib, y)[x] = BYTE(rng());
    return dib;
}

// Pixel i holds palette entry i, which is the reference colour of pixel i;
// with `transparent` the transparency table holds the reference alpha.
inline FIBITMAP* paletteBitmap(bool transparent) {
    FIBITMAP* dib = FreeImage_Allocate(kW, kH, 8);
    RGBQUAD* pal = FreeImage_GetPalette(dib);
    BYTE alpha[kW * kH];
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int i = y * kW + x;
            pal[i].rgbRed = kRgb[y][x][0];
            pal[i].rgbGreen = kRgb[y][x][1];
            pal[i].rgbBlue = kRgb[y][x][2];
            alpha[i] = kAlpha[y][x];
            row(dib, y)[x] = BYTE(i);
        }
    if (transparent) FreeImage_SetTransparencyTable(dib, alpha, kW * kH);
    return dib;
}

// 16 bits a sample, each the 8-bit reference value times 257.
inline FIBITMAP* wideBitmap(FREE_IMAGE_TYPE type) {
    FIBITMAP* dib = FreeImage_AllocateT(type, kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            WORD* p = reinterpret_cast<WORD*>(row(dib, y));
            if (type == FIT_UINT16) { p[x] = WORD(kGrey[y][x] * 257); continue; }
            const int c = type == FIT_RGBA16 ? 4 : 3;
            for (int k = 0; k < 3; ++k) p[x * c + k] = WORD(kRgb[y][x][k] * 257);
            if (c == 4) p[x * c + 3] = WORD(kAlpha[y][x] * 257);
        }
    return dib;
}

// 1 bit a pixel: pixels 0, 2 and 4 black, the others (255, 200, 0).
inline FIBITMAP* oneBitBitmap() {
    FIBITMAP* dib = FreeImage_Allocate(kW, kH, 1);
    RGBQUAD* pal = FreeImage_GetPalette(dib);
    pal[0] = RGBQUAD{0, 0, 0, 0};
    pal[1] = RGBQUAD{0, 200, 255, 0};  // blue, green, red
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((y * kW + x) % 2) row(dib, y)[0] |= BYTE(0x80 >> x);
    return dib;
}

inline void put16(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 2; ++i) b[at + i] = (unsigned char)(v >> (8 * i));
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(v >> (8 * i));
}

// A BMP built by hand with any Windows info header (40 to 124 bytes). The
// colour masks go inside a header of 52 bytes or more (three in 52, four
// from 56 on) and after a 40-byte header with BI_BITFIELDS (3, three masks)
// or BI_ALPHABITFIELDS (6, four), as the format has it. The palette ends
// where the pixels begin.
struct Bmp {
    uint32_t headerSize = 40;
    int32_t width = kW, height = kH;  // a negative height runs top-down
    uint16_t bpp = 24;
    uint32_t compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    uint32_t coloursUsed = 0;
    Bytes palette;  // 4 bytes an entry: blue, green, red, 0
    Bytes pixels;

    int maskCount() const {
        if (headerSize == 40) return compression == 3 ? 3 : compression == 6 ? 4 : 0;
        return headerSize == 52 ? 3 : 4;
    }
    Bytes bytes() const {
        const size_t maskBytes = headerSize == 40 ? 4 * size_t(maskCount()) : 0;
        const size_t offset = 14 + headerSize + maskBytes + palette.size();
        Bytes b(offset, 0);
        b[0] = 'B';
        b[1] = 'M';
        put32(b, 2, uint32_t(offset + pixels.size()));
        put32(b, 10, uint32_t(offset));
        put32(b, 14, headerSize);
        put32(b, 18, uint32_t(width));
        put32(b, 22, uint32_t(height));
        put16(b, 26, 1);
        put16(b, 28, bpp);
        put32(b, 30, compression);
        put32(b, 34, uint32_t(pixels.size()));
        put32(b, 38, 2835);
        put32(b, 42, 2835);
        put32(b, 46, coloursUsed);
        for (int i = 0; i < maskCount(); ++i) put32(b, 54 + 4 * size_t(i), masks[i]);
        if (headerSize >= 108) put32(b, 14 + 56, 0x73524742);  // colour space "sRGB"
        std::copy(palette.begin(), palette.end(), b.begin() + long(14 + headerSize + maskBytes));
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

// A sample of 8 bits as the field of `mask`: the nearest of its values.
inline uint32_t toField(unsigned char c, uint32_t mask) {
    if (mask == 0) return 0;
    unsigned shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const uint64_t top = uint64_t(mask) >> shift;
    return uint32_t((c * top + 127) / 255) << shift;
}

// The reference picture as uncompressed BMP pixel rows, bottom row first
// unless topDown; 8 bits means palette indices 0 to 5 (paletteBgr()). 16 and
// 32 bits pack each sample into its field of `masks` (red, green, blue,
// alpha); without masks, 16 bits are 5-6-5 and 32 bits blue, green, red and
// the reference alpha.
inline Bytes bmpRows(int bpp, bool topDown = false, const uint32_t* masks = nullptr) {
    static const uint32_t masks565[4] = {0xF800, 0x07E0, 0x001F, 0};
    static const uint32_t masks8888[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    if (!masks) masks = bpp == 16 ? masks565 : masks8888;
    Bytes out;
    const size_t stride = size_t((kW * bpp + 31) / 32 * 4);
    for (int i = 0; i < kH; ++i) {
        const int y = topDown ? i : kH - 1 - i;
        Bytes line(stride, 0);
        for (int x = 0; x < kW; ++x) {
            const unsigned char* c = kRgb[y][x];
            if (bpp == 8) line[size_t(x)] = (unsigned char)(y * kW + x);
            if (bpp == 24) {
                unsigned char* p = &line[size_t(x * 3)];
                p[0] = c[2];
                p[1] = c[1];
                p[2] = c[0];
            }
            if (bpp == 16 || bpp == 32) {
                const uint32_t v = toField(c[0], masks[0]) | toField(c[1], masks[1]) | toField(c[2], masks[2]) |
                                   toField(kAlpha[y][x], masks[3]);
                for (int k = 0; k < bpp / 8; ++k) line[size_t(x * bpp / 8 + k)] = (unsigned char)(v >> (8 * k));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// The reference picture in 16 or 32 bits a pixel packed by `masks` (red,
// green, blue, alpha), under a header of `headerSize` bytes declaring
// `compression` (0 for BI_RGB's own masks, 3 or 6 for bit fields).
inline Bmp fieldBmp(uint32_t headerSize, uint16_t bpp, uint32_t compression, const std::array<uint32_t, 4>& masks) {
    Bmp bmp;
    bmp.headerSize = headerSize;
    bmp.bpp = bpp;
    bmp.compression = compression;
    std::copy(masks.begin(), masks.end(), bmp.masks);
    bmp.pixels = bmpRows(bpp, false, masks.data());
    return bmp;
}

// A 24-bit BMP of w x h pixels, every one (r, g, b), with the 40-byte header.
inline Bytes uniformBmp(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bmp bmp;
    bmp.width = w;
    bmp.height = h;
    const size_t stride = size_t(w * 3 + 3) / 4 * 4;
    bmp.pixels.assign(stride * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bmp.pixels[size_t(y) * stride + size_t(x) * 3];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return bmp.bytes();
}

inline Bytes paletteBgr() {
    Bytes p;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) p.insert(p.end(), {kRgb[y][x][2], kRgb[y][x][1], kRgb[y][x][0], 0});
    return p;
}

// The reference picture's palette indices in RLE8: the bottom row as one
// literal run, the top row as three runs of one.
inline Bytes rle8Rows() { return {0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 0, 0, 1}; }

// A PNG of only a signature, an IHDR declaring width x height, and IEND;
// enough for the header check to rule on.
inline Bytes pngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    hostile::be(b, 13, 4);
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    hostile::be(b, width, 4);
    hostile::be(b, height, 4);
    b.insert(b.end(), {8, 2, 0, 0, 0});
    hostile::be(b, 0, 4);  // CRC, not checked before the library reads it
    hostile::be(b, 0, 4);
    b.insert(b.end(), {'I', 'E', 'N', 'D'});
    hostile::be(b, 0xAE426082, 4);
    return b;
}

// A small JPEG whose frame header declares width x height and `components`
// components, followed by `scans` scans of one byte of data each.
inline Bytes jpegWithFrame(uint32_t width, uint32_t height, int components, int scans = 1) {
    Bytes b = {0xFF, 0xD8};
    const Bytes frame = hostile::progressiveFrame(width, height, components);
    b.insert(b.end(), frame.begin(), frame.end());
    for (int s = 0; s < scans; ++s) b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0, 0x55});
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

}  // namespace pictures
