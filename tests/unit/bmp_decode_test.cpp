// BMP pixel forms decoded to the colours a viewer shows: every bit-field
// layout, 32-bit BI_RGB, short palettes; each file also decoded by
// ImageMagick (installed with the build's packages) for comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ofImageCodec.h"
#include "ofImageHeaderCheck.h"
#include "picture_bytes.h"

using namespace pictures;

namespace {

Bytes samples(const ofPixels& p) { return Bytes(p.getData(), p.getData() + p.size()); }

// ImageMagick's decode of the file as RGBA samples, top row first; empty
// when it refuses the file.
Bytes imageMagickRgba(const std::string& path) {
    const std::string command = "convert '" + path + "' -depth 8 rgba:- 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    Bytes out;
    unsigned char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + got);
    return pclose(pipe) == 0 ? out : Bytes{};
}

struct BmpCase {
    const char* name;
    Bmp bmp;
    size_t channels;
    Bytes expected;  // the samples, top row first
    // Where ImageMagick is not the reference as it stands: the form it is
    // compared with instead (it refuses BI_ALPHABITFIELDS and palettes that
    // are not declared when short), and the alpha it gives a full alpha
    // field, which is opaque here. Where it shows alpha for a picture of 3
    // channels (the reserved byte of BI_RGB, an alpha field of nothing but
    // 0), only the colours are compared.
    const Bmp* imageMagickForm = nullptr;
    int imageMagickFullAlpha = -1;
};

// The mean distance of `px` from ImageMagick's RGBA samples `im`, over every
// sample of `px` (colour only for 3 channels).
double meanDistance(const Bytes& px, size_t channels, const Bytes& im, int fullAlpha) {
    double sum = 0;
    const size_t pixels = px.size() / channels;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < channels; ++c) {
            int reference = im[4 * i + c];
            if (c == 3 && reference == fullAlpha) reference = 255;
            sum += std::abs(int(px[channels * i + c]) - reference);
        }
    return sum / double(px.size());
}

}  // namespace

