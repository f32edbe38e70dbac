// Small picture files that declare a large or costly picture inside the
// loader's pixel bound: run-length BMPs that end at once, JPEGs with a flood
// of APP segments or of empty progressive scans, a PNG whose data inflates
// far past its rows, a BMP with a long tail, and the largest PNGs. Each is
// written to a file by the load benchmark; the small ones also seed the fuzz
// corpus. Nothing here is checked in as a file.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace hostile {

using Bytes = std::vector<unsigned char>;

inline void le(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}
inline void be(Bytes& b, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back((unsigned char)(v >> (8 * i)));
}

// A run-length BMP (RLE8, or RLE4 with bpp 4) of width x height whose stream
// is `stream`; a grey palette whose entry 0 is mid grey, so that the pixels
// the stream leaves out (index 0) give error diffusion work.
inline Bytes rleBmp(int32_t width, int32_t height, uint16_t bpp, const Bytes& stream) {
    const uint32_t colours = 1u << bpp;
    Bytes b = {'B', 'M'};
    const uint32_t offset = 14 + 40 + 4 * colours;
    le(b, offset + uint32_t(stream.size()), 4);
    le(b, 0, 4);
    le(b, offset, 4);
    le(b, 40, 4);
    le(b, uint32_t(width), 4);
    le(b, uint32_t(height), 4);
    le(b, 1, 2);
    le(b, bpp, 2);
    le(b, bpp == 8 ? 1 : 2, 4);  // BI_RLE8, BI_RLE4
    le(b, uint32_t(stream.size()), 4);
    le(b, 2835, 4);
    le(b, 2835, 4);
    le(b, colours, 4);
    le(b, 0, 4);
    for (uint32_t i = 0; i < colours; ++i) {
        const unsigned char g = i == 0 ? 100 : (unsigned char)(i * 255 / (colours - 1));
        b.insert(b.end(), {g, g, g, 0});
    }
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

// Only the end-of-bitmap code: every pixel keeps index 0.
inline Bytes endAtOnce() { return {0, 1}; }
// A few runs of the RLE4 kind, then end of bitmap, 16 bytes in all.
inline Bytes rle4Runs() { return {7, 0x12, 0, 0, 7, 0x34, 0, 0, 7, 0x56, 0, 0, 7, 0x78, 0, 1}; }

// --- JPEG ---------------------------------------------------------------------
// A JPEG of `count` copies of `segment` (a whole marker segment) put right
// after the start-of-image marker of `base`.
inline Bytes withSegments(const Bytes& base, const Bytes& segment, size_t count) {
    Bytes b(base.begin(), base.begin() + 2);
    b.reserve(base.size() + segment.size() * count);
    for (size_t i = 0; i < count; ++i) b.insert(b.end(), segment.begin(), segment.end());
    b.insert(b.end(), base.begin() + 2, base.end());
    return b;
}
inline Bytes jfifSegment() {
    return {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
}
inline Bytes adobeSegment(unsigned char transform) {
    return {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform};
}

// A progressive frame header (SOF2) of width x height, 8 bits a sample,
// components 1, 2, ... without subsampling, all on quantisation table 0.
inline Bytes progressiveFrame(uint32_t width, uint32_t height, int components) {
    Bytes b = {0xFF, 0xC2};
    be(b, uint32_t(8 + 3 * components), 2);
    b.push_back(8);
    be(b, height, 2);
    be(b, width, 2);
    b.push_back((unsigned char)components);
    for (int i = 0; i < components; ++i) b.insert(b.end(), {(unsigned char)(i + 1), 0x11, 0});
    return b;
}

// A progressive JPEG of width x height with `components` components (4 with
// an Adobe marker: CMYK) and `scans` scans of one byte of data each, in a
// valid progression: DC first and refinement over all components, then per
// component one band at a time, first and refinement passes.
// With wholeScans every scan carries the data for all its blocks, so the
// decoder does all of each pass's work.
inline Bytes progressiveJpeg(uint32_t width, uint32_t height, int components, int scans, bool wholeScans = false) {
    Bytes b = {0xFF, 0xD8};
    if (components == 4) {
        const Bytes adobe = adobeSegment(0);
        b.insert(b.end(), adobe.begin(), adobe.end());
    }
    b.insert(b.end(), {0xFF, 0xDB, 0, 67, 0});  // one quantisation table of 1s
    b.insert(b.end(), 64, 1);
    const Bytes frame = progressiveFrame(width, height, components);
    b.insert(b.end(), frame.begin(), frame.end());
    // A DC and an AC table, each of one code of one bit (value 0).
    b.insert(b.end(), {0xFF, 0xC4, 0, 38});
    for (unsigned char table : {0x00, 0x10}) {
        b.push_back(table);
        b.push_back(1);
        b.insert(b.end(), 15, 0);
        b.push_back(0);
    }
    // Each code is one bit: a whole scan of data gives every block of its
    // components one (zero) code, an end of band or a refinement bit.
    const size_t blocks = size_t((width + 7) / 8) * size_t((height + 7) / 8);
    auto scan = [&](const std::vector<int>& comps, int ss, int se, int ah, int al) {
        b.insert(b.end(), {0xFF, 0xDA});
        be(b, uint32_t(6 + 2 * comps.size()), 2);
        b.push_back((unsigned char)comps.size());
        for (int c : comps) b.insert(b.end(), {(unsigned char)(c + 1), 0});
        b.insert(b.end(), {(unsigned char)ss, (unsigned char)se, (unsigned char)(ah << 4 | al), 0x00});
        if (wholeScans) b.insert(b.end(), (blocks * comps.size() + 7) / 8 - 1, 0x00);
    };
    std::vector<int> all;
    for (int c = 0; c < components; ++c) all.push_back(c);
    int made = 0;
    if (made++ < scans) scan(all, 0, 0, 0, 1);
    if (made++ < scans) scan(all, 0, 0, 1, 0);
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < components; ++c)
            for (int k = 1; k < 64; ++k)
                if (made++ < scans) scan({c}, k, k, pass, 1 - pass);
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// A restart marker between every two segments of `base`, `count` in all
// (the decoder skips each as a stray marker).
inline Bytes withRestartMarkers(const Bytes& base, size_t count) {
    const Bytes marker = {0xFF, 0xD0};
    Bytes b(base.begin(), base.begin() + 2);
    b.reserve(base.size() + 2 * count);
    for (size_t i = 0; i < count; ++i) b.insert(b.end(), marker.begin(), marker.end());
    b.insert(b.end(), base.begin() + 2, base.end());
    return b;
}

// --- GIF ----------------------------------------------------------------------
// A GIF of 1 x 1 frames: a comment of `commentBytes` bytes in sub-blocks of
// one byte each, then `frames` frames of one pixel.
inline Bytes gif(size_t commentBytes, size_t frames) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    b.reserve(b.size() + commentBytes * 2 + frames * 15 + 8);
    if (commentBytes) {
        b.insert(b.end(), {0x21, 0xFE});
        for (size_t i = 0; i < commentBytes; ++i) b.insert(b.end(), {1, 'x'});
        b.push_back(0);
    }
    const unsigned char frame[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};  // clear, 0, end
    for (size_t i = 0; i < frames; ++i) b.insert(b.end(), frame, frame + sizeof frame);
    b.push_back(0x3B);
    return b;
}

// --- PNG ----------------------------------------------------------------------
// `count` copies of one whole chunk put right after the IHDR chunk of `base`.
inline Bytes withChunks(const Bytes& base, const Bytes& chunk, size_t count) {
    const size_t afterHeader = 8 + 25;
    Bytes b(base.begin(), base.begin() + long(afterHeader));
    b.reserve(base.size() + chunk.size() * count);
    for (size_t i = 0; i < count; ++i) b.insert(b.end(), chunk.begin(), chunk.end());
    b.insert(b.end(), base.begin() + long(afterHeader), base.end());
    return b;
}
// A tEXt chunk of keyword "a" and no text.
inline Bytes textChunk() {
    const unsigned char body[6] = {'t', 'E', 'X', 't', 'a', 0};
    Bytes b;
    be(b, 2, 4);
    b.insert(b.end(), body, body + 6);
    be(b, uint32_t(crc32(0, body, 6)), 4);
    return b;
}

// A whole chunk of `type` with `body`.
inline Bytes chunk(const char* type, const Bytes& body) {
    Bytes b;
    be(b, uint32_t(body.size()), 4);
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), body.begin(), body.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!body.empty()) crc = crc32(crc, body.data(), uInt(body.size()));
    be(b, uint32_t(crc), 4);
    return b;
}
// A zTXt chunk (or a compressed iTXt chunk) whose text inflates to
// `inflated` zero bytes.
inline Bytes compressedTextChunk(bool international, size_t inflated) {
    const Bytes zeros(inflated, 0);
    Bytes packed(compressBound(uLong(inflated)));
    uLongf n = uLongf(packed.size());
    compress2(packed.data(), &n, zeros.data(), uLong(inflated), 9);
    packed.resize(n);
    Bytes body = {'a', 0};
    if (international) body.insert(body.end(), {1, 0, 0, 0});  // compressed, method 0, no language or keyword
    else body.push_back(0);                                    // method 0
    body.insert(body.end(), packed.begin(), packed.end());
    return chunk(international ? "iTXt" : "zTXt", body);
}

