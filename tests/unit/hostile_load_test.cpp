// Files that declare a costly picture inside the pixel bound, each with the
// verdict the header checks must give. (Loads and resizes that run out of
// memory part way are tested in tests/alloc, a binary of their own: they
// replace the global allocator.)
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "hostile_pictures.h"
#include "ofImageCodec.h"
#include "ofImageHeaderCheck.h"
#include "picture_bytes.h"
#include "test_support.h"

namespace {

using hostile::Bytes;

// Reads the whole file as raw bytes through stream-buffer iterators, so no byte is skipped or
// translated; a file that cannot be opened yields an empty Bytes.
Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a w x h PNG with `surplus` bytes past its rows, as the case names put it, and reads it
// back while the temporary directory is still in scope; png(8, 8, 0) is the exact file the padded
// ones are compared with.
Bytes png(uint32_t w, uint32_t h, uint64_t surplus) {
    TempDir dir;
    const std::string path = (dir.path / "p.png").string();
    hostile::writePng(path, w, h, 8, 2, surplus);
    return readAll(path);
}

// The JPEG every segment case builds on; its own segments are the ones counted in jpegSegments, so
// another encoder or bitmap would move the 2^16 bounds.
Bytes smallJpeg() { return pictures::encode(pictures::rgbBitmap(false), FIF_JPEG); }

// Runs the header check under the default pixel bound and returns only its verdict; the rewritten
// copy is thrown away.
bool accepted(ofPictureKind kind, const Bytes& b) {
    std::vector<unsigned char> rewritten;
    return ofCheckPictureBytes(kind, b.data(), b.size(), ofMaxImagePixels, rewritten);
}

// Copies all size() samples, so two decodes compare with a single EXPECT_EQ.
std::vector<unsigned char> samples(const ofPixels& p) { return {p.getData(), p.getData() + p.size()}; }

}  // namespace

// Each bound is tested from both sides, and often far past it: RLE8 with 2^20 rows is accepted,
// 2^20 + 1 refused, 100,000,000 refused.
TEST(HostilePictures, HeaderVerdicts) {
    using hostile::rleBmp;
    const Bytes jfif = hostile::jfifSegment(), adobe = hostile::adobeSegment(1);
    // An APP1 segment whose length field, 8, counts its own two bytes and the six of "Exif\0\0";
    // such segments are the ones the check drops.
    const Bytes exif = {0xFF, 0xE1, 0, 8, 'E', 'x', 'i', 'f', 0, 0};
    // So adding 65536 - 9 = 65527 segments makes exactly 2^16, and 65537 - 9 makes one more.
    const size_t jpegSegments = 9;  // in FreeImage's small JPEG: APP0, 2 DQT, SOF0, 4 DHT, SOS
    struct Case {
        const char* name;
        ofPictureKind kind;
        Bytes bytes;
        bool accepted;
    };
    // Counts in the names include what smallJpeg already holds: its one APP0 plus 63 added copies
    // is the 64 accepted, plus 64 the 65 refused.
    const Case cases[] = {
        {"RLE8 100,000,000 x 1", ofPictureKind::Bmp, rleBmp(100000000, 1, 8, hostile::endAtOnce()), false},
        {"RLE8 1 x 2^20 rows", ofPictureKind::Bmp, rleBmp(1, 1 << 20, 8, hostile::endAtOnce()), true},
        {"RLE8 1 x 2^20 + 1 rows", ofPictureKind::Bmp, rleBmp(1, (1 << 20) + 1, 8, hostile::endAtOnce()), false},
        {"RLE8 1 x 100,000,000", ofPictureKind::Bmp, rleBmp(1, 100000000, 8, hostile::endAtOnce()), false},
        {"RLE4 7 x 16,777,216", ofPictureKind::Bmp, rleBmp(7, 16777216, 4, hostile::rle4Runs()), false},
        {"JPEG, 64 APP0", ofPictureKind::Jpeg, hostile::withSegments(smallJpeg(), jfif, 63), true},
        {"JPEG, 65 APP0", ofPictureKind::Jpeg, hostile::withSegments(smallJpeg(), jfif, 64), false},
        {"JPEG, 100,000 APP0", ofPictureKind::Jpeg, hostile::withSegments(smallJpeg(), jfif, 100000), false},
        {"JPEG, 65 APP14", ofPictureKind::Jpeg, hostile::withSegments(smallJpeg(), adobe, 64), false},
        {"JPEG, 1,000 APP1 (dropped)", ofPictureKind::Jpeg, hostile::withSegments(smallJpeg(), exif, 1000), true},
        {"JPEG, 2^16 segments", ofPictureKind::Jpeg, hostile::withSegments(smallJpeg(), exif, 65536 - jpegSegments), true},
        {"JPEG, 2^16 + 1 segments", ofPictureKind::Jpeg, hostile::withSegments(smallJpeg(), exif, 65537 - jpegSegments), false},
        {"JPEG 65500 x 2049, 64 scan passes", ofPictureKind::Jpeg, hostile::progressiveJpeg(65500, 2049, 3, 60), true},
        {"JPEG 65500 x 2049, 65 scan passes", ofPictureKind::Jpeg, hostile::progressiveJpeg(65500, 2049, 3, 61), false},
        {"JPEG 65500 x 2049, 256 scans", ofPictureKind::Jpeg, hostile::progressiveJpeg(65500, 2049, 3, 256), false},
        {"CMYK JPEG 65500 x 2049, 256 scans", ofPictureKind::Jpeg, hostile::progressiveJpeg(65500, 2049, 4, 256), false},
        {"JPEG 64 x 64, 256 scans", ofPictureKind::Jpeg, hostile::progressiveJpeg(64, 64, 3, 256), true},
        {"PNG 8 x 8, 1 MiB past its rows", ofPictureKind::Png, png(8, 8, 1 << 20), true},
        {"PNG 8 x 8, 1 MiB + 1 past its rows", ofPictureKind::Png, png(8, 8, (1 << 20) + 1), false},
        {"PNG 8 x 8, 64 MiB past its rows", ofPictureKind::Png, png(8, 8, 64 << 20), false},
        {"PNG 1 x 2^20 + 1 rows", ofPictureKind::Png, pictures::pngHeaderOnly(1, (1 << 20) + 1), false},
        {"PNG, 2^16 chunks besides its data", ofPictureKind::Png, hostile::withChunks(png(8, 8, 0), hostile::textChunk(), 65534), true},
        {"PNG, 2^16 + 1 chunks besides its data", ofPictureKind::Png, hostile::withChunks(png(8, 8, 0), hostile::textChunk(), 65535), false},
    };
    // The trace names the failing case, and EXPECT_EQ lets the remaining cases run after a
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accepted(c.kind, c.bytes), c.accepted);
    }
}

