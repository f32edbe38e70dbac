// Writes the unit tests' small pictures, one of each form the decoder reads,
// as seeds for the load fuzzer. To add to the corpus those that reach code it
// does not reach yet (filed under their digests):
//     build/bin/fuzz_write_seeds /tmp/seeds
//     build-fuzz/bin/load_fuzzer -merge=1 tests/fuzz/corpus /tmp/seeds
#include <cstdio>
#include <filesystem>
#include <utility>

#include "hostile_pictures.h"
#include "picture_bytes.h"

using namespace pictures;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    Bmp shortPalette;  // 6 of 256 entries, the palette ending at the pixels
    shortPalette.bpp = 8;
    shortPalette.palette = paletteBgr();
    shortPalette.pixels = bmpRows(8);
    Bmp rle8;
    rle8.bpp = 8;
    rle8.compression = 1;
    rle8.coloursUsed = 6;
    rle8.palette = paletteBgr();
    rle8.pixels = rle8Rows();
    const std::pair<const char*, Bytes> seeds[] = {
        {"grey.png", encode(greyBitmap(), FIF_PNG)},
        {"rgba.png", encode(rgbBitmap(true), FIF_PNG)},
        {"palette-trns.png", encode(paletteBitmap(true), FIF_PNG)},
        {"rgb16.png", encode(wideBitmap(FIT_RGB16), FIF_PNG)},
        {"grey16.png", encode(wideBitmap(FIT_UINT16), FIF_PNG)},
        {"1bit.bmp", encode(oneBitBitmap(), FIF_BMP)},
        {"rgb.bmp", encode(rgbBitmap(false), FIF_BMP)},
        {"v5-32bit.bmp", fieldBmp(124, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}).bytes()},
        {"v5-argb4444.bmp", fieldBmp(124, 16, 3, {0xF00, 0xF0, 0xF, 0xF000}).bytes()},
        {"rgba-alphabitfields.bmp", fieldBmp(40, 32, 6, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}).bytes()},
        {"a2r10g10b10.bmp", fieldBmp(124, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}).bytes()},
        {"rgb555.bmp", fieldBmp(40, 16, 0, {0x7C00, 0x3E0, 0x1F, 0}).bytes()},
        {"short-palette.bmp", shortPalette.bytes()},
        {"rle8.bmp", rle8.bytes()},
        {"palette.gif", encode(paletteBitmap(false), FIF_GIF)},
        {"grey.jpg", encode(greyBitmap(), FIF_JPEG)},
        {"rgb.jpg", encode(rgbBitmap(false), FIF_JPEG)},
        {"progressive.jpg", encode(rgbBitmap(false), FIF_JPEG, JPEG_PROGRESSIVE)},
        // The small ones among the hostile shapes of the load benchmark.
        {"rle8-100000000x1.bmp", hostile::rleBmp(100000000, 1, 8, hostile::endAtOnce())},
        {"rle4-7x16777216.bmp", hostile::rleBmp(7, 16777216, 4, hostile::rle4Runs())},
        {"jpeg-65-app0.jpg", hostile::withSegments(encode(rgbBitmap(false), FIF_JPEG), hostile::jfifSegment(), 64)},
        {"progressive-65500x2049-256-scans.jpg", hostile::progressiveJpeg(65500, 2049, 3, 256)},
        {"progressive-64x64-256-scans.jpg", hostile::progressiveJpeg(64, 64, 3, 256)},
    };
    const std::filesystem::path out(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const auto& [name, bytes] : seeds) {
        const std::filesystem::path file = out / name;
        std::ofstream stream(file, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!stream) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    // A PNG whose data inflates a little past its rows, and one past the bound.
    for (const auto& [name, surplus] : {std::pair<const char*, uint64_t>{"png-8x8-surplus.png", 4096},
                                        {"png-8x8-surplus-past-bound.png", (1 << 20) + 1}})
        if (!hostile::writePng((out / name).string(), 8, 8, 8, 2, surplus)) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    return 0;
}
