// The panel classes, on the application's own panels, driven through the
// core events hub as the window drives them: layout, what a panel takes from
// the application, the sliders' mapping, check boxes, buttons, dragging by
// the header and the header's settings icons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofApp.h"
#include "ofxGui.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the application: listens after the panels and counts what reaches it.
struct AppSpy {
    std::vector<std::string> seen;
    void moved(ofMouseEventArgs&) { seen.push_back("moved"); }
    void pressed(ofMouseEventArgs&) { seen.push_back("pressed"); }
    void dragged(ofMouseEventArgs&) { seen.push_back("dragged"); }
    void released(ofMouseEventArgs&) { seen.push_back("released"); }
    int clicks = 0, dialogs = 0;
    void clicked() { ++clicks; }
    std::vector<float> contrasts;
    void contrast(float& v) { contrasts.push_back(v); }
    std::vector<std::string> order;
    void bayerChanged(bool& v) { order.push_back(std::string("box ") + (v ? "1" : "0")); }
    void groupChanged(ofAbstractParameter& p) { order.push_back("group " + p.getName()); }
};

void press(float x, float y) { ofEvents().notifyMousePressed(x, y, 0); }
void move(float x, float y) { ofEvents().notifyMouseMoved(x, y); }
void drag(float x, float y) { ofEvents().notifyMouseDragged(x, y, 0); }
void release(float x, float y) { ofEvents().notifyMouseReleased(x, y, 0); }

}  // namespace

// The application's own three panels, as its setup builds them. The spy
// stands in for the application's pointer handlers (not bound here), to see
// what the panels let through.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ofCoreEvents& e = ofEvents();
        e.mouseMoved.add(&spy, &AppSpy::moved, OF_EVENT_ORDER_APP);
        e.mousePressed.add(&spy, &AppSpy::pressed, OF_EVENT_ORDER_APP);
        e.mouseDragged.add(&spy, &AppSpy::dragged, OF_EVENT_ORDER_APP);
        e.mouseReleased.add(&spy, &AppSpy::released, OF_EVENT_ORDER_APP);
        ofSetLoadDialogHandler([this](const std::string&, bool, const std::string&) {
            ++spy.dialogs;
            return ofFileDialogResult();  // cancelled
        });

        app->setup();
        // After the application's own listeners (200), but for the check
        // box, whose value the application's listener may set again.
        ofAddListener(openFile.triggerEvent, &spy, &AppSpy::clicked, 300);
        ofAddListener(contrast.parameterChangedE(), &spy, &AppSpy::contrast, 300);
        ofAddListener(bayer.parameterChangedE(), &spy, &AppSpy::bayerChanged, 100);
        frame();
    }
    void TearDown() override {
        ofCoreEvents& e = ofEvents();
        e.mouseMoved.remove(&spy, &AppSpy::moved);
        e.mousePressed.remove(&spy, &AppSpy::pressed);
        e.mouseDragged.remove(&spy, &AppSpy::dragged);
        e.mouseReleased.remove(&spy, &AppSpy::released);
        ofSetLoadDialogHandler(nullptr);
    }

    // One frame of the loop with the panels drawn; the events that follow come after it.
    void frame(bool drawPanels = true) {
        if (drawPanels) {
            image.draw();
            focus.draw();
            copy.draw();
        }
        ofEvents().notifyDraw();
    }
    ofxBaseGui& control(ofxGuiGroup& g, size_t i) { return *g.getControl(i); }

    AppSpy spy;  // outlives the application, whose events it listens to
    LogCapture logged;  // the panels' log lines (a first save finds no file) stay out of the output
    std::unique_ptr<ofApp> app{new ofApp()};  // value-initialised, as main makes it
    ofParameter<float>& contrast = app->imgContrast;
    ofParameter<int>& brightness = app->imgBrightness;
    ofParameter<int>& width = app->focusWidth;
    ofParameter<bool>& bayer = app->ditherBayer;
    ofParameter<bool>& atkinson = app->ditherAtkinson;
    ofParameterGroup& method = app->ditherMethodGroup;
    ofxButton& openFile = app->openFileButton;
    ofxButton& cArray = app->copyCcodeButton;
    ofxButton& quillo = app->copyQuilloButton;
    ofxPanel& image = app->imagePanel;
    ofxPanel& focus = app->focusPanel;
    ofxPanel& copy = app->capturePanel;
};

