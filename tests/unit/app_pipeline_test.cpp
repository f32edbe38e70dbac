// Opening a file, the adjustment pipeline, the crop size and the method boxes.
#include <climits>
#include <filesystem>

#include "app_fixture.h"
#include "picture_bytes.h"

namespace fs = std::filesystem;

namespace {
// Opens files by handing the dialog result straight to processOpenFileSelection, so no dialog
// handler is needed; each test gets its own TempDir to write the files into.
class AppFiles : public AppTest {
protected:
    // chosenFile fills filePath, fileName and bSuccess, so the path given here is what the
    // application sees as chosen.
    void open(const fs::path& path) { app->processOpenFileSelection(chosenFile(path)); }
    TempDir dir;
};
}  // namespace

// Only the last extension counts, in any letter case: "shot.final.png" loads, while "photo.jpeg",
// a bare "photo" and ".gif" are refused although every file holds the same BMP bytes.
TEST_F(AppFiles, ExtensionDecidesByNameOnly) {
    const struct { const char* name; bool loads; } cases[] = {
        {"photo.JPG", true}, {"photo.jpg", true}, {"photo.Jpg", true}, {"shot.final.png", true},
        {"photo.BmP", true}, {"photo.jpeg", false}, {"photo", false}, {"photo.gif", false},
    };
    for (const auto& c : cases) {
        // Clearing the picture and rerunning the pipeline before each case keeps a previous case's
        // load from passing for this one.
        app->originalImage.clear();
        app->updateImages();
        // A BMP whatever the name: content decides the decoder.
        open(dir.write(c.name, pictures::uniformBmp(5, 3, 10, 20, 30)));
        EXPECT_EQ(app->originalImage.isAllocated(), c.loads) << c.name;
        EXPECT_EQ(app->ditheredImage.isAllocated(), c.loads) << c.name;
    }
}

// Everything is moved away from its default first, so each expectation shows which state a load
// resets (contrast, brightness, scale, pan) and which it keeps (frame width, method, an existing
// capture).
TEST_F(AppFiles, LoadResetsTheAdjustmentsAndNothingElse) {
    const fs::path p = dir.write("a.bmp", pictures::uniformBmp(40, 20, 200, 100, 50));
    app->imgContrast.set(1.7f);
    app->imgBrightness.set(-20);
    app->imgScale.set(0.5f);
    app->imageOffset.set(7, 9, 0);
    app->focusWidth.set(37);
    app->ditherFloyd.set(true);
    app->captureImage.allocate(3, 2, OF_IMAGE_GRAYSCALE);
    open(p);
    EXPECT_EQ(app->imgContrast.get(), 1.0f);
    EXPECT_EQ(app->imgBrightness.get(), 0);
    EXPECT_EQ(app->imgScale.get(), 1.0f);
    EXPECT_EQ(app->imageOffset, ofVec3f(0, 0, 0));
    EXPECT_EQ(app->focusRect.width, 37.0f);
    EXPECT_EQ(app->ditherMethod, 1);
    EXPECT_EQ(app->captureImage.getWidth(), 3.0f);
    ASSERT_EQ(app->adjustedImage.getWidth(), 40.0f);
    EXPECT_EQ(app->adjustedImage.getColor(0, 0), ofColor(200, 100, 50));
    // The expected greys here and in GreyscaleOfSinglePixels fit weights 0.2126, 0.7152 and 0.0722
    // rounded to nearest: 42.52 + 71.52 + 3.61 = 117.65, giving 118.
    EXPECT_EQ(app->greyImage.getColor(0, 0).r, 118);  // luma of (200, 100, 50)
    EXPECT_EQ(app->ditheredImage.getWidth(), 40.0f);
}

// A refused extension and a path that does not exist both leave the earlier picture and the moved
// Contrast slider as they were.
TEST_F(AppFiles, RefusedOrMissingFilesChangeNothing) {
    loadUniform(10, 10, 100);
    app->imgContrast.set(1.5f);
    open(dir.write("x.gif", pictures::uniformBmp(2, 2, 0, 0, 0)));
    open(dir.path / "missing.png");
    EXPECT_EQ(app->imgContrast.get(), 1.5f);
    EXPECT_EQ(app->originalImage.getWidth(), 10.0f);
}

// A name that passes the extension check but content that fails to decode clears all three images;
// the log's last line carries the decoder's message with the path in quotes.
TEST_F(AppFiles, FailedLoadAfterAPictureShowsThePromptAgain) {
    loadUniform(10, 10, 100);
    const fs::path bad = dir.writeText("broken.png", "not a picture");
    open(bad);
    EXPECT_FALSE(app->originalImage.isAllocated());
    EXPECT_FALSE(app->adjustedImage.isAllocated());
    EXPECT_FALSE(app->ditheredImage.isAllocated());
    ASSERT_FALSE(logged.lines.empty());
    EXPECT_EQ(logged.lines.back(), "ofImage: loadImage(): couldn't load image from \"" + bad.string() + "\"");
    // A slider moved meanwhile does nothing and nothing crashes.
    app->imgContrast.set(2.0f);
    // With no original picture, a slider change must not rebuild the adjusted image.
    EXPECT_FALSE(app->adjustedImage.isAllocated());
}