TEST(BmpDecode, EveryPixelFormGivesTheColoursItsFieldsSay) {
    using M = std::array<uint32_t, 4>;
    const M bgra8888 = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, rgba8888 = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    const M argb4444 = {0xF00, 0xF0, 0xF, 0xF000};
    Bmp transparent = fieldBmp(124, 32, 3, bgra8888);  // an alpha mask, every alpha sample 0
    transparent.pixels = bmpRows(32, false, M{0xFF0000, 0xFF00, 0xFF, 0}.data());
    Bmp reserved = fieldBmp(40, 32, 0, bgra8888);  // BI_RGB, the reference alpha in the reserved byte
    Bmp reservedZero = fieldBmp(40, 32, 0, {0xFF0000, 0xFF00, 0xFF, 0});
    const Bmp argb4444V5 = fieldBmp(124, 16, 3, argb4444), rgba8888V5 = fieldBmp(124, 32, 3, rgba8888);
    Bmp topDown = fieldBmp(124, 16, 3, {0xF800, 0x7E0, 0x1F, 0});
    topDown.height = -kH;
    topDown.pixels = bmpRows(16, true);
    Bmp shortPalette;  // 16 entries, colours-used 0: the palette ends where the pixels begin
    shortPalette.bpp = 8;
    shortPalette.palette = paletteBgr();
    shortPalette.palette.resize(16 * 4, 0x7F);
    shortPalette.pixels = bmpRows(8);
    Bmp shortPaletteDeclared = shortPalette;  // the form ImageMagick reads: it wants 256 entries
    shortPaletteDeclared.coloursUsed = 16;

    // The reference picture through 5-, 6-, 4-, 1- and 10-bit fields: 5 and 6
    // bits scaled to 255 and rounded down (the library's 5-5-5 and 5-6-5
    // bytes, within a level of the viewer's), 4 bits step by 16 to 240 and
    // 10 bits keep the top 16 bits of 10 divided by 257; a full alpha field
    // is opaque. One row of three pixels a line: red, green, blue, then three more.
    const Bytes rgb555 = {255, 0, 0, 0, 255, 0, 0, 0, 255, /**/ 8, 16, 32, 197, 98, 49, 255, 255, 255};
    const Bytes rgb565 = {255, 0, 0, 0, 255, 0, 0, 0, 255, /**/ 8, 20, 32, 197, 101, 49, 255, 255, 255};
    const Bytes rgb664 = {255, 0, 0, 0, 255, 0, 0, 0, 240, /**/ 8, 20, 32, 198, 101, 48, 255, 255, 240};
    const Bytes rgb444 = {240, 0, 0, 0, 240, 0, 0, 0, 240, /**/ 16, 16, 32, 192, 96, 48, 240, 240, 240};
    const Bytes argb4444Samples = {240, 0, 0, 255, 0, 240, 0, 128, 0, 0, 240, 0,
                                   16, 16, 32, 0, 192, 96, 48, 64, 240, 240, 240, 192};
    const Bytes argb1555 = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0,
                            8, 16, 32, 0, 197, 98, 49, 0, 255, 255, 255, 255};
    const Bytes a2rgb10 = {254, 0, 0, 255, 0, 254, 0, 128, 0, 0, 254, 0,
                           9, 19, 29, 0, 199, 99, 50, 64, 254, 254, 254, 128};
    const Bytes noGreen = {255, 0, 0, 0, 0, 0, 0, 0, 255, /**/ 10, 0, 30, 200, 0, 50, 255, 0, 255};

    const BmpCase cases[] = {
        {"16-bit BI_RGB (5-5-5)", fieldBmp(40, 16, 0, {0x7C00, 0x3E0, 0x1F, 0}), 3, rgb555},
        {"16-bit 5-6-5", fieldBmp(40, 16, 3, {0xF800, 0x7E0, 0x1F, 0}), 3, rgb565},
        {"16-bit 5-5-5 in a V3 header", fieldBmp(56, 16, 3, {0x7C00, 0x3E0, 0x1F, 0}), 3, rgb555},
        {"16-bit 5-6-5 top-down (V5)", topDown, 3, rgb565},
        {"16-bit 5-6-5 blue first", fieldBmp(40, 16, 3, {0x1F, 0x7E0, 0xF800, 0}), 3, rgb565},
        {"16-bit A4R4G4B4 (V5)", argb4444V5, 4, argb4444Samples, nullptr, 240},
        {"16-bit A4R4G4B4 as BI_ALPHABITFIELDS", fieldBmp(40, 16, 6, argb4444), 4, argb4444Samples, &argb4444V5, 240},
        {"16-bit X4R4G4B4", fieldBmp(40, 16, 3, {0xF00, 0xF0, 0xF, 0}), 3, rgb444},
        {"16-bit A1R5G5B5 (V4)", fieldBmp(108, 16, 3, {0x7C00, 0x3E0, 0x1F, 0x8000}), 4, argb1555, nullptr, 128},
        {"16-bit R5G5B5A1 (V5)", fieldBmp(124, 16, 3, {0xF800, 0x7C0, 0x3E, 0x1}), 4, argb1555, nullptr, 128},
        {"16-bit 6-6-4", fieldBmp(40, 16, 3, {0xFC00, 0x3F0, 0xF, 0}), 3, rgb664},
        {"32-bit BI_RGB, reference alpha in the reserved byte", reserved, 3, referenceSamples(3)},
        {"32-bit BI_RGB, reserved byte 0", reservedZero, 3, referenceSamples(3)},
        {"32-bit B8G8R8A8 (V5)", fieldBmp(124, 32, 3, bgra8888), 4, referenceSamples(4)},
        {"32-bit B8G8R8A8, every alpha 0", transparent, 3, referenceSamples(3)},
        {"32-bit R8G8B8A8 (V5)", rgba8888V5, 4, referenceSamples(4)},
        {"32-bit R8G8B8A8 as BI_ALPHABITFIELDS", fieldBmp(40, 32, 6, rgba8888), 4, referenceSamples(4), &rgba8888V5},
        {"32-bit R8G8B8, 40-byte header", fieldBmp(40, 32, 3, rgba8888), 3, referenceSamples(3)},
        {"32-bit X8B8G8R8 (V2)", fieldBmp(52, 32, 3, {0xFF00, 0xFF0000, 0xFF000000, 0}), 3, referenceSamples(3)},
        {"32-bit A2R10G10B10", fieldBmp(124, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}), 4, a2rgb10, nullptr, 192},
        {"32-bit without green", fieldBmp(56, 32, 3, {0xFF0000, 0, 0xFF, 0}), 3, noGreen},
        {"8-bit, 16 of 256 palette entries", shortPalette, 3, referenceSamples(3), &shortPaletteDeclared},
    };
    TempDir dir;
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.bmp.bytes();
        ofPixels px;
        ASSERT_TRUE(ofDecodeImageMemory(file.data(), file.size(), "picture.bmp", px));
        EXPECT_EQ(px.getWidth(), size_t(kW));
        EXPECT_EQ(px.getHeight(), size_t(kH));
        EXPECT_EQ(px.getNumChannels(), c.channels);
        EXPECT_EQ(samples(px), c.expected);
        const Bytes im = imageMagickRgba(dir.write("picture.bmp", (c.imageMagickForm ? *c.imageMagickForm : c.bmp).bytes()));
        ASSERT_EQ(im.size(), size_t(kW * kH * 4)) << "ImageMagick's convert is installed by scripts/install-deps.sh";
        const double distance = meanDistance(samples(px), px.getNumChannels(), im, c.imageMagickFullAlpha);
        EXPECT_LE(distance, 2.0);
    }
}