TEST_F(GuiTest, ControlsStackBelowTheHeaderWithoutGaps) {
    struct Case { ofxBaseGui* gui; ofRectangle shape; };
    ofxGuiGroup& group = dynamic_cast<ofxGuiGroup&>(control(focus, 2));
    const Case cases[] = {
        {&image, {560, 8, 200, 90}},
        {&control(image, 0), {560, 26, 200, 18}},
        {&control(image, 1), {560, 44, 200, 18}},
        {&control(image, 2), {560, 62, 200, 18}},
        {&control(image, 3), {560, 80, 200, 18}},
        {&focus, {560, 216, 200, 126}},
        {&control(focus, 0), {560, 234, 200, 18}},
        {&control(focus, 1), {560, 252, 200, 18}},
        {&group, {560, 270, 200, 72}},  // an 18-high title row, then the boxes
        {&control(group, 0), {560, 288, 200, 18}},
        {&control(group, 1), {560, 306, 200, 18}},
        {&control(group, 2), {560, 324, 200, 18}},
        {&copy, {560, 472, 200, 54}},
        {&control(copy, 0), {560, 490, 200, 18}},
        {&control(copy, 1), {560, 508, 200, 18}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.gui->getShape(), c.shape) << c.gui->getName();

    EXPECT_EQ(image.getSaveBox(), ofRectangle(743, 9, 16, 16));
    EXPECT_EQ(image.getLoadBox(), ofRectangle(725, 9, 16, 16));
    EXPECT_EQ(cArray.getCheckBox(), ofRectangle(561, 491, 16, 16));
    EXPECT_EQ(quillo.getCheckBox(), ofRectangle(561, 509, 16, 16));
    EXPECT_EQ(dynamic_cast<ofxToggle&>(control(group, 2)).getCheckBox(), ofRectangle(561, 325, 16, 16));
}

TEST_F(GuiTest, ParametersFollowThePanelOrderAndShareStorage) {
    auto& p = dynamic_cast<ofParameterGroup&>(focus.getParameter());
    EXPECT_EQ(p.getName(), "Crop image");
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p.get(0).getName(), "Width");
    EXPECT_EQ(p.get(1).getName(), "Height");
    auto& nested = dynamic_cast<ofParameterGroup&>(p.get(2));
    EXPECT_TRUE(nested.isSameAs(method));  // the nested group is the application's group itself
    EXPECT_EQ(method.size(), 3u);          // and its controls did not add its parameters twice
    EXPECT_TRUE(dynamic_cast<ofParameter<int>&>(p.get(0)).isSameAs(width));

    auto& buttons = dynamic_cast<ofParameterGroup&>(copy.getParameter());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(buttons.get(0).isSerializable());
    EXPECT_EQ(image.getControl("Scale"), &control(image, 3));
    EXPECT_EQ(image.getControl("Gamma"), nullptr);
}

