#include "ofxPanel.h"

#include "ofGraphics.h"

ofxPanel::ofxPanel() = default;
ofxPanel::~ofxPanel() = default;

ofxPanel* ofxPanel::setup(const std::string& n, const std::string& f, float x, float y) {
    ofxGuiGroup::setup(n, f, x, y);
    registerMouseEvents();
    return this;
}

ofRectangle ofxPanel::getLoadBox() const { return {b.x + 165, b.y + 1, 16, 16}; }
ofRectangle ofxPanel::getSaveBox() const { return {b.x + 183, b.y + 1, 16, 16}; }

bool ofxPanel::setValue(float mx, float my, bool bCheckBounds) {
    if (!bCheckBounds) {
        if (!grabbed) return false;
        setPosition(mx - grabPoint.x, my - grabPoint.y);
        return true;
    }
    grabbed = false;
    if (!ofRectangle(b.x, b.y, b.width, headerHeight()).inside(mx, my)) return false;
    if (getLoadBox().inside(mx, my)) {
        loadFromFile(filename);
        return true;
    }
    if (getSaveBox().inside(mx, my)) {
        saveToFile(filename);
        return true;
    }
    grabbed = true;
    grabPoint.set(mx - b.x, my - b.y);
    return false;
}

// A press anywhere on the panel is the panel's, also where no control
// reacts to it (a label, a group's title row, the header): the panel is drawn
// over whatever lies below it, so the press must not reach it.
bool ofxPanel::mousePressed(ofMouseEventArgs& a) {
    pressedOnPanel = b.inside(a.x, a.y);
    if (setValue(a.x, a.y, true)) return true;
    const bool taken = !grabbed && ofxGuiGroup::mousePressed(a);  // the header holds no control
    return taken || pressedOnPanel;
}

// The drags and the release of a press on the panel stay the panel's,
// wherever the pointer goes.
bool ofxPanel::mouseDragged(ofMouseEventArgs& a) {
    if (setValue(a.x, a.y, false)) return true;
    const bool taken = ofxGuiGroup::mouseDragged(a);
    return taken || pressedOnPanel;
}

bool ofxPanel::mouseReleased(ofMouseEventArgs& a) {
    const bool wasOnPanel = pressedOnPanel;
    grabbed = false;
    pressedOnPanel = false;
    const bool taken = ofxGuiGroup::mouseReleased(a);
    return wasOnPanel || taken;
}

void ofxPanel::cancelPress() {
    grabbed = false;
    pressedOnPanel = false;
    ofxGuiGroup::cancelPress();
}

namespace {
void rect(float x, float y, float w, float h) { ofDrawRectangle(x, y, w, h); }
}  // namespace

void ofxPanel::render() {
    const float h = headerHeight();
    fillRect(Style::panel, b.x, b.y, b.width, b.height);
    fillRect(Style::header, b.x, b.y, b.width, h);
    drawLabel(parameters.getName(), Style::title, b.x + 4, baseline(b.y));

    // Load: an arrow down into a tray.
    const ofRectangle l = getLoadBox();
    ofSetColor(Style::icon);
    rect(l.x + 2, l.y + 13, 12, 1);
    rect(l.x + 2, l.y + 10, 1, 3);
    rect(l.x + 13, l.y + 10, 1, 3);
    rect(l.x + 7, l.y + 2, 2, 6);
    for (int row = 0; row < 4; ++row) rect(l.x + 4 + row, l.y + 8 + row, 8 - 2 * row, 1);

    // Save: a floppy disk.
    const ofRectangle s = getSaveBox();
    fillRect(Style::icon, s.x + 2, s.y + 2, 12, 12);
    fillRect(Style::header, s.x + 13, s.y + 2, 1, 1);  // the clipped corner
    fillRect(Style::header, s.x + 5, s.y + 2, 6, 4);   // the shutter
    fillRect(Style::icon, s.x + 9, s.y + 3, 1, 2);
    fillRect(Style::header, s.x + 4, s.y + 8, 8, 5);   // the label
    fillRect(Style::track, s.x + 5, s.y + 10, 6, 1);

    for (ofxBaseGui* c : collection) c->draw();
}
