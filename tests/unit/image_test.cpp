// ofImage: load and its failure line, resize, cropFrom, greyscale, getColor.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ofImage.h"
#include "picture_bytes.h"
#include "test_support.h"

using namespace pictures;

namespace {

// Each test gets a fresh LogCapture and TempDir, so files written and lines logged by one test
// never reach another.
class ImageTest : public ::testing::Test {
protected:
    // Expects exactly one error line under "ofImage".
    void expectOneError(const std::string& message) {
        // The whole capture must be this single line, with the "ofImage: " prefix in front of the
        // message.
        EXPECT_EQ(logged.lines, std::vector<std::string>{"ofImage: " + message});
        // Comparing errors with lines shows the one line was also logged as an error, not merely
        // present.
        EXPECT_EQ(logged.errors, logged.lines);
        // Emptying the capture lets a loop expect exactly one line on each pass without earlier
        // lines piling up.
        logged.clear();
    }

    LogCapture logged;
    TempDir dir;
};

// Copies the raw pixel buffer, every channel byte in row order, so tests compare whole pictures
// with ==.
Bytes samples(const ofImage& img) {
    const ofPixels& p = img.getPixels();
    return Bytes(p.getData(), p.getData() + p.size());
}

// Integer halving keeps the first size / 2 bytes, giving a file cut through its middle.
Bytes firstHalf(Bytes b) {
    b.resize(b.size() / 2);
    return b;
}

// The log text resize gives when it refuses a size; the refused cases in ResizeSizesAndRefusals
// expect exactly this line.
const char* kResizeRefused = "putBmpIntoPixels(): unable to set ofPixels from FIBITMAP";

}  // namespace

TEST_F(ImageTest, LoadGivesThePictureAndLogsNothing) {
    ofImage img;
    // rgbBitmap(true) is a 32-bit picture, so the loaded image carries alpha and its bytes equal
    // referenceSamples(4).
    ASSERT_TRUE(img.load(dir.write("photo.png", encode(rgbBitmap(true), FIF_PNG))));
    EXPECT_EQ(img.getWidth(), float(kW));
    EXPECT_EQ(img.getHeight(), float(kH));
    EXPECT_EQ(img.getImageType(), OF_IMAGE_COLOR_ALPHA);
    EXPECT_EQ(samples(img), referenceSamples(4));
    EXPECT_TRUE(logged.lines.empty());
}

TEST_F(ImageTest, HostileFilesLeaveNoPictureAndTheErrorLine) {
    // With the default 40-byte header and no masks or palette, bytes() gives 14 + 40 header bytes
    // plus these 28 pixel bytes.
    Bmp tall;  // 82 bytes declaring 1 x 1,500,000,000 pixels
    tall.width = 1;
    tall.height = 1500000000;
    tall.pixels = Bytes(28, 0x7F);
    ASSERT_EQ(tall.bytes().size(), 82u);
    // The directory and the FIFO are paths that exist but are not regular files.
    std::filesystem::create_directory(dir.path / "folder.png");
    const std::string fifo = (dir.path / "pipe.bmp").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    Bytes jpegHeaders = encode(noiseBitmap(64, 64), FIF_JPEG);
    jpegHeaders.resize(100);

    const std::vector<std::string> paths = {
        dir.write("nine-components.jpg", jpegWithFrame(16, 16, 9)),
        dir.write("tall.bmp", tall.bytes()),
        dir.write("huge.png", pngHeaderOnly(20000, 20000)),
        dir.write("empty.png", {}),
        dir.write("cut.jpg", jpegHeaders),  // cut before its first scan: no picture yet
        dir.write("cut.png", firstHalf(encode(noiseBitmap(64, 64), FIF_PNG))),
        dir.write("cut.bmp", firstHalf(encode(noiseBitmap(64, 64), FIF_BMP))),
        (dir.path / "folder.png").string(),
        fifo,  // must not block
        (dir.path / "missing.png").string(),
        (dir.path / "cut.png" / "inside.png").string(),  // unreadable for root too: through a file
    };
    // good.png is written once and loaded into each fresh ofImage before the failing load.
    const std::string good = dir.write("good.png", encode(rgbBitmap(false), FIF_PNG));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ofImage img;
        ASSERT_TRUE(img.load(good));  // an earlier picture goes as well
        EXPECT_FALSE(img.load(path));
        // A failed load leaves no allocation and reports a size of 0 x 0.
        EXPECT_FALSE(img.isAllocated());
        EXPECT_EQ(img.getWidth(), 0.0f);
        EXPECT_EQ(img.getHeight(), 0.0f);
        // The message quotes the path exactly as passed to load.
        expectOneError("loadImage(): couldn't load image from \"" + path + "\"");
    }
}