// What the bounds let through decodes as before: the APP segments and the
// data up to the bound change no pixel.
TEST(HostilePictures, AcceptedShapesDecodeAsTheirPlainForms) {
    const Bytes plainJpeg = smallJpeg();
    ofPixels plain, flooded;
    ASSERT_TRUE(ofDecodeImageMemory(plainJpeg.data(), plainJpeg.size(), "a.jpg", plain));
    // Both the APP0 and the APP14 flood at 63 added copies, the largest count HeaderVerdicts
    // accepts, must leave every sample as in the plain decode.
    for (const Bytes& segment : {hostile::jfifSegment(), hostile::adobeSegment(1)}) {
        const Bytes b = hostile::withSegments(plainJpeg, segment, 63);
        ASSERT_TRUE(ofDecodeImageMemory(b.data(), b.size(), "a.jpg", flooded));
        EXPECT_EQ(samples(flooded), samples(plain));
    }
    // padded carries 1 MiB past its rows, the largest surplus the check accepts.
    const Bytes exact = png(8, 8, 0), padded = png(8, 8, 1 << 20);
    ofPixels a, b;
    ASSERT_TRUE(ofDecodeImageMemory(exact.data(), exact.size(), "a.png", a));
    ASSERT_TRUE(ofDecodeImageMemory(padded.data(), padded.size(), "a.png", b));
    EXPECT_EQ(samples(a), samples(b));
}

// A BMP's bytes past its pixel rows are neither read nor copied: a V5 header
// over one pixel and a 64 MiB tail (sparse) reads as its 4 bytes of pixels.
TEST(HostilePictures, BmpTailIsNotReadNorCopied) {
    pictures::Bmp v5;
    v5.headerSize = 124;
    v5.width = v5.height = 1;
    v5.pixels = {30, 20, 10, 0};
    const Bytes file = v5.bytes();
    EXPECT_EQ(ofBmpDeclaredBytes(file.data(), file.size()), file.size());
    Bytes tailed = file;
    tailed.resize(file.size() + (1 << 20), 0);
    std::vector<unsigned char> rewritten;
    ASSERT_TRUE(ofCheckPictureBytes(ofPictureKind::Bmp, tailed.data(), tailed.size(), ofMaxImagePixels, rewritten));
    // 14 + 40 + 4 = 58 bytes: the file header, a 40-byte info header in place of the 124-byte one,
    // and the single padded row; the 1 MiB tail is left out.
    EXPECT_EQ(rewritten.size(), size_t(14 + 40 + 4));

    TempDir dir;
    const std::string path = dir.write("tail.bmp", file);
    // truncate grows the file to 64 << 20 = 67,108,864 bytes, the added part reading as zeros.
    ASSERT_EQ(truncate(path.c_str(), off_t(64) << 20), 0);
    ofPixels px;
    ASSERT_TRUE(ofDecodeImageFile(path, px));
    // The stored bytes are blue first, so 30, 20, 10 reads back as 10, 20, 30; the fourth byte
    // only pads the row to four bytes.
    EXPECT_EQ(samples(px), (std::vector<unsigned char>{10, 20, 30}));
}
