// A small toolkit program for the end-to-end tests of the window layer
// itself: it draws a fixed scene whose pixels the tests check, prints every
// key and pointer event it receives, scrolls too (one line each, flushed),
// and offers the open dialog and the clipboard on keys.
//
// Scene (window 640 x 480, background (10, 20, 30)):
//   (0, 0, 320, 240) filled with (80, 80, 80);
//   at (400, 10) the 100 x 50 region at (19900, 500) of a 20,000 x 1,000 RGB
//     picture whose pixel (x, y) is (x % 256, x / 256, y % 256);
//   at (400, 100) an 8 x 8 grey picture of 200, drawn in colour (255, 128, 0);
//   at (100, 100) an 8 x 8 RGBA picture of (255, 255, 255, 128), over the grey;
//   "Probe" in VeraMono 24 (at 72 dpi) in (144, 144, 144), baseline (20, 200).
// Keys: 'c' fills the big picture with (1, 2, 3); 'v' puts a text on the
// clipboard; 'o' opens the load dialog and prints its result; 's' takes
// 300 ms, as a pipeline run on a large picture would.
#include <chrono>
#include <cstdio>
#include <thread>

#include "ofMain.h"

class Probe : public ofBaseApp {
public:
    void setup() override {
        ofSetWindowShape(640, 480);
        ofBackground(10, 20, 30);
        ofTrueTypeFont::setGlobalDpi(72);  // 24 points = 24 pixels
        font.load("VeraMono.ttf", 24);

        ofPixels px;
        px.allocate(20000, 1000, 3);
        unsigned char* p = px.getData();
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 20000; ++x, p += 3) {
                p[0] = (unsigned char)(x % 256);
                p[1] = (unsigned char)(x / 256);
                p[2] = (unsigned char)(y % 256);
            }
        big.setFromPixels(px);
        grey.allocate(8, 8, OF_IMAGE_GRAYSCALE);
        fill(grey, {200});
        translucent.allocate(8, 8, OF_IMAGE_COLOR_ALPHA);
        fill(translucent, {255, 255, 255, 128});
        std::printf("setup %d %d\n", ofGetWidth(), ofGetHeight());
        std::fflush(stdout);
    }

    void draw() override {
        ofSetColor(80, 80, 80);
        ofRect(0, 0, 320, 240);
        ofSetColor(255, 255, 255);
        big.drawSubsection(400, 10, 100, 50, 19900, 500);
        translucent.draw(100, 100);
        ofSetColor(255, 128, 0);
        grey.draw(400, 100);
        ofSetColor(144, 144, 144);
        font.drawString("Probe", 20, 200);
    }

    void keyPressed(int key) override {
        say("keyPressed %d", key);
        if (key == 'c') {
            fill(big, {1, 2, 3});
        } else if (key == 'v') {
            ofGetWindowPtr()->setClipboardString("probe clipboard\r\nsecond line");
        } else if (key == 's') {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else if (key == 'o') {
            ofFileDialogResult r = ofSystemLoadDialog("Probe dialog", false, "");
            std::printf("dialog %d [%s] [%s]\n", int(r.bSuccess), r.getPath().c_str(), r.getName().c_str());
            std::fflush(stdout);
        }
    }
    void keyReleased(int key) override { say("keyReleased %d", key); }
    void mouseMoved(int x, int y) override { say("mouseMoved %d %d", x, y); }
    void mouseDragged(int x, int y, int b) override { say("mouseDragged %d %d %d", x, y, b); }
    void mousePressed(int x, int y, int b) override { say("mousePressed %d %d %d", x, y, b); }
    void mouseReleased(int x, int y, int b) override { say("mouseReleased %d %d %d", x, y, b); }
    void mouseScrolled(int x, int y, float dx, float dy) override { say("mouseScrolled %d %d %g %g", x, y, dx, dy); }
    ~Probe() override { say("destroyed"); }

private:
    template <class... A> static void say(const char* format, A... args) {
        std::printf(format, args...);
        std::printf("\n");
        std::fflush(stdout);
    }
    static void fill(ofImage& img, std::initializer_list<unsigned char> sample) {
        ofPixels& px = img.getPixels();
        unsigned char* p = px.getData();
        for (size_t i = 0; i < px.getWidth() * px.getHeight(); ++i)
            for (unsigned char s : sample) *p++ = s;
        img.update();
    }

    ofTrueTypeFont font;
    ofImage big, grey, translucent;
};

int main() {
    ofSetupOpenGL(1024, 768, OF_WINDOW);
    int status = ofRunApp(new Probe());
    std::printf("status %d\n", status);
    return 0;
}