// Each output is trunc((in - 128) * contrast + brightness + 128) clamped to 0..255, as spelled out
// in BrightnessAtTheIntLimits: 255 at 0.5 gives 127 * 0.5 + 128 = 191.5, so 191; 127 at 1.5 gives
// 126.5, so 126.
TEST_F(AppTest, ContrastAndBrightnessFormula) {
    const struct { float contrast; int brightness; unsigned char in, out; } cases[] = {
        {0.5f, 0, 255, 191}, {0.5f, 0, 127, 127}, {0.5f, 0, 0, 64},    {1.5f, 0, 127, 126},
        {1.5f, 0, 10, 0},    {2.0f, 0, 129, 130}, {2.0f, 0, 200, 255}, {2.0f, 0, 0, 0},
        {1.0f, -128, 100, 0}, {1.0f, 128, 100, 228}, {1.0f, 0, 77, 77},
    };
    for (const auto& c : cases) {
        // A 2x1 picture is enough, since every sample gets the same value; only the first is
        // checked.
        loadUniform(2, 1, c.in);
        app->imgContrast.set(c.contrast);
        app->imgBrightness.set(c.brightness);
        EXPECT_EQ(app->adjustedImage.getPixels().getData()[0], c.out)
            << "contrast " << c.contrast << " brightness " << c.brightness << " in " << int(c.in);
    }
}

// A settings file may hold any int: Brightness + 128 must not overflow, and
// every sample must match the formula with that sum taken in 64 bits.
TEST_F(AppTest, BrightnessAtTheIntLimits) {
    std::vector<unsigned char> ramp(256);
    for (int v = 0; v < 256; ++v) ramp[size_t(v)] = (unsigned char)v;
    const int brightnesses[] = {INT_MAX, INT_MAX - 128, INT_MIN, INT_MIN + 127, -383, 127};
    const float contrasts[] = {1.0f, 0.5f, 2.0f};
    for (float contrast : contrasts)
        for (int brightness : brightnesses) {
            loadPixels(ramp, 256, 1, OF_IMAGE_GRAYSCALE);
            app->imgContrast.set(contrast);
            app->imgBrightness.set(brightness);
            // The sum goes through int64_t because INT_MAX + 128 overflows int; the float it
            // becomes is compared after the same clamp and truncation the formula uses.
            const float b = float(int64_t(brightness) + 128);
            const unsigned char* out = app->adjustedImage.getPixels().getData();
            for (int v = 0; v < 256; ++v) {
                const float t = float(v - 128) * contrast + b;
                const int want = t < 0.0f ? 0 : t > 255.0f ? 255 : int(t);
                ASSERT_EQ(out[v], want) << "contrast " << contrast << " brightness " << brightness << " in " << v;
            }
        }
}

TEST_F(AppTest, AlphaIsAdjustedAndIgnoredByTheGreyscale) {
    // Two RGBA pixels, red with alpha 200 and blue with alpha 100, so the alpha bytes sit at
    // indices 3 and 7.
    loadPixels({255, 0, 0, 200, 0, 0, 255, 100}, 2, 1, OF_IMAGE_COLOR_ALPHA);
    app->imgContrast.set(0.5f);
    const unsigned char* a = app->adjustedImage.getPixels().getData();
    EXPECT_EQ(a[3], 164);  // trunc((200 - 128) * 0.5 + 128)
    // (100 - 128) * 0.5 + 128 = 114.
    EXPECT_EQ(a[7], 114);
    // The greyscale keeps one channel and drops alpha.
    EXPECT_EQ(app->greyImage.getPixels().getNumChannels(), 1u);
}