// A short palette's missing entries are black (ImageMagick shows entry 0 and
// warns; the library's own fill is a grey ramp). What cannot be a picture is
// still refused: masks that overlap, that are not one run of bits or that
// lie outside the pixel, a palette over the header or into the pixels.
TEST(BmpDecode, ShortPalettesAndMasksAreRefusedOnlyWhenBroken) {
    Bmp lacking;
    lacking.bpp = 8;
    lacking.palette = paletteBgr();  // 6 entries
    lacking.pixels = bmpRows(8);
    lacking.pixels[1] = 200;  // the bottom row's middle pixel: an entry the palette lacks
    Bytes expected = referenceSamples(3);
    std::fill(expected.begin() + 12, expected.begin() + 15, 0);
    const Bytes file = lacking.bytes();
    ofPixels px;
    ASSERT_TRUE(ofDecodeImageMemory(file.data(), file.size(), "picture.bmp", px));
    EXPECT_EQ(samples(px), expected);

    auto withOffset = [](Bytes b, uint32_t offset) {
        put32(b, 10, offset);
        return b;
    };
    Bmp overflowing = lacking;  // 16 entries declared, 6 before the pixels
    overflowing.coloursUsed = 16;
    Bmp noPalette = lacking;
    noPalette.palette.clear();
    Bmp fourBit = lacking;  // 4 bits a pixel, 3 of 16 entries
    fourBit.bpp = 4;
    fourBit.palette.resize(3 * 4);
    fourBit.pixels = {0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0};
    struct Case {
        const char* name;
        Bytes bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"8 bits, 6 entries before the pixels", lacking.bytes(), true},
        {"4 bits, 3 entries before the pixels", fourBit.bytes(), true},
        {"8 bits, 16 entries declared, 6 before the pixels", overflowing.bytes(), false},
        {"8 bits, no room for a palette", noPalette.bytes(), false},
        {"pixels inside the header", withOffset(lacking.bytes(), 40), false},
        {"16 bits, masks that overlap", fieldBmp(40, 16, 3, {0xFC00, 0x7E0, 0x1F, 0}).bytes(), false},
        {"16 bits, a mask of two runs", fieldBmp(40, 16, 3, {0xF801, 0x7E0, 0x1E, 0}).bytes(), false},
        {"16 bits, a mask past the pixel", fieldBmp(124, 16, 3, {0x7C00, 0x3E0, 0x1F, 0x10000}).bytes(), false},
        {"32 bits, alpha overlapping red", fieldBmp(124, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF800000}).bytes(), false},
        {"32 bits, every mask 0", fieldBmp(40, 32, 3, {0, 0, 0, 0}).bytes(), true},
        {"32 bits, one mask of all 32 bits", fieldBmp(124, 32, 3, {0, 0xFFFFFFFF, 0, 0}).bytes(), true},
        {"24 bits as bit fields", fieldBmp(40, 24, 3, {0xFF0000, 0xFF00, 0xFF, 0}).bytes(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rewritten;
        EXPECT_EQ(ofCheckPictureBytes(ofPictureKind::Bmp, c.bytes.data(), c.bytes.size(), ofMaxImagePixels, rewritten),
                  c.accepted);
    }
}