TEST_F(GuiTest, PanelsTakeEventsOnlyWhileDrawn) {
    press(300, 300);  // in the preview
    move(300, 300);
    EXPECT_EQ(spy.seen, (std::vector<std::string>{"pressed", "moved"}));
    spy.seen.clear();

    press(600, 50);  // on Contrast
    release(600, 50);
    move(700, 90);   // on the Image panel
    move(700, 150);  // between two panels
    EXPECT_EQ(spy.seen, (std::vector<std::string>{"moved"}));
    EXPECT_EQ(contrast.get(), 0.5f + 1.5f * 0.2f);

    // A frame without drawing them: the panels let everything through and change nothing.
    frame(false);
    spy.seen.clear();
    contrast.set(1.0f);
    press(600, 50);
    drag(620, 50);
    release(620, 50);
    move(700, 90);
    EXPECT_EQ(spy.seen, (std::vector<std::string>{"pressed", "dragged", "released", "moved"}));
    EXPECT_EQ(contrast.get(), 1.0f);

    // Drawn in the frame under way: taken again; and still after that frame is counted.
    image.draw();
    spy.seen.clear();
    press(600, 50);
    release(600, 50);
    ofEvents().notifyDraw();
    press(600, 50);
    release(600, 50);
    EXPECT_TRUE(spy.seen.empty());
    EXPECT_EQ(contrast.get(), 0.5f + 1.5f * 0.2f);
}

TEST_F(GuiTest, SlidersMapThePointerIntoTheRange) {
    struct Case { float x; int brightness; int width; float contrast; };
    const Case cases[] = {
        {560, -128, 8, 0.5f},
        {561, -126, 8, 0.5075f},   // -126.72 and 8.6 truncate toward zero
        {610, -64, 38, 0.875f},
        {659, -1, 67, 0.5f + 1.5f * 0.495f},
        {660, 0, 68, 1.25f},
        {759, 126, 127, 0.5f + 1.5f * 0.995f},
    };
    for (const Case& c : cases) {
        press(c.x, 70);  // Brightness
        release(c.x, 70);
        press(c.x, 240);  // Width
        release(c.x, 240);
        press(c.x, 50);  // Contrast
        release(c.x, 50);
        EXPECT_EQ(brightness.get(), c.brightness) << c.x;
        EXPECT_EQ(width.get(), c.width) << c.x;
        EXPECT_FLOAT_EQ(contrast.get(), c.contrast) << c.x;
    }
    EXPECT_TRUE(spy.seen.empty());

    // A drag that began on a slider stays with it outside the panel, clamped
    // to the range's ends; press, every step and the release each set it,
    // also when the value does not change.
    spy.contrasts.clear();
    press(600, 50);
    drag(100, 50);
    drag(100, 400);
    drag(900, 50);
    release(2000, -50);
    EXPECT_EQ(spy.contrasts, (std::vector<float>{0.5f + 1.5f * 0.2f, 0.5f, 0.5f, 2.0f, 2.0f}));
    EXPECT_TRUE(spy.seen.empty());

    // After the release, drags belong to the application again.
    drag(100, 400);
    EXPECT_EQ(spy.seen, (std::vector<std::string>{"dragged"}));
}

TEST_F(GuiTest, SliderBarsSurviveOddRanges) {
    // Values from a settings file may lie outside the range, and a range may be empty.
    ofParameter<float> odd("Odd", 5.0f, 1.0f, 1.0f);
    ofParameter<int> out("Out", 1000, 0, 10);
    ofxPanel panel;
    panel.setup("Odd", "odd.xml", 0, 0);
    panel.add(odd);
    panel.add(out);
    panel.draw();
    ofEvents().notifyDraw();
    press(100, 27);  // on the empty range: the only value there is
    release(100, 27);
    EXPECT_EQ(odd.get(), 1.0f);
    panel.draw();
}

