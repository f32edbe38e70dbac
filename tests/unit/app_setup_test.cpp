// The application object before and after setup: members, panels,
// parameters, and the listeners that setup fires.
#include <string>
#include <vector>

#include "app_fixture.h"

// Constructed without setup, as main does before the loop starts: all five images are empty and
// the dither engine holds no pixel pointers.
TEST(AppConstruction, ValueInitialisedObjectIsEmpty) {
    std::unique_ptr<ofApp> app(new ofApp());
    for (ofImage* img : {&app->originalImage, &app->adjustedImage, &app->greyImage, &app->ditheredImage,
                         &app->captureImage}) {
        EXPECT_FALSE(img->isAllocated());
        EXPECT_EQ(img->getWidth(), 0.0f);
        EXPECT_EQ(img->getHeight(), 0.0f);
    }
    EXPECT_EQ(app->imageOffset, ofVec3f(0, 0, 0));
    EXPECT_EQ(app->dragStart, ofVec3f(0, 0, 0));
    EXPECT_EQ(app->focusRect, ofRectangle(0, 0, 0, 0));
    EXPECT_EQ(app->ditherMethod, 0);
    EXPECT_EQ(app->ditherEngine.sourcePixels, nullptr);
    EXPECT_EQ(app->ditherEngine.outputPixels, nullptr);
}

// Deleted through any of its bases, a set-up application runs its whole
// destructor: the panels leave the core events they joined in setup (and,
// under AddressSanitizer, nothing it holds leaks).
TEST(AppConstruction, DestroyedThroughAnyBaseRunsTheWholeDestructor) {
    // Each lambda deletes through one base pointer, so the destructor must be reached from each of
    // the three.
    const struct { const char* base; void (*destroy)(ofApp*); } bases[] = {
        {"ofBaseSoundInput", [](ofApp* a) { delete static_cast<ofBaseSoundInput*>(a); }},
        {"ofBaseSoundOutput", [](ofApp* a) { delete static_cast<ofBaseSoundOutput*>(a); }},
        {"ofBaseApp", [](ofApp* a) { delete static_cast<ofBaseApp*>(a); }},
    };
    // The capture must stay empty: neither setup nor destruction may log anything.
    LogCapture logged;
    const size_t listenersBefore = ofEvents().mousePressed.size();
    for (const auto& b : bases) {
        ofApp* app = new ofApp();
        app->setup();
        // Setup adds one mousePressed listener for each of the three panels; the count returning
        // to its starting value shows each panel left the core events.
        ASSERT_EQ(ofEvents().mousePressed.size(), listenersBefore + 3) << b.base;  // the three panels
        b.destroy(app);
        EXPECT_EQ(ofEvents().mousePressed.size(), listenersBefore) << b.base;
    }
    EXPECT_EQ(logged.lines, std::vector<std::string>{});
}

TEST_F(AppTest, StateAfterSetup) {
    // Setup sets the window to 800 x 600 and the background grey.
    EXPECT_EQ(ofGetWindowPtr()->getWidth(), 800);
    EXPECT_EQ(ofGetWindowPtr()->getHeight(), 600);
    EXPECT_EQ(ofGetBackgroundColor(), ofColor(54, 54, 54, 255));

    // All three panels share the column at x 560, stacked at y 8, 216 and 472.
    EXPECT_EQ(app->imagePanel.getPosition(), ofVec3f(560, 8));
    EXPECT_EQ(app->focusPanel.getPosition(), ofVec3f(560, 216));
    EXPECT_EQ(app->capturePanel.getPosition(), ofVec3f(560, 472));
    EXPECT_EQ(app->imagePanel.getParameter().getName(), "Image");
    EXPECT_EQ(app->focusPanel.getParameter().getName(), "Crop image");
    EXPECT_EQ(app->capturePanel.getParameter().getName(), "Copy as...");

    struct FloatRow { ofParameter<float>* p; const char* name; float value, min, max; };
    for (const FloatRow& r : {FloatRow{&app->imgContrast, "Contrast", 1.0f, 0.5f, 2.0f},
                              FloatRow{&app->imgScale, "Scale", 1.0f, 0.125f, 2.0f}}) {
        EXPECT_EQ(r.p->getName(), r.name);
        EXPECT_EQ(r.p->get(), r.value) << r.name;
        EXPECT_EQ(r.p->getMin(), r.min) << r.name;
        EXPECT_EQ(r.p->getMax(), r.max) << r.name;
    }
    struct IntRow { ofParameter<int>* p; const char* name; int value, min, max; };
    for (const IntRow& r : {IntRow{&app->imgBrightness, "Brightness", 0, -128, 128},
                            IntRow{&app->focusWidth, "Width", 128, 8, 128},
                            IntRow{&app->focusHeight, "Height", 64, 8, 64}}) {
        EXPECT_EQ(r.p->getName(), r.name);
        EXPECT_EQ(r.p->get(), r.value) << r.name;
        EXPECT_EQ(r.p->getMin(), r.min) << r.name;
        EXPECT_EQ(r.p->getMax(), r.max) << r.name;
    }
    EXPECT_EQ(app->ditherBayer.getName(), "(1)Bayer");
    EXPECT_EQ(app->ditherFloyd.getName(), "(2)Floyd-Steinberg");
    EXPECT_EQ(app->ditherAtkinson.getName(), "(3)Atkinson");
    EXPECT_EQ(app->ditherMethodGroup.getName(), "Dithering Method");
    // After setup Atkinson is the only box ticked and ditherMethod agrees with it at 2.
    EXPECT_FALSE(app->ditherBayer.get());
    EXPECT_FALSE(app->ditherFloyd.get());
    EXPECT_TRUE(app->ditherAtkinson.get());
    EXPECT_EQ(app->ditherMethod, 2);

    EXPECT_EQ(app->focusRect, ofRectangle(0, 0, 128, 64));
    EXPECT_EQ(app->imageOffset, ofVec3f(0, 0, 0));
    // Setup loads no picture, so the pipeline images stay empty.
    EXPECT_FALSE(app->adjustedImage.isAllocated());
    EXPECT_FALSE(app->ditheredImage.isAllocated());
}

