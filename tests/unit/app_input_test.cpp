// Pointer, capture and keyboard, driven through the core events as the
// window delivers them (the panels see every event first).
#include <cstdlib>
#include <functional>
#include <random>

#include "app_fixture.h"
#include "ofFileUtils.h"
#include "picture_bytes.h"

namespace {
void press(float x, float y, int button = 0) { ofEvents().notifyMousePressed(x, y, button); }
void move(float x, float y) { ofEvents().notifyMouseMoved(x, y); }
void drag(float x, float y, int button = 0) { ofEvents().notifyMouseDragged(x, y, button); }
void release(float x, float y, int button = 0) { ofEvents().notifyMouseReleased(x, y, button); }
void key(int k) { ofEvents().notifyKeyPressed(k); }

// A picture whose grey value encodes the column, so a capture shows where it came from.
std::vector<unsigned char> columnRamp(int w, int h) {
    std::vector<unsigned char> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = (unsigned char)(x % 2 ? 255 : 0);
    return px;
}
}  // namespace

TEST_F(AppTest, MoveCentresTheFrameOnThePointer) {
    move(300, 200);
    EXPECT_EQ(app->focusRect, ofRectangle(236, 168, 128, 64));
    app->focusWidth.set(127);
    move(100, 50);
    EXPECT_EQ(app->focusRect.x, 36.5f);
    move(-40, 700);  // anywhere the panels do not take the move
    EXPECT_EQ(app->focusRect.x, -40 - 63.5f);
    EXPECT_EQ(app->focusRect.y, 700 - 32.0f);
    // Positions arrive truncated toward zero.
    move(10.9f, 20.7f);
    EXPECT_EQ(app->focusRect.x, 10 - 63.5f);
    EXPECT_EQ(app->focusRect.y, 20 - 32.0f);
}

TEST_F(AppTest, PressesCaptureOnlyLeftInsideThePreview) {
    loadUniform(600, 700, 255);
    const struct { float x, y; int button; bool captures; } cases[] = {
        {511, 599, 0, true}, {512, 100, 0, false}, {100, 600, 0, false}, {100, 100, 1, false},
        {100, 100, 2, false}, {-5, -5, 0, true},
    };
    for (const auto& c : cases) {
        app->captureImage.clear();
        press(c.x, c.y, c.button);
        release(c.x, c.y, c.button);
        EXPECT_EQ(app->captureImage.isAllocated(), c.captures) << c.x << "," << c.y << " button " << c.button;
    }
}

TEST_F(AppTest, DragPansThePictureWithItsFrame) {
    loadPixels(columnRamp(400, 300), 400, 300, OF_IMAGE_GRAYSCALE);
    move(100, 100);
    press(100, 100);
    ofImage before = app->captureImage;
    drag(110, 105);
    EXPECT_EQ(app->imageOffset, ofVec3f(-10, -5, 0));
    EXPECT_EQ(app->focusRect.x, 110 - 64.0f);
    key(OF_KEY_RETURN);
    EXPECT_EQ(app->captureImage.getWidth(), before.getWidth());
    EXPECT_EQ(0, memcmp(app->captureImage.getPixels().getData(), before.getPixels().getData(),
                        before.getPixels().size()));
    // Steps right of or below the preview are ignored; the next accepted step pans the whole way.
    drag(600, 105);
    EXPECT_EQ(app->imageOffset, ofVec3f(-10, -5, 0));
    drag(130, 105);
    EXPECT_EQ(app->imageOffset, ofVec3f(-30, -5, 0));
    // Outside the window to the left or above still counts.
    drag(-20, -10);
    EXPECT_EQ(app->imageOffset, ofVec3f(120, 110, 0));
    release(-20, -10);
}

