/*
 * Implements the shared base of the panel controls: default sizes, style colours, a lazily loaded
 * label font, drawing with frame tracking, and the core pointer listeners. draw() records the
 * frame number before render() paints. Each listener compares the current frame with that record,
 * so a control that has not been drawn for more than one frame stops taking events. On a press or
 * release in that state, it also drops any press in progress.
 */
#include "ofxBaseGui.h"

#include "ofGraphics.h"
#include "ofTrueTypeFont.h"

int ofxBaseGui::defaultWidth = 200;
int ofxBaseGui::defaultHeight = 18;

const ofColor ofxBaseGui::Style::panel(30, 30, 33);
const ofColor ofxBaseGui::Style::header(18, 18, 20);
const ofColor ofxBaseGui::Style::title(235, 235, 235);
const ofColor ofxBaseGui::Style::text(215, 215, 215);
const ofColor ofxBaseGui::Style::dimText(165, 165, 170);
const ofColor ofxBaseGui::Style::track(52, 52, 57);
const ofColor ofxBaseGui::Style::fill(58, 104, 150);
const ofColor ofxBaseGui::Style::box(96, 96, 104);
const ofColor ofxBaseGui::Style::check(110, 175, 235);
const ofColor ofxBaseGui::Style::icon(190, 190, 196);

namespace {
// The labels' font: VeraMono at 10 px. Its resolution is given here so that
// the application's global dpi does not change the panels' look.
ofTrueTypeFont* guiFont() {
    // Loaded at most once. tried is set only once a GL context exists, so calls before that retry
    // later, while a failed load is never retried and leaves labels undrawn.
    static ofTrueTypeFont font;
    static bool tried = false;
    if (!tried && ofIsGLAvailable()) {
        tried = true;
        font.load("VeraMono.ttf", 10, true, true, false, 0.3f, 72);
    }
    return font.isLoaded() ? &font : nullptr;
}
}  // namespace

ofxBaseGui::ofxBaseGui() = default;
// Removes the core listeners so no event reaches a destroyed control; does nothing when the
// control never registered.
ofxBaseGui::~ofxBaseGui() { unregisterMouseEvents(); }

void ofxBaseGui::setPosition(float x, float y) { b.setPosition(x, y); }
void ofxBaseGui::setSize(float w, float h) { b.setSize(w, h); }
std::string ofxBaseGui::getName() { return getParameter().getName(); }
void ofxBaseGui::setName(const std::string& n) { getParameter().setName(n); }

void ofxBaseGui::draw() {
    // Recorded before render(), so isGuiDrawing() reads this frame as drawn.
    currentFrame = ofGetFrameNum();
    drawnOnce = true;
    // render() and the helpers change the current colour; restoring it keeps the application's
    // drawing colour unchanged.
    const ofColor before = ofGetCurrentColor();
    render();
    ofSetColor(before);
}

// Example: drawn at frame 10, this is true at frames 10 and 11 and false from 12 on; drawnOnce
// keeps a never-drawn control, with currentFrame 0, from counting as drawn in frames 0 and 1.
bool ofxBaseGui::isGuiDrawing() const { return drawnOnce && ofGetFrameNum() <= currentFrame + 1; }

void ofxBaseGui::registerMouseEvents() {
    // Guards against adding each listener twice, which would deliver every event twice.
    if (bRegisteredForMouseEvents) return;
    ofCoreEvents& e = ofEvents();
    e.mouseMoved.add(this, &ofxBaseGui::onMouseMoved, OF_EVENT_ORDER_BEFORE_APP);
    e.mousePressed.add(this, &ofxBaseGui::onMousePressed, OF_EVENT_ORDER_BEFORE_APP);
    e.mouseDragged.add(this, &ofxBaseGui::onMouseDragged, OF_EVENT_ORDER_BEFORE_APP);
    e.mouseReleased.add(this, &ofxBaseGui::onMouseReleased, OF_EVENT_ORDER_BEFORE_APP);
    e.mouseScrolled.add(this, &ofxBaseGui::onMouseScrolled, OF_EVENT_ORDER_BEFORE_APP);
    bRegisteredForMouseEvents = true;
}

void ofxBaseGui::unregisterMouseEvents() {
    if (!bRegisteredForMouseEvents) return;
    ofCoreEvents& e = ofEvents();
    e.mouseMoved.remove(this, &ofxBaseGui::onMouseMoved);
    e.mousePressed.remove(this, &ofxBaseGui::onMousePressed);
    e.mouseDragged.remove(this, &ofxBaseGui::onMouseDragged);
    e.mouseReleased.remove(this, &ofxBaseGui::onMouseReleased);
    e.mouseScrolled.remove(this, &ofxBaseGui::onMouseScrolled);
    bRegisteredForMouseEvents = false;
}

bool ofxBaseGui::onMouseMoved(ofMouseEventArgs& a) { return isGuiDrawing() && mouseMoved(a); }
bool ofxBaseGui::onMouseDragged(ofMouseEventArgs& a) { return isGuiDrawing() && mouseDragged(a); }
bool ofxBaseGui::onMouseScrolled(ofMouseEventArgs& a) { return isGuiDrawing() && mouseScrolled(a); }
bool ofxBaseGui::onMousePressed(ofMouseEventArgs& a) {
    // While hidden, a press or release is not taken, so it reaches the application, and any held
    // state is dropped instead of acted on later.
    if (isGuiDrawing()) return mousePressed(a);
    cancelPress();
    return false;
}
bool ofxBaseGui::onMouseReleased(ofMouseEventArgs& a) {
    if (isGuiDrawing()) return mouseReleased(a);
    cancelPress();
    return false;
}

void ofxBaseGui::fillRect(const ofColor& c, float x, float y, float w, float h) {
    ofSetColor(c);
    ofDrawRectangle(x, y, w, h);
}

void ofxBaseGui::drawLabel(const std::string& text, const ofColor& c, float x, float y) {
    ofTrueTypeFont* font = guiFont();
    if (!font) return;
    ofSetColor(c);
    font->drawString(text, x, y);
}

void ofxBaseGui::drawLabelRight(const std::string& text, const ofColor& c, float x, float y) {
    ofTrueTypeFont* font = guiFont();
    if (!font) return;
    ofSetColor(c);
    // Shifts the start left by the text's width, so the text ends at x.
    font->drawString(text, x - font->stringWidth(text), y);
}