TEST_F(ImageTest, ResizeSizesAndRefusals) {
    ofImage src;
    ASSERT_TRUE(src.load(dir.write("noise.bmp", encode(noiseBitmap(333, 200), FIF_BMP))));
    // Resampled cases must take the new size; the others are either the source's own size or sizes
    // resize refuses.
    struct Case { int w, h; bool resampled; };
    const Case cases[] = {{166, 100, true}, {433, 260, true}, {1, 1, true}, {333, 200, false},
                          {0, 200, false}, {333, 0, false}, {-5, -5, false}, {16385, 8192, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        ofImage img;
        // Each case works on its own copy, so neither a resize nor a refusal alters src.
        img.clone(src);
        img.resize(c.w, c.h);
        // The RGB type holds in every case: resized, untouched or refused.
        EXPECT_EQ(img.getImageType(), OF_IMAGE_COLOR);
        if (c.resampled) {
            EXPECT_EQ(img.getWidth(), float(c.w));
            EXPECT_EQ(img.getHeight(), float(c.h));
            EXPECT_TRUE(logged.lines.empty());
            continue;
        }
        // Same size: nothing happens. Refused: the log line, the picture kept.
        EXPECT_EQ(samples(img), samples(src));
        // 333 x 200 equals the source's size, the only unresampled case that logs nothing.
        if (c.w == 333 && c.h == 200) {
            EXPECT_TRUE(logged.lines.empty());
        } else {
            expectOneError(kResizeRefused);
        }
    }
}

TEST_F(ImageTest, CropClampsItsSizeAndPacksTheCopiedRows) {
    // 5 x 4 grey source whose sample is 10 y + x + 1 (no zero among them).
    ofImage src;
    // Sample at (x, y) is 10 y + x + 1, so (2, 1) holds 13 and (4, 3) holds 35.
    std::vector<unsigned char> s;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) s.push_back((unsigned char)(10 * y + x + 1));
    src.setFromPixels(s.data(), 5, 4, OF_IMAGE_GRAYSCALE);
    struct Case {
        const char* name;
        int x, y, w, h;
        int outW, outH;
        Bytes expected;
    };
    const Case cases[] = {
        {"inside", 1, 1, 2, 2, 2, 2, {12, 13, 22, 23}},
        {"empty rectangle: pixel (0, 0)", 0, 0, 0, 0, 1, 1, {1}},
        {"zero-width strip on the left edge", 0, 1, 0, 2, 1, 2, {11, 21}},
        {"zero-height strip inside", 2, 2, 2, 0, 2, 1, {23, 24}},
        {"zero-width strip on the right edge: black", 5, 0, 0, 3, 1, 3, {0, 0, 0}},
        {"zero-height strip on the bottom edge: black", 1, 4, 3, 0, 3, 1, {0, 0, 0}},
        // Wider than the source: clamped to 5; the 3 columns 2..4 of rows
        // 0 and 1 are copied one after the other from the start.
        {"width above the source's", 2, 0, 9, 2, 5, 2, {3, 4, 5, 13, 14, 15, 0, 0, 0, 0}},
        {"height above the source's", 4, 2, 1, 7, 1, 4, {25, 35, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ofImage out;
        // Per these cases, a zero width or height becomes 1 and a size past the source is clamped
        // to the source's dimension.
        out.cropFrom(src, c.x, c.y, c.w, c.h);
        EXPECT_EQ(out.getWidth(), float(c.outW));
        EXPECT_EQ(out.getHeight(), float(c.outH));
        EXPECT_EQ(out.getImageType(), OF_IMAGE_GRAYSCALE);
        EXPECT_EQ(samples(out), c.expected);
    }
    ofImage rgb;  // the source's pixel format is kept
    rgb.setFromPixels(referenceSamples(3).data(), kW, kH, OF_IMAGE_COLOR);
    ofImage out;
    out.cropFrom(rgb, 2, 1, 1, 1);
    // Pixel (2, 1) of the reference picture is white.
    EXPECT_EQ(samples(out), (Bytes{255, 255, 255}));
}

TEST_F(ImageTest, GreyscaleUsesRoundedBt709Luma) {
    struct Case { unsigned char r, g, b, grey; };
    // Luma is 0.2126 R + 0.7152 G + 0.0722 B rounded; for (200, 100, 50) that is 42.52 + 71.52 +
    // 3.61 = 117.65, giving 118.
    const Case cases[] = {{255, 0, 0, 54}, {0, 255, 0, 182}, {0, 0, 255, 18},
                          {200, 100, 50, 118}, {128, 128, 128, 128}, {255, 255, 255, 255}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        for (ofImageType type : {OF_IMAGE_COLOR, OF_IMAGE_COLOR_ALPHA}) {
            // The fourth byte is read only for the RGBA pass.
            const unsigned char px[4] = {c.r, c.g, c.b, 17};  // alpha plays no part
            ofImage img;
            img.setFromPixels(px, 1, 1, type);
            img.setImageType(OF_IMAGE_GRAYSCALE);
            EXPECT_EQ(img.getImageType(), OF_IMAGE_GRAYSCALE);
            EXPECT_EQ(samples(img), Bytes{c.grey});
        }
    }
    ofImage grey;
    grey.setFromPixels(referenceSamples(1).data(), kW, kH, OF_IMAGE_GRAYSCALE);
    // Converting an already grey image must leave every sample as it was.
    grey.setImageType(OF_IMAGE_GRAYSCALE);
    EXPECT_EQ(samples(grey), referenceSamples(1));
}

TEST_F(ImageTest, GetColorReadsEveryLayout) {
    ofImage img;
    img.setFromPixels(referenceSamples(4).data(), kW, kH, OF_IMAGE_COLOR_ALPHA);
    // Pixel (1, 1) of the reference is (200, 100, 50) with alpha 64.
    EXPECT_EQ(img.getColor(1, 1), ofColor(200, 100, 50, 64));
    img.setFromPixels(referenceSamples(3).data(), kW, kH, OF_IMAGE_COLOR);
    // Without an alpha channel getColor reports alpha 255.
    EXPECT_EQ(img.getColor(2, 0), ofColor(0, 0, 255, 255));
    img.setFromPixels(referenceSamples(1).data(), kW, kH, OF_IMAGE_GRAYSCALE);
    // A grey sample of 180 is repeated into all three colour channels.
    EXPECT_EQ(img.getColor(0, 1), ofColor(180, 180, 180, 255));
}
