// A push button: its own bool parameter (never saved) and a trigger event that
// fires once when a press on its 16 x 16 box is released, wherever the pointer
// is then. The button listens to its own value and fires when it goes false.
#pragma once
#include "ofxToggle.h"

class ofxButton : public ofxToggle {
public:
    ofxButton();
    ~ofxButton() override;
    ofxButton* setup(const std::string& name, float width = defaultWidth, float height = defaultHeight);

    template <class Obj, class M> void addListener(Obj* obj, M method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        triggerEvent.add(obj, method, priority);
    }
    template <class Obj, class M> void removeListener(Obj* obj, M method) { triggerEvent.remove(obj, method); }

    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;

    ofEvent<void> triggerEvent;

protected:
    void render() override;
    void cancelPress() override;
    void valueChanged(bool& pressed);
};