TEST_F(AppTest, PanelsShowTheirControlsInOrder) {
    // Lists the control names of a panel in the order the panel holds them.
    auto names = [](ofxGuiGroup& g) {
        std::vector<std::string> out;
        for (size_t i = 0; i < g.getNumControls(); ++i) out.push_back(g.getControl(i)->getName());
        return out;
    };
    EXPECT_EQ(names(app->imagePanel), (std::vector<std::string>{"Open File...", "Contrast", "Brightness", "Scale"}));
    EXPECT_EQ(names(app->focusPanel), (std::vector<std::string>{"Width", "Height", "Dithering Method"}));
    EXPECT_EQ(names(app->capturePanel), (std::vector<std::string>{"a C array", "Quillo commands"}));
    // Panel controls share storage with the application's parameters.
    app->imgContrast.set(1.5f);
    // Control 1 of the Image panel is Contrast; a dynamic_cast to a reference throws std::bad_cast
    // if its parameter is not a float.
    auto& shown = dynamic_cast<ofParameter<float>&>(app->imagePanel.getControl(1)->getParameter());
    EXPECT_EQ(shown.get(), 1.5f);
}

// Records what setup's value sets fire, from a listener that runs after the
// application's own (priority 300 > 200).
class AppSetupListeners : public AppTest {
protected:
    // Runs after construction and before setup, so these listeners see every value setup assigns.
    void beforeSetup() override {
        ofAddListener(app->imgContrast.parameterChangedE(), this, &AppSetupListeners::onFloat, 300);
        ofAddListener(app->imgScale.parameterChangedE(), this, &AppSetupListeners::onFloat, 300);
        ofAddListener(app->imgBrightness.parameterChangedE(), this, &AppSetupListeners::onInt, 300);
        ofAddListener(app->ditherBayer.parameterChangedE(), this, &AppSetupListeners::onBool, 300);
        ofAddListener(app->ditherFloyd.parameterChangedE(), this, &AppSetupListeners::onBool, 300);
        ofAddListener(app->ditherAtkinson.parameterChangedE(), this, &AppSetupListeners::onBool, 300);
        ofAddListener(app->openFileButton.triggerEvent, this, &AppSetupListeners::onButton, 300);
        ofAddListener(app->copyCcodeButton.triggerEvent, this, &AppSetupListeners::onButton, 300);
    }
    void onFloat(float& v) { events.push_back("float " + std::to_string(v)); }
    void onInt(int& v) { events.push_back("int " + std::to_string(v)); }
    // Records the method index with the three boxes as digits, read after the application's
    // listener has updated them.
    void onBool(bool&) {
        events.push_back("method " + std::to_string(app->ditherMethod) + " " + std::to_string(app->ditherBayer.get()) +
                         std::to_string(app->ditherFloyd.get()) + std::to_string(app->ditherAtkinson.get()));
    }
    void onButton() { events.push_back("button"); }
    std::vector<std::string> events;
};

// Setup sets Contrast, Brightness and Scale, then each method box in turn, each firing exactly
// once; after the last one Atkinson alone is ticked and the method is 2. Neither button fires
// during setup.
TEST_F(AppSetupListeners, EachListenerRunsOnceInSetupOrder) {
    EXPECT_EQ(events, (std::vector<std::string>{"float 1.000000", "int 0", "float 1.000000", "method 0 100",
                                                "method 1 010", "method 2 001"}));
}
