// The FreeImage doorway: channel rule, sample order, format by content, the
// BMP header forms, the header checks and the bicubic rescale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "ofImageCodec.h"
#include "ofImageHeaderCheck.h"
#include "picture_bytes.h"

using namespace pictures;

namespace {

// Drops the last `drop` bytes of a copy; drop must not exceed the size, or the unsigned
// subtraction wraps and resize asks for a huge buffer.
Bytes cut(Bytes b, size_t drop) {
    b.resize(b.size() - drop);
    return b;
}

Bytes samples(const ofPixels& p) { return Bytes(p.getData(), p.getData() + p.size()); }

// Searched for in the side-limit test to find where the frame header's height and width bytes sit.
const unsigned char kSof0[2] = {0xFF, 0xC0};  // a baseline frame header's marker

// The default name only matters when the content names no format, since the format is taken from
// the content first.
bool decode(const Bytes& b, ofPixels& out, const char* name = "picture.bmp") {
    return ofDecodeImageMemory(b.data(), b.size(), name, out);
}

// The library's own decode of a 24-bit JPEG with `flags`, as RGB samples with
// the top row first; empty when it refuses the file.
Bytes libraryJpegSamples(const Bytes& jpeg, int flags) {
    // The const_cast is there only because FreeImage_OpenMemory takes a non-const pointer.
    FIMEMORY* mem = FreeImage_OpenMemory(const_cast<BYTE*>(jpeg.data()), DWORD(jpeg.size()));
    FIBITMAP* b = FreeImage_LoadFromMemory(FIF_JPEG, mem, flags);
    FreeImage_CloseMemory(mem);
    Bytes s;
    // An empty result stands for a refusal, so callers that expect a picture assert on its size.
    if (!b) return s;
    // FreeImage keeps the bottom row at scanline 0, so y counts down to give the top row first;
    // the FI_RGBA indices pick channels out of the library's own byte order, and 3 * x assumes a
    // 24-bit bitmap.
    for (int y = int(FreeImage_GetHeight(b)) - 1; y >= 0; --y)
        for (unsigned x = 0; x < FreeImage_GetWidth(b); ++x) {
            const BYTE* p = FreeImage_GetScanLine(b, y) + 3 * x;
            s.insert(s.end(), {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]});
        }
    FreeImage_Unload(b);
    return s;
}

struct ChannelCase {
    const char* name;
    Bytes file;
    size_t channels;
    Bytes expected;  // empty for lossy files: only the layout is checked
};

}  // namespace