// After pans across and down, by drag and by arrow key, a capture holds
// exactly the picture's pixels under the frame: frame position plus pan. The
// picture is black and white noise, which every method dithers to itself, so
// a capture from any other place differs.
TEST_F(AppTest, CaptureAfterPansHoldsThePixelsUnderTheFrame) {
    const int w = 400, h = 300;
    std::mt19937 random(8);
    std::vector<unsigned char> noise(size_t(w) * size_t(h));
    for (unsigned char& v : noise) v = random() % 2 ? 255 : 0;
    loadPixels(noise, w, h, OF_IMAGE_GRAYSCALE);
    ASSERT_EQ(0, memcmp(app->ditheredImage.getPixels().getData(), noise.data(), noise.size()));

    // Dragged from (100, 100) to (toX, toY), then the arrow keys.
    const struct { const char* pan; float toX, toY; int keyX, keyY; } pans[] = {
        {"down by key", 100, 100, 0, 3},  {"across by key", 100, 100, 5, 0}, {"dragged up", 100, 137, 0, 0},
        {"dragged left", 133, 100, 0, 0}, {"both ways", 71, 160, -2, 1},
    };
    for (const auto& p : pans) {
        app->imageOffset.set(0, 0, 0);
        press(100, 100);
        drag(p.toX, p.toY);
        release(p.toX, p.toY);
        for (int i = 0; i < std::abs(p.keyX); ++i) key(p.keyX > 0 ? OF_KEY_RIGHT : OF_KEY_LEFT);
        for (int i = 0; i < std::abs(p.keyY); ++i) key(p.keyY > 0 ? OF_KEY_DOWN : OF_KEY_UP);
        move(200, 150);  // the frame at (136, 118)
        key(OF_KEY_RETURN);
        const int ox = int(app->imageOffset.x), oy = int(app->imageOffset.y);
        ASSERT_EQ(app->captureImage.getWidth(), 128.0f) << p.pan;
        ASSERT_EQ(app->captureImage.getHeight(), 64.0f) << p.pan;
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                wrong += app->captureImage.getColor(x, y).r != noise[size_t(118 + oy + y) * w + size_t(136 + ox + x)];
        EXPECT_EQ(wrong, 0) << p.pan << ": pan " << ox << ", " << oy;
    }
}

TEST_F(AppTest, RightDragPansFromTheLastLeftPress) {
    press(50, 50);
    release(50, 50);
    press(200, 200, 2);  // sets nothing
    drag(210, 200, 2);
    EXPECT_EQ(app->imageOffset, ofVec3f(-160, -150, 0));
}

TEST_F(AppTest, DragBegunOnASliderStaysWithIt) {
    loadUniform(600, 600, 255);
    press(600, 50);  // on the Image panel's Contrast slider
    EXPECT_FALSE(app->captureImage.isAllocated());
    EXPECT_EQ(app->dragStart, ofVec3f(0, 0, 0));
    drag(100, 100);  // over the preview
    EXPECT_EQ(app->imageOffset, ofVec3f(0, 0, 0));
    release(100, 100);
    EXPECT_EQ(app->imgContrast.get(), app->imgContrast.getMin());
}

