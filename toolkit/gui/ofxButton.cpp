#include "ofxButton.h"

#include "ofGraphics.h"

ofxButton::ofxButton() = default;
ofxButton::~ofxButton() { value.removeListener(this, &ofxButton::valueChanged); }

ofxButton* ofxButton::setup(const std::string& name, float w, float h) {
    // The value is reset silently before the button listens to it, so setting
    // up never fires the trigger.
    ofxToggle::setup(name, false, w, h);
    value.setSerializable(false);
    pressedInside = false;
    value.addListener(this, &ofxButton::valueChanged, OF_EVENT_ORDER_AFTER_APP);
    return this;
}

bool ofxButton::mousePressed(ofMouseEventArgs& a) {
    pressedInside = getCheckBox().inside(a.x, a.y);
    if (!pressedInside) return false;
    value = true;
    return true;
}

bool ofxButton::mouseReleased(ofMouseEventArgs&) {
    if (!pressedInside) return false;
    pressedInside = false;
    value = false;  // fires the trigger through valueChanged
    return true;
}

void ofxButton::cancelPress() {
    pressedInside = false;
    value.setWithoutEventNotifications(false);
}

void ofxButton::valueChanged(bool& pressed) {
    if (!pressed) triggerEvent.notify();
}

void ofxButton::render() {
    const ofRectangle box = getCheckBox();
    // A key with a "run" arrow, lit while held.
    fillRect(value.get() ? Style::check : Style::box, box.x, box.y, box.width, box.height);
    ofSetColor(Style::header);
    const float cx = box.x + box.width * 0.5f - 2, cy = box.y + box.height * 0.5f - 4;
    for (int row = 0; row < 8; ++row) ofDrawRectangle(cx, cy + row, float(row < 4 ? row + 1 : 8 - row), 1);
    drawLabel(value.getName(), Style::text, b.x + b.height + 4, baseline(b.y));
}