TEST(ImageCodec, ChannelRuleAndSampleOrder) {
    Bytes grey3;  // a grey picture widened to RGB
    // Each grey sample repeated three times: a 16-bit grey PNG decodes to three channels rather
    // than one.
    for (unsigned char g : referenceSamples(1)) grey3.insert(grey3.end(), {g, g, g});
    Bytes oneBit;
    // Pixel i, counted in sample order, is expected black when i is even and 255, 200, 0 when odd.
    for (int i = 0; i < kW * kH; ++i) {
        const Bytes colour = i % 2 ? Bytes{255, 200, 0} : Bytes{0, 0, 0};
        oneBit.insert(oneBit.end(), colour.begin(), colour.end());
    }
    // The channel rule as this table pins it: 8-bit grey PNG and grey JPEG keep one channel, alpha
    // or a tRNS chunk gives four, and every other case, 16-bit grey PNG and 32-bit BI_RGB BMP
    // included, gives three.
    const ChannelCase cases[] = {
        {"grey PNG", encode(greyBitmap(), FIF_PNG), 1, referenceSamples(1)},
        {"RGB PNG", encode(rgbBitmap(false), FIF_PNG), 3, referenceSamples(3)},
        {"RGBA PNG", encode(rgbBitmap(true), FIF_PNG), 4, referenceSamples(4)},
        {"palette PNG", encode(paletteBitmap(false), FIF_PNG), 3, referenceSamples(3)},
        {"palette PNG with tRNS", encode(paletteBitmap(true), FIF_PNG), 4, referenceSamples(4)},
        {"16-bit RGB PNG", encode(wideBitmap(FIT_RGB16), FIF_PNG), 3, referenceSamples(3)},
        {"16-bit RGBA PNG", encode(wideBitmap(FIT_RGBA16), FIF_PNG), 4, referenceSamples(4)},
        {"16-bit grey PNG", encode(wideBitmap(FIT_UINT16), FIF_PNG), 3, grey3},
        {"1-bit BMP", encode(oneBitBitmap(), FIF_BMP), 3, oneBit},
        {"8-bit palette BMP", encode(paletteBitmap(false), FIF_BMP), 3, referenceSamples(3)},
        {"24-bit BMP", encode(rgbBitmap(false), FIF_BMP), 3, referenceSamples(3)},
        {"32-bit BMP (BI_RGB: the alpha byte is reserved)", encode(rgbBitmap(true), FIF_BMP), 3, referenceSamples(3)},
        {"palette GIF", encode(paletteBitmap(false), FIF_GIF), 3, referenceSamples(3)},
        {"grey JPEG", encode(greyBitmap(), FIF_JPEG), 1, {}},
        {"colour JPEG", encode(rgbBitmap(false), FIF_JPEG), 3, {}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ofPixels px;
        // ASSERT_TRUE ends the whole test at the first case that fails to decode, so later checks
        // never read an empty picture.
        ASSERT_TRUE(decode(c.file, px));
        EXPECT_EQ(px.getWidth(), size_t(kW));
        EXPECT_EQ(px.getHeight(), size_t(kH));
        EXPECT_EQ(px.getNumChannels(), c.channels);
        if (!c.expected.empty()) {
            EXPECT_EQ(samples(px), c.expected);
        }
    }
}

TEST(ImageCodec, JpegUsesFastIntegerTransformWithoutFancyUpsampling) {
    // Flag 0 must give libjpeg's fast integer IDCT without fancy upsampling;
    // FreeImage's "accurate" flag gives the slow IDCT with it. On a 4:2:0
    // picture the two differ, so the decode must match the former exactly.
    const Bytes jpeg = encode(noiseBitmap(37, 23, 7), FIF_JPEG, JPEG_QUALITYNORMAL | JPEG_SUBSAMPLING_420);
    ofPixels px;
    ASSERT_TRUE(decode(jpeg, px, "a.jpg"));
    EXPECT_EQ(samples(px), libraryJpegSamples(jpeg, JPEG_FAST));
    // The inequality guards the test itself: if the two library decodes agreed, equality with
    // JPEG_FAST would no longer show which transform is used.
    EXPECT_NE(samples(px), libraryJpegSamples(jpeg, JPEG_ACCURATE));
}

TEST(ImageCodec, FormatComesFromContentThenFromName) {
    TempDir dir;
    ofPixels px;
    // PNG bytes named .jpg, JPEG bytes named .bmp: read by their content.
    ASSERT_TRUE(ofDecodeImageFile(dir.write("photo.jpg", encode(rgbBitmap(false), FIF_PNG)), px));
    EXPECT_EQ(samples(px), referenceSamples(3));
    ASSERT_TRUE(ofDecodeImageFile(dir.write("photo.bmp", encode(greyBitmap(), FIF_JPEG)), px));
    EXPECT_EQ(px.getNumChannels(), 1u);
    // Formats other than JPEG, PNG, BMP and GIF are refused; bytes of no
    // format go to the reader the name picks, which refuses them.
    ofPixels untouched;
    // A TIFF is refused by its content even under the .png name of an accepted reader, and a TGA
    // is refused under its own name.
    EXPECT_FALSE(ofDecodeImageFile(dir.write("photo.png", encode(rgbBitmap(false), FIF_TIFF)), untouched));
    EXPECT_FALSE(ofDecodeImageFile(dir.write("photo.tga", encode(rgbBitmap(false), FIF_TARGA)), untouched));
    // The same 200 bytes go once to the BMP reader the name picks and once under an unknown
    // extension; both are refused.
    EXPECT_FALSE(ofDecodeImageFile(dir.write("noise.bmp", Bytes(200, 0x5A)), untouched));
    EXPECT_FALSE(ofDecodeImageFile(dir.write("noise.xyz", Bytes(200, 0x5A)), untouched));
    // One ofPixels served all four failed calls and is still unallocated, so a refusal writes
    // nothing into the output.
    EXPECT_FALSE(untouched.isAllocated());
}

TEST(ImageCodec, LargerBmpHeadersGiveThe40ByteFormsPixels) {
    struct Layout {
        const char* name;
        Bmp bmp;  // the 40-byte form
        uint32_t largerCompression;
        size_t channels;
        Bytes expected;  // empty: only the two forms are compared
    };
    Bmp rgb24;
    // A positive height declares bottom-up rows; topDown flips both the sign of the height and the
    // order bmpRows gives the rows.
    rgb24.pixels = bmpRows(24);
    Bmp topDown = rgb24;
    topDown.height = -kH;
    topDown.pixels = bmpRows(24, true);
    Bmp pal8;
    pal8.bpp = 8;
    pal8.coloursUsed = kW * kH;
    pal8.palette = paletteBgr();
    pal8.pixels = bmpRows(8);
    Bmp rle8 = pal8;
    // Compression 1 is BI_RLE8 and the 3 below is BI_BITFIELDS, each with its pixels encoded to
    // match.
    rle8.compression = 1;
    rle8.pixels = rle8Rows();
    Bmp rgb32;  // BI_RGB, the reference alpha in the reserved byte
    rgb32.bpp = 32;
    rgb32.pixels = bmpRows(32);
    Bmp rgb565;
    rgb565.bpp = 16;
    rgb565.compression = 3;
    rgb565.pixels = bmpRows(16);
    // Red in the top five bits, green in the next six, blue in the low five, and no alpha mask.
    const uint32_t masks565[4] = {0xF800, 0x07E0, 0x001F, 0};
    std::copy(masks565, masks565 + 4, rgb565.masks);

    // largerCompression is what the larger headers declare; the 5-6-5 layout keeps 3 in all of
    // them.
    const Layout layouts[] = {
        {"24-bit", rgb24, 0, 3, referenceSamples(3)},
        {"24-bit top-down", topDown, 0, 3, referenceSamples(3)},
        {"8-bit palette", pal8, 0, 3, referenceSamples(3)},
        {"RLE8", rle8, 1, 3, referenceSamples(3)},
        {"32-bit", rgb32, 0, 3, referenceSamples(3)},
        {"16-bit 5-6-5", rgb565, 3, 3, {}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        ofPixels base;
        ASSERT_TRUE(decode(l.bmp.bytes(), base));
        EXPECT_EQ(base.getNumChannels(), l.channels);
        if (!l.expected.empty()) {
            EXPECT_EQ(samples(base), l.expected);
        }
        // The larger info-header sizes; 108 and 124 are the V4 and V5 forms.
        for (uint32_t headerSize : {52u, 56u, 108u, 124u}) {
            SCOPED_TRACE(headerSize);
            Bmp larger = l.bmp;
            larger.headerSize = headerSize;
            larger.compression = l.largerCompression;
            ofPixels px;
            ASSERT_TRUE(decode(larger.bytes(), px));
            EXPECT_EQ(px.getNumChannels(), base.getNumChannels());
            // Every larger form must equal its 40-byte form sample for sample, which covers 5-6-5
            // as well, whose exact samples are not fixed here.
            EXPECT_EQ(samples(px), samples(base));
        }
    }
}

TEST(ImageHeaderCheck, RefusesWhatTheLibraryMisreads) {
    struct Case {
        const char* name;
        ofPictureKind kind;
        Bytes bytes;
        bool accepted;
    };
    Bmp overPalette;  // 8 bits with more than 256 palette entries declared
    overPalette.bpp = 8;
    overPalette.coloursUsed = 300;
    overPalette.palette = Bytes(300 * 4, 0);
    overPalette.pixels = bmpRows(8);
    Bmp longRun;  // an RLE8 run of 4 pixels in a row of 3
    longRun.bpp = 8;
    longRun.compression = 1;
    longRun.coloursUsed = 6;
    longRun.palette = paletteBgr();
    // RLE8 pairs: a run of 4 of index 1, then 0 0 ending the line and 0 1 ending the bitmap; the
    // first run alone overflows the row.
    longRun.pixels = {4, 1, 0, 0, 0, 1};
    Bmp noEnd = longRun;  // an RLE8 stream without its end-of-bitmap code
    // Two runs of 3 with an end of line between them and no closing 0 1.
    noEnd.pixels = {3, 1, 0, 0, 3, 1};
    Bmp rleOk = longRun;
    rleOk.pixels = rle8Rows();
    Bmp v5 = Bmp();
    v5.headerSize = 124;
    v5.pixels = bmpRows(24);
    v5.pixels.resize(v5.pixels.size() - 4);  // the last row's padding and one sample short
    // The image descriptor after the 0x2C byte declares a frame far larger than its 16 x 16
    // screen.
    Bytes gifBig = {'G', 'I', 'F', '8', '9', 'a', 0x10, 0, 0x10, 0, 0, 0, 0,  // 16 x 16 screen
                    0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 1, 0, 0, 0x3B};
    // JPEG: 16384 x 8192 = 134,217,728 pixels passes and 16384 more fail, 256 scans pass and 257
    // fail; cuts of 2 and 3 bytes pass, cuts of 6 and 13 reaching the scan header or before it
    // fail. PNG: 20000 x 20000 = 400,000,000 fails, as do width 0 and losing the last 12 bytes,
    // the IEND chunk.
    const Case cases[] = {
        {"JPEG, 3 components", ofPictureKind::Jpeg, jpegWithFrame(8, 8, 3), true},
        {"JPEG, 1 component", ofPictureKind::Jpeg, jpegWithFrame(8, 8, 1), true},
        {"JPEG, 4 components", ofPictureKind::Jpeg, jpegWithFrame(8, 8, 4), true},
        {"JPEG, 2 components", ofPictureKind::Jpeg, jpegWithFrame(8, 8, 2), false},
        {"JPEG, 9 components", ofPictureKind::Jpeg, jpegWithFrame(8, 8, 9), false},
        {"JPEG, 16384 x 8192 (2^27)", ofPictureKind::Jpeg, jpegWithFrame(16384, 8192, 3), true},
        {"JPEG, 16384 x 8193", ofPictureKind::Jpeg, jpegWithFrame(16384, 8193, 3), false},
        {"JPEG, 256 scans", ofPictureKind::Jpeg, jpegWithFrame(8, 8, 1, 256), true},
        {"JPEG, 257 scans", ofPictureKind::Jpeg, jpegWithFrame(8, 8, 1, 257), false},
        {"JPEG without EOI", ofPictureKind::Jpeg, cut(jpegWithFrame(8, 8, 3), 2), true},
        {"JPEG cut inside its scan", ofPictureKind::Jpeg, cut(jpegWithFrame(8, 8, 3), 3), true},
        {"JPEG cut inside a scan header", ofPictureKind::Jpeg, cut(jpegWithFrame(8, 8, 3), 6), false},
        {"JPEG cut before its first scan", ofPictureKind::Jpeg, cut(jpegWithFrame(8, 8, 3), 13), false},
        {"PNG, 16384 x 8192", ofPictureKind::Png, pngHeaderOnly(16384, 8192), true},
        {"PNG, 20000 x 20000", ofPictureKind::Png, pngHeaderOnly(20000, 20000), false},
        {"PNG, width 0", ofPictureKind::Png, pngHeaderOnly(0, 5), false},
        {"PNG without IEND", ofPictureKind::Png, cut(pngHeaderOnly(4, 4), 12), false},
        {"BMP, 300 palette entries", ofPictureKind::Bmp, overPalette.bytes(), false},
        {"BMP, RLE8 run past the row", ofPictureKind::Bmp, longRun.bytes(), false},
        {"BMP, RLE8 without end", ofPictureKind::Bmp, noEnd.bytes(), false},
        {"BMP, RLE8 whole", ofPictureKind::Bmp, rleOk.bytes(), true},
        {"BMP, V5 cut into its last row", ofPictureKind::Bmp, v5.bytes(), false},
        {"GIF, frame of 65535 x 65535", ofPictureKind::Gif, gifBig, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rewritten;
        // A fresh rewritten buffer per case, so no case sees another's output.
        EXPECT_EQ(ofCheckPictureBytes(c.kind, c.bytes.data(), c.bytes.size(), ofMaxImagePixels, rewritten), c.accepted);
    }
}

TEST(ImageCodec, JpegCutShortDecodesAsTheLibraryDecodesIt) {
    // A download cut short: the library shows the blocks that arrived and
    // fills the rest with grey, and so must a load, metadata dropped or not.
    const Bytes whole = encode(noiseBitmap(64, 48, 3), FIF_JPEG);
    // SOI, then a comment segment whose length 4 covers its two length bytes and "hi", then the
    // rest of whole after its own SOI.
    Bytes tagged = {0xFF, 0xD8, 0xFF, 0xFE, 0, 4, 'h', 'i'};
    tagged.insert(tagged.end(), whole.begin() + 2, whole.end());
    for (const Bytes& file : {whole, tagged})
        for (size_t keep : {file.size() - 2, file.size() - 1000, file.size() * 2 / 3}) {
            SCOPED_TRACE(keep);
            const Bytes cutFile(file.begin(), file.begin() + keep);
            const Bytes expected = libraryJpegSamples(cutFile, 0);
            // Each cut still yields a full 64 x 48 RGB picture from the library, so the comparison
            // is never against an empty refusal.
            ASSERT_EQ(expected.size(), size_t(64 * 48 * 3));
            ofPixels px;
            ASSERT_TRUE(decode(cutFile, px, "cut.jpg"));
            EXPECT_EQ(px.getWidth(), 64u);
            EXPECT_EQ(samples(px), expected);
        }
}

TEST(ImageHeaderCheck, JpegMetadataIsDroppedWithoutChangingPixels) {
    const Bytes plain = encode(rgbBitmap(false), FIF_JPEG);
    // An APP1 segment of garbage "EXIF" and a comment, right after SOI.
    Bytes tagged = {0xFF, 0xD8, 0xFF, 0xE1, 0, 12, 'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                    0xFF, 0xFE, 0, 4, 'h', 'i'};
    // The APP1 length 12 covers its two length bytes, "Exif\0\0" and the four 0xFF bytes; plain is
    // appended from after its SOI, so tagged differs only by the two segments.
    tagged.insert(tagged.end(), plain.begin() + 2, plain.end());
    std::vector<unsigned char> rewritten;
    ASSERT_TRUE(ofCheckPictureBytes(ofPictureKind::Jpeg, tagged.data(), tagged.size(), ofMaxImagePixels, rewritten));
    // A non-empty copy means the check rebuilt the file; the next call shows that the rebuilt copy
    // passes the check again.
    ASSERT_FALSE(rewritten.empty());
    std::vector<unsigned char> again;
    ASSERT_TRUE(ofCheckPictureBytes(ofPictureKind::Jpeg, rewritten.data(), rewritten.size(), ofMaxImagePixels, again));
    ofPixels a, b;
    ASSERT_TRUE(decode(plain, a));
    ASSERT_TRUE(decode(tagged, b));
    EXPECT_EQ(samples(a), samples(b));
}

TEST(ImageCodec, RescaleMatchesFreeImageOnTheSameBitmap) {
    // The reference: FreeImage's bicubic rescale of the bitmap as FreeImage
    // itself decoded it (bottom-up, blue first), read back red first, top down.
    std::mt19937 rng(11);
    for (unsigned bpp : {8u, 24u, 32u}) {
        SCOPED_TRACE(bpp);
        // 41 x 29 to 17 x 38 shrinks the width and grows the height, so both directions of the
        // filter are compared in one call.
        const int w = 41, h = 29, W = 17, H = 38;
        FIBITMAP* dib = FreeImage_Allocate(w, h, int(bpp));
        for (int y = 0; y < h; ++y)
            for (unsigned x = 0; x < FreeImage_GetLine(dib); ++x) FreeImage_GetScanLine(dib, y)[x] = BYTE(rng());
        FIBITMAP* scaled = FreeImage_Rescale(dib, W, H, FILTER_BICUBIC);
        // Bytes per pixel, which equals the channel count the decode must give: 1, 3 or 4.
        const size_t c = bpp / 8;
        Bytes expected;
        for (int y = H - 1; y >= 0; --y)
            for (int x = 0; x < W; ++x) {
                const BYTE* p = FreeImage_GetScanLine(scaled, y) + c * size_t(x);
                if (c == 1) expected.push_back(p[0]);
                else expected.insert(expected.end(), {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]});
                if (c == 4) expected.push_back(p[FI_RGBA_ALPHA]);
            }
        FreeImage_Unload(scaled);
        ofPixels in, out;
        // The bitmap goes through a PNG round trip so both rescales start from the same samples;
        // the channel check stops the test before buffers of different layout are compared.
        ASSERT_TRUE(decode(encode(dib, FIF_PNG), in));
        ASSERT_EQ(in.getNumChannels(), c);
        ASSERT_TRUE(ofRescalePixels(in, out, W, H));
        EXPECT_EQ(out.getNumChannels(), c);
        EXPECT_EQ(samples(out), expected);
    }
}

TEST(ImageCodec, RescaleSizesAndRefusals) {
    ofPixels in;
    in.setFromPixels(referenceSamples(3).data(), kW, kH, 3);
    struct Case { int w, h; bool ok; };
    // 16385 x 8192 is 134,225,920 pixels, just past the accepted 16384 x 8192; 2^30 x 2^30 is
    // 2^60, which does not fit in 32 bits; zero and negative sides are refused.
    const Case cases[] = {{1, 1, true}, {6, 1, true}, {166, 100, true}, {0, 2, false}, {3, 0, false},
                          {-1, 2, false}, {16385, 8192, false}, {1 << 30, 1 << 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        ofPixels out;
        EXPECT_EQ(ofRescalePixels(in, out, c.w, c.h), c.ok);
        if (c.ok) {
            EXPECT_EQ(out.getWidth(), size_t(c.w));
            EXPECT_EQ(out.getHeight(), size_t(c.h));
            EXPECT_EQ(out.getNumChannels(), 3u);
        } else {
            EXPECT_FALSE(out.isAllocated());
        }
    }
}

// The decoding libraries' own bounds on a side, inside the header checks'
// bounds on pixels and rows: libpng refuses more than 1,000,000 rows or
// columns, libjpeg more than 65,500.
TEST(ImageCodec, LibrariesRefusePicturesPastTheirSideLimits) {
    TempDir dir;
    struct PngCase { uint32_t w, h; bool ok; };
    for (const PngCase& c : {PngCase{1000000, 1, true}, PngCase{1000001, 1, false}, PngCase{1, 1000000, true},
                             PngCase{1, 1000001, false}}) {
        SCOPED_TRACE(testing::Message() << "PNG " << c.w << " x " << c.h);
        const std::string path = (dir.path / "side.png").string();
        ASSERT_TRUE(hostile::writePng(path, c.w, c.h, 8, 2));
        const std::string text = dir.readText("side.png");
        const Bytes file(text.begin(), text.end());
        std::vector<unsigned char> rewritten;
        // Every file here passes the header check: the most rows, 1,000,001, stay under 2^20 =
        // 1,048,576 and the pixel bound, so any refusal comes from libpng itself.
        EXPECT_TRUE(ofCheckPictureBytes(ofPictureKind::Png, file.data(), file.size(), ofMaxImagePixels, rewritten));
        ofPixels px;
        EXPECT_EQ(ofDecodeImageFile(path, px), c.ok);
        if (c.ok) {
            EXPECT_EQ(px.getWidth() * px.getHeight(), size_t(c.w) * c.h);
        }
    }
    // A 65,500 x 8 JPEG, and its frame header made to declare other sizes
    // (rows past the data are filled in grey, as in a file cut short).
    const Bytes jpeg = encode(FreeImage_Allocate(65500, 8, 24), FIF_JPEG);
    // std::search returns the end when the marker is absent, which ASSERT_LT catches before any
    // byte is patched.
    const size_t sof = size_t(std::search(jpeg.begin(), jpeg.end(), kSof0, kSof0 + 2) - jpeg.begin());
    ASSERT_LT(sof, jpeg.size());
    struct JpegCase { uint32_t w, h; bool ok; };
    for (const JpegCase& c : {JpegCase{65500, 8, true}, JpegCase{65501, 8, false}, JpegCase{8, 65500, true},
                              JpegCase{8, 65501, false}}) {
        SCOPED_TRACE(testing::Message() << "JPEG " << c.w << " x " << c.h);
        Bytes file = jpeg;
        // After the marker come a two-byte length and a one-byte precision, so the big-endian
        // height sits at sof + 5 and the width at sof + 7.
        file[sof + 5] = (unsigned char)(c.h >> 8);
        file[sof + 6] = (unsigned char)c.h;
        file[sof + 7] = (unsigned char)(c.w >> 8);
        file[sof + 8] = (unsigned char)c.w;
        std::vector<unsigned char> rewritten;
        // The header check passes all four, so any refusal comes from libjpeg's 65,500 limit.
        EXPECT_TRUE(ofCheckPictureBytes(ofPictureKind::Jpeg, file.data(), file.size(), ofMaxImagePixels, rewritten));
        ofPixels px;
        EXPECT_EQ(decode(file, px, "side.jpg"), c.ok);
        if (c.ok) {
            EXPECT_EQ(px.getWidth(), size_t(c.w));
            EXPECT_EQ(px.getHeight(), size_t(c.h));
        }
    }
}
