/*
 * Binds a check box to a bool parameter and sizes it. A press inside the box flips the value
 * through the notifying setter and is taken; drags and releases never are. Drawing reads the value
 * each frame.
 */
#include "ofxToggle.h"

ofxToggle::ofxToggle(ofParameter<bool> v, float w, float h) { setup(v, w, h); }

ofxToggle* ofxToggle::setup(ofParameter<bool> v, float w, float h) {
    value = v;  // shares the storage: the box and its owner see one value
    b.setSize(w, h);
    return this;
}

ofxToggle* ofxToggle::setup(const std::string& name, bool v, float w, float h) {
    value.setName(name);
    // Sets the initial value without notifying any listener.
    value.setWithoutEventNotifications(v);
    b.setSize(w, h);
    return this;
}

bool ofxToggle::mouseMoved(ofMouseEventArgs& a) { return b.inside(a.x, a.y); }

bool ofxToggle::mousePressed(ofMouseEventArgs& a) {
    if (!getCheckBox().inside(a.x, a.y)) return false;
    value = !value.get();
    return true;
}

// Only the press acts on a check box.
bool ofxToggle::mouseDragged(ofMouseEventArgs&) { return false; }
bool ofxToggle::mouseReleased(ofMouseEventArgs&) { return false; }

void ofxToggle::render() {
    const ofRectangle box = getCheckBox();
    fillRect(Style::track, box.x, box.y, box.width, box.height);
    // The mark is inset 3 pixels on each side, so a 16-pixel box gets a 10 x 10 mark.
    if (value.get()) fillRect(Style::check, box.x + 3, box.y + 3, box.width - 6, box.height - 6);
    // The label starts 4 pixels to the right of the square box, whose size is the control's
    // height.
    drawLabel(value.getName(), Style::text, b.x + b.height + 4, baseline(b.y));
}