TEST_F(GuiTest, CheckBoxInvertsThroughTheSetter) {
    auto& group = dynamic_cast<ofxGuiGroup&>(control(focus, 2));
    auto& box = dynamic_cast<ofxToggle&>(control(group, 0));
    method.parameterChangedE().add(&spy, &AppSpy::groupChanged, 200);
    spy.order.clear();

    press(565, 292);  // on the Bayer check box
    EXPECT_TRUE(bayer.get());
    drag(565, 292);
    release(565, 292);
    EXPECT_TRUE(bayer.get());  // only the press acts
    // The second press sets it off; the application, for which one method is
    // always chosen, sets it on again.
    press(570, 292);
    EXPECT_TRUE(bayer.get());
    EXPECT_EQ(app->ditherMethod, 0);
    // The box's listeners run, then the groups that hold the box.
    EXPECT_EQ(spy.order, (std::vector<std::string>{"box 1", "group (1)Bayer", "box 0", "group (1)Bayer"}));

    // The label is not the box: the press does nothing, but it is the panel's too.
    spy.order.clear();
    press(650, 310);  // the Floyd-Steinberg label
    EXPECT_EQ(app->ditherMethod, 0);
    EXPECT_TRUE(spy.order.empty());
    EXPECT_EQ(spy.seen, std::vector<std::string>{});
    EXPECT_TRUE(box.getBoolParameter().isSameAs(bayer));
    method.parameterChangedE().remove(&spy, &AppSpy::groupChanged);
}

TEST_F(GuiTest, ButtonFiresOnceWhenItsPressIsReleased) {
    EXPECT_EQ(spy.clicks, 0);  // not at setup
    press(565, 30);            // on the "Open File..." box
    EXPECT_EQ(spy.clicks, 0);
    drag(300, 300);  // a drag after a button press stays the panel's
    release(300, 300);
    EXPECT_EQ(spy.clicks, 1);
    release(565, 30);  // no press of its own: nothing
    EXPECT_EQ(spy.clicks, 1);
    press(600, 30);  // on the label, not the box: taken, no click
    release(565, 30);
    EXPECT_EQ(spy.clicks, 1);
    EXPECT_EQ(spy.seen, (std::vector<std::string>{"released"}));
    EXPECT_EQ(spy.dialogs, 1);  // the application's own listener asked for a file
    // Setting up again resets the value silently.
    openFile.setup("Open File...");
    EXPECT_EQ(spy.clicks, 1);
}

TEST_F(GuiTest, HeaderDragsThePanelWithItsControls) {
    press(600, 220);  // on "Crop image"'s header, left of the icons
    drag(300, 100);   // over the preview: still the panel's
    drag(310, 120);
    release(310, 120);
    EXPECT_EQ(spy.seen, std::vector<std::string>{});
    EXPECT_EQ(focus.getPosition(), ofPoint(270, 116));
    auto& group = dynamic_cast<ofxGuiGroup&>(control(focus, 2));
    EXPECT_EQ(control(focus, 1).getShape(), ofRectangle(270, 152, 200, 18));
    EXPECT_EQ(control(group, 2).getShape(), ofRectangle(270, 224, 200, 18));

    // The controls work at their new place, and the position lasts.
    frame();
    press(271, 193);  // the Bayer box
    EXPECT_TRUE(bayer.get());
    EXPECT_FALSE(atkinson.get());
    drag(400, 400);
    EXPECT_EQ(spy.seen, std::vector<std::string>{});
    EXPECT_EQ(focus.getPosition(), ofPoint(270, 116));
}

TEST_F(GuiTest, DrawingLeavesTheColourAsItWas) {
    ofSetColor(12, 34, 56, 78);
    image.draw();
    focus.draw();
    EXPECT_EQ(ofGetCurrentColor(), ofColor(12, 34, 56, 78));
}

TEST_F(GuiTest, HeaderIconsSaveAndLoadThePanel) {
    const TempDataFolder dir;

    brightness.set(-7);
    press(743, 9);  // save icon, top-left pixel
    EXPECT_TRUE(fs::exists(dir.path / "settings-image.xml"));
    brightness.set(42);
    press(740, 24);  // load icon, bottom-right pixel
    EXPECT_EQ(brightness.get(), -7);
    EXPECT_EQ(spy.seen, std::vector<std::string>{});
    EXPECT_EQ(image.getPosition(), ofPoint(560, 8));  // icons do not grab the panel
    drag(100, 100);
    EXPECT_EQ(image.getPosition(), ofPoint(560, 8));
}