// The panels dragged over the preview: a press on any spot of them, and the
// drag into the preview that follows it, are the panel's and never replace
// the capture, pan the picture or move the frame.
TEST_F(AppTest, PressesOnPanelsOverThePreviewKeepTheCapture) {
    const TempDataFolder data;  // the save icon writes a settings file
    int dialogs = 0;
    ofSetLoadDialogHandler([&](const std::string&, bool, const std::string&) {
        ++dialogs;
        return ofFileDialogResult();
    });
    loadPixels(columnRamp(512, 600), 512, 600, OF_IMAGE_GRAYSCALE);
    move(400, 400);
    key(OF_KEY_RETURN);
    const ofImage capture = app->captureImage;
    ASSERT_EQ(capture.getWidth(), 128.0f);

    // Image at (20, 20), Crop image at (20, 150), Copy as... at (250, 20).
    const struct { const char* spot; float x, y; } spots[] = {
        {"Image header, on its title", 30, 29},      {"Image header, right of the title", 150, 29},
        {"Image load icon", 190, 29},                {"Image save icon", 210, 29},
        {"Open File... box", 29, 47},                {"Open File... label", 120, 47},
        {"Contrast slider", 120, 65},                {"Crop image header", 60, 159},
        {"Dithering Method title row", 120, 213},    {"(1)Bayer box", 29, 231},
        {"(2)Floyd-Steinberg label", 120, 249},      {"Copy as... header", 300, 29},
        {"a C array label", 350, 47},                {"Quillo commands box", 259, 65},
        {"bottom-right pixel of Copy as...", 449, 73},
    };
    for (const auto& s : spots) {
        app->imagePanel.setPosition(20, 20);
        app->focusPanel.setPosition(20, 150);
        app->capturePanel.setPosition(250, 20);
        move(10, 590);  // a press that reached the application would capture a smaller, other block
        const ofRectangle frameBefore = app->focusRect;
        press(s.x, s.y);
        drag(300, 300);
        release(300, 300);
        frame();
        EXPECT_EQ(app->captureImage.getWidth(), 128.0f) << s.spot;
        EXPECT_EQ(app->captureImage.getHeight(), 64.0f) << s.spot;
        EXPECT_EQ(0, memcmp(app->captureImage.getPixels().getData(), capture.getPixels().getData(),
                            capture.getPixels().size())) << s.spot;
        EXPECT_EQ(app->dragStart, ofVec3f(0, 0, 0)) << s.spot;
        EXPECT_EQ(app->imageOffset, ofVec3f(0, 0, 0)) << s.spot;
        EXPECT_EQ(app->focusRect, frameBefore) << s.spot;
    }
    EXPECT_EQ(dialogs, 1);  // the Open File... box still works
}

TEST_F(AppTest, CaptureAtTheLimits) {
    loadPixels(columnRamp(100, 80), 100, 80, OF_IMAGE_GRAYSCALE);
    struct Case { float fx, fy, fw, fh; int w, h; unsigned char first; };
    const Case cases[] = {
        {200, 10, 20, 16, 1, 1, 0},      // off the picture: pixel (0, 0)
        {600, 10, 20, 16, 1, 1, 0},      // off the preview
        {-20, 10, 20, 16, 1, 16, 0},     // zero-width strip on the left edge
        {100, 10, 20, 16, 1, 16, 0},     // zero-width strip on the right edge: past the picture, black
        {50, 80, 20, 16, 20, 1, 0},      // zero-height strip on the bottom edge
        {36.5f, 0, 127, 64, 63, 64, 0},  // half-pixel edge: columns 36 to 98
        {90, 70, 128, 64, 10, 10, 0},    // half off the picture
    };
    for (const Case& c : cases) {
        app->focusRect.set(c.fx, c.fy, c.fw, c.fh);
        app->processCapture();
        EXPECT_EQ(app->captureImage.getWidth(), float(c.w)) << c.fx << "," << c.fy;
        EXPECT_EQ(app->captureImage.getHeight(), float(c.h)) << c.fx << "," << c.fy;
        EXPECT_EQ(app->captureImage.getImageType(), OF_IMAGE_GRAYSCALE);
        EXPECT_EQ(app->captureImage.getPixels().getData()[0], c.first) << c.fx << "," << c.fy;
    }
    // The half-pixel capture starts at column 36 (black) and ends at column 98 (black).
    app->focusRect.set(36.5f, 0, 127, 64);
    app->processCapture();
    EXPECT_EQ(app->captureImage.getColor(1, 0).r, 255);  // column 37
    EXPECT_EQ(app->captureImage.getColor(62, 0).r, 0);   // column 98
}

TEST_F(AppTest, CaptureStaysWhenThePictureChanges) {
    loadUniform(200, 200, 255);
    move(100, 100);
    key(OF_KEY_RETURN);
    ASSERT_EQ(app->captureImage.getWidth(), 128.0f);
    key('1');
    app->imgBrightness.set(-128);
    EXPECT_EQ(app->captureImage.getColor(5, 5).r, 255);
}