TEST_F(AppTest, GreyscaleOfSinglePixels) {
    const struct { unsigned char r, g, b, grey; } cases[] = {
        {255, 0, 0, 54}, {0, 255, 0, 182}, {0, 0, 255, 18}, {200, 100, 50, 118}, {128, 128, 128, 128},
        {255, 255, 255, 255}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        loadPixels({c.r, c.g, c.b}, 1, 1, OF_IMAGE_COLOR);
        EXPECT_EQ(app->greyImage.getPixels().getData()[0], c.grey) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST_F(AppTest, ScaleSizes) {
    const struct { int w, h; float scale; int outW, outH; } cases[] = {
        {333, 200, 0.5f, 166, 100}, {90, 10, 1.3f, 116, 13}, {100, 50, 2.0f, 200, 100}, {7, 40, 0.125f, 7, 40},
    };
    for (const auto& c : cases) {
        // Three bytes per pixel for an OF_IMAGE_COLOR picture of w x h.
        loadPixels(std::vector<unsigned char>(size_t(c.w) * c.h * 3, 90), c.w, c.h, OF_IMAGE_COLOR);
        app->imgScale.set(c.scale);
        EXPECT_EQ(app->adjustedImage.getWidth(), float(c.outW)) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(app->adjustedImage.getHeight(), float(c.outH)) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(app->greyImage.getWidth(), float(c.outW));
        EXPECT_EQ(app->ditheredImage.getHeight(), float(c.outH));
    }
}

// A scale far above the slider's maximum of 2 makes the resize fail inside the image library; the
// picture keeps its size and the log's last line records the failure.
TEST_F(AppTest, ScaleFarTooLargeKeepsThePictureSize) {
    loadUniform(100, 100, 128);
    app->imgScale.set(1.0e6f);
    EXPECT_EQ(app->adjustedImage.getWidth(), 100.0f);
    EXPECT_EQ(app->ditheredImage.getWidth(), 100.0f);
    EXPECT_EQ(logged.lines.back(), "ofImage: putBmpIntoPixels(): unable to set ofPixels from FIBITMAP");
}

TEST_F(AppTest, HeightSnapsToMultiplesOfEight) {
    const struct { int in, out; } cases[] = {
        {11, 8}, {12, 16}, {59, 56}, {60, 64}, {8, 8}, {64, 64}, {100, 104}, {0, 0}, {-5, 0}, {-12, -8}, {-20, -16},
    };
    for (const auto& c : cases) {
        app->focusHeight.set(c.in);
        EXPECT_EQ(app->focusHeight.get(), c.out) << c.in;
        EXPECT_EQ(app->focusRect.height, float(c.out)) << c.in;
    }
    // The frame rectangle follows both sliders; width is not snapped, as 37 and 300 show.
    app->focusHeight.set(40);
    app->focusWidth.set(37);
    EXPECT_EQ(app->focusRect, ofRectangle(0, 0, 37, 40));
    app->focusWidth.set(300);
    EXPECT_EQ(app->focusRect.width, 300.0f);
}

TEST_F(AppTest, WidthChangeRunsHeightsListenersOnce) {
    int heightRuns = 0;
    struct Counter {
        int* n;
        void on(int&) { ++*n; }
    } counter{&heightRuns};
    // Priority 300 places this counter after the application's own listeners.
    ofAddListener(app->focusHeight.parameterChangedE(), &counter, &Counter::on, 300);
    app->focusWidth.set(64);
    EXPECT_EQ(heightRuns, 1);
    // Setting 30 snaps to 32, and the store done inside the notification does not notify again, so
    // the count rises by one.
    app->focusHeight.set(30);  // inside its own notification the snap only stores
    EXPECT_EQ(heightRuns, 2);
    EXPECT_EQ(app->focusHeight.get(), 32);
    ofRemoveListener(app->focusHeight.parameterChangedE(), &counter, &Counter::on);
}

TEST_F(AppTest, MethodBoxesAreOneChoice) {
    loadUniform(16, 16, 128);
    // Pointers to member let one table drive each of the three boxes.
    const struct { ofParameter<bool> ofApp::*box; bool value; int method; } cases[] = {
        {&ofApp::ditherBayer, true, 0}, {&ofApp::ditherFloyd, true, 1}, {&ofApp::ditherAtkinson, true, 2},
        {&ofApp::ditherAtkinson, false, 2},  // a click on the selected box keeps it selected
        {&ofApp::ditherBayer, false, 0},     // a settings file's 0 still selects
    };
    for (const auto& c : cases) {
        (app.get()->*c.box).set(c.value);
        EXPECT_EQ(app->ditherMethod, c.method);
        EXPECT_EQ(app->ditherBayer.get(), c.method == 0);
        EXPECT_EQ(app->ditherFloyd.get(), c.method == 1);
        EXPECT_EQ(app->ditherAtkinson.get(), c.method == 2);
    }
    // The re-dither follows the method: ordered 8x8 on 128 whitens exactly half.
    app->ditherBayer.set(true);
    int white = 0;
    for (size_t i = 0; i < 256; ++i) white += app->ditheredImage.getPixels().getData()[i] == 255;
    EXPECT_EQ(white, 128);
}

// The method index still follows the box when no picture is loaded; only the dither waits for one.
TEST_F(AppTest, MethodChangeWithoutPictureDithersNothing) {
    app->ditherFloyd.set(true);
    EXPECT_EQ(app->ditherMethod, 1);
    EXPECT_FALSE(app->ditheredImage.isAllocated());
}
