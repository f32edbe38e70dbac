// A top-level group: a header with the title, a load icon and a save icon
// (16 x 16 boxes at x + 165 and x + 183, 1 pixel below the top), dragged by
// the rest of its header.
#pragma once
#include "ofxGuiGroup.h"

class ofxPanel : public ofxGuiGroup {
public:
    ofxPanel();
    ~ofxPanel() override;

    ofxPanel* setup(const std::string& collectionName = "", const std::string& filename = "settings.xml",
                    float x = 10, float y = 10);

    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;

    ofRectangle getLoadBox() const;
    ofRectangle getSaveBox() const;

protected:
    void render() override;
    // The header's hit test: icons load or save; elsewhere starts a drag.
    bool setValue(float mx, float my, bool bCheckBounds);
};