TEST_F(AppTest, ReturnWithoutPictureDoesNothing) {
    key(OF_KEY_RETURN);
    press(100, 100);
    EXPECT_FALSE(app->captureImage.isAllocated());
    EXPECT_EQ(app->dragStart, ofVec3f(100, 100, 0));
}

TEST_F(AppTest, ScaleSteps) {
    const struct { float from; int k; float to; } cases[] = {
        {2.0f, '+', 2.0f},    {1.875f, '+', 2.0f}, {1.9f, '+', 2.0f},   {0.125f, '-', 0.125f},
        {0.25f, '-', 0.125f}, {0.3f, '-', 0.25f},  {1.0f, '+', 1.125f}, {1.0f, '-', 0.875f},
        {1.03f, '+', 1.25f},  {1.03f, '-', 1.0f},  {3.0f, '+', 2.0f},   {3.0f, '-', 2.875f},
        {0.05f, '+', 0.25f},  {0.05f, '-', 0.125f}, {1.00009f, '+', 1.125f}, {1.0002f, '-', 1.0f},
    };
    for (const auto& c : cases) {
        app->imgScale.set(c.from);
        key(c.k);
        EXPECT_EQ(app->imgScale.get(), c.to) << c.from << " " << char(c.k);
    }
}

TEST_F(AppTest, MethodAndPanKeys) {
    const struct { int k; int method; } methods[] = {{'1', 0}, {'2', 1}, {'3', 2}, {'1', 0}, {'1', 0}};
    for (const auto& m : methods) {
        key(m.k);
        EXPECT_EQ(app->ditherMethod, m.method);
    }
    key(OF_KEY_LEFT);
    key(OF_KEY_LEFT);
    key(OF_KEY_UP);
    key(OF_KEY_DOWN);
    key(OF_KEY_DOWN);
    key(OF_KEY_RIGHT);
    EXPECT_EQ(app->imageOffset, ofVec3f(-1, 1, 0));
    // Keys without a command of their own change nothing.
    for (int k : {int(OF_KEY_SHIFT), int(OF_KEY_LEFT_SHIFT), int(OF_KEY_TAB), int('a'), int(OF_KEY_F1), int(OF_KEY_ESC)}) key(k);
    EXPECT_EQ(app->imageOffset, ofVec3f(-1, 1, 0));
    EXPECT_EQ(app->ditherMethod, 0);
}

// Space and the application's own "Open File..." button each ask for a file
// once, with the dialog's title, and open the one chosen.
TEST_F(AppTest, SpaceAndTheOpenFileButtonOpenTheChosenFile) {
    const TempDir dir;
    const std::string file = dir.write("chosen.bmp", pictures::uniformBmp(30, 20, 200, 100, 50));
    const ofRectangle button = app->openFileButton.getCheckBox();  // the part that takes a click
    const float bx = button.x + button.width / 2, by = button.y + button.height / 2;
    const struct { const char* way; std::function<void()> ask; } ways[] = {
        {"space", [] { key(' '); }},
        {"the Open File... button", [&] {
             press(bx, by);
             release(bx, by);
         }},
    };
    for (const auto& w : ways) {
        app->originalImage.clear();
        std::vector<std::string> titles;
        ofSetLoadDialogHandler([&](const std::string& title, bool folders, const std::string& path) {
            titles.push_back(title);
            EXPECT_FALSE(folders);
            EXPECT_EQ(path, "");
            return chosenFile(file);
        });
        frame();  // the panels take pointer events only while drawn
        w.ask();
        EXPECT_EQ(titles, std::vector<std::string>{"Select a jpg or png or bmp"}) << w.way;
        EXPECT_EQ(app->originalImage.getWidth(), 30.0f) << w.way;
        EXPECT_EQ(app->originalImage.getColor(0, 0), ofColor(200, 100, 50)) << w.way;
    }

    // A cancelled dialog opens nothing.
    app->originalImage.clear();
    app->updateImages();
    ofSetLoadDialogHandler([](const std::string&, bool, const std::string&) { return ofFileDialogResult(); });
    key(' ');
    EXPECT_FALSE(app->originalImage.isAllocated());
}
