// A horizontal slider bound to a number parameter. A press on it, each drag
// step of that press (wherever the pointer goes) and its release set the
// parameter through the notifying setter, every time, with the pointer's
// position mapped into the range (ints truncated toward zero). It shows the
// label on the left and the parameter's current value on the right.
#pragma once
#include "ofxBaseGui.h"

template <class T> class ofxSlider : public ofxBaseGui {
public:
    ofxSlider() = default;
    explicit ofxSlider(ofParameter<T> value, float width = defaultWidth, float height = defaultHeight);
    ofxSlider* setup(ofParameter<T> value, float width = defaultWidth, float height = defaultHeight);

    ofAbstractParameter& getParameter() override { return value; }
    ofParameter<T>& getTypedParameter() { return value; }

    bool mouseMoved(ofMouseEventArgs& args) override;
    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;

protected:
    void render() override;
    void cancelPress() override { dragging = false; }
    // Sets the value from the pointer's x; with bCheckBounds only when the
    // pointer is on the slider. Returns whether it set the value.
    bool setValue(float mx, float my, bool bCheckBounds);
    ofParameter<T> value;
    bool dragging = false;
};

using ofxFloatSlider = ofxSlider<float>;
using ofxIntSlider = ofxSlider<int>;

extern template class ofxSlider<float>;
extern template class ofxSlider<int>;