inline void pngChunk(std::FILE* f, const char* type, const unsigned char* data, size_t n) {
    Bytes head;
    be(head, uint32_t(n), 4);
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (n) crc = crc32(crc, data, uInt(n));  // a null buffer would restart the sum
    std::fwrite(head.data(), 1, head.size(), f);
    if (n) std::fwrite(data, 1, n, f);
    Bytes tail;
    be(tail, uint32_t(crc), 4);
    std::fwrite(tail.data(), 1, 4, f);
}

// Writes a PNG of width x height (colour type 6, RGBA, or 2, RGB) whose rows
// are all zero samples with filter 0, followed inside the same zlib stream by
// `surplus` more zero bytes that belong to no row; with emptyBlockBytes, the
// stream opens with that many bytes of empty blocks instead (fixed Huffman
// codes, ten bits each). Returns false on a write error.
inline bool writePng(const std::string& path, uint32_t width, uint32_t height, int bitDepth, int colourType,
                     uint64_t surplus = 0, uint64_t emptyBlockBytes = 0) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::fwrite(signature, 1, 8, f);
    Bytes ihdr;
    be(ihdr, width, 4);
    be(ihdr, height, 4);
    ihdr.insert(ihdr.end(), {(unsigned char)bitDepth, (unsigned char)colourType, 0, 0, 0});
    pngChunk(f, "IHDR", ihdr.data(), ihdr.size());

    const uint64_t channels = colourType == 6 ? 4 : 3;
    const uint64_t total = height * (1 + width * channels * uint64_t(bitDepth / 8)) + surplus;
    if (emptyBlockBytes) {
        // The zlib header, then empty blocks, not final: four in five bytes.
        Bytes blocks = {0x78, 0x01};
        const size_t perChunk = 1 << 20;
        Bytes block;
        for (size_t i = 0; i < perChunk / 5; ++i) block.insert(block.end(), {0x02, 0x08, 0x20, 0x80, 0x00});
        for (uint64_t made = 0; made < emptyBlockBytes; made += block.size()) {
            blocks.insert(blocks.end(), block.begin(), block.end());
            pngChunk(f, "IDAT", blocks.data(), blocks.size());
            blocks.clear();
        }
        // The rows, raw, in a final stored block; the checksum of the rows.
        const uint64_t channels = colourType == 6 ? 4 : 3;
        const Bytes rows(height * (1 + width * channels * uint64_t(bitDepth / 8)), 0);
        Bytes last = {1};
        le(last, uint32_t(rows.size()), 2);
        le(last, uint32_t(~rows.size() & 0xFFFF), 2);
        last.insert(last.end(), rows.begin(), rows.end());
        be(last, uint32_t(adler32(1, rows.data(), uInt(rows.size()))), 4);
        pngChunk(f, "IDAT", last.data(), last.size());
        pngChunk(f, "IEND", nullptr, 0);
        return std::fclose(f) == 0;
    }
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
    Bytes zeros(1 << 20, 0), out(1 << 20);
    uint64_t left = total;
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        if (z.avail_in == 0 && left > 0) {
            const uint64_t n = left < zeros.size() ? left : zeros.size();
            z.next_in = zeros.data();
            z.avail_in = uInt(n);
            left -= n;
        }
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        ret = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (ret == Z_STREAM_ERROR) break;
        const size_t made = out.size() - z.avail_out;
        if (made) pngChunk(f, "IDAT", out.data(), made);
    }
    deflateEnd(&z);
    pngChunk(f, "IEND", nullptr, 0);
    return std::fclose(f) == 0;
}

}  // namespace hostile
