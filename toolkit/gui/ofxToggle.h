// A check box bound to a bool parameter: a press on its 16 x 16 box (1 pixel
// inside the control) sets the inverse through the notifying setter. The
// mark is drawn from the parameter's value of the moment, so a value written
// silently shows in the next frame.
#pragma once
#include "ofxBaseGui.h"

class ofxToggle : public ofxBaseGui {
public:
    ofxToggle() = default;
    explicit ofxToggle(ofParameter<bool> value, float width = defaultWidth, float height = defaultHeight);
    ofxToggle* setup(ofParameter<bool> value, float width = defaultWidth, float height = defaultHeight);
    ofxToggle* setup(const std::string& name, bool value, float width = defaultWidth, float height = defaultHeight);

    ofAbstractParameter& getParameter() override { return value; }
    ofParameter<bool>& getBoolParameter() { return value; }

    bool mouseMoved(ofMouseEventArgs& args) override;
    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;

    ofRectangle getCheckBox() const { return {b.x + 1, b.y + 1, b.height - 2, b.height - 2}; }

protected:
    void render() override;
    ofParameter<bool> value;
    bool pressedInside = false;
};
