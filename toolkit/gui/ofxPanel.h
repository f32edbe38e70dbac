// A top-level group: a header with the title, a load icon and a save icon
// (16 x 16 boxes at x + 165 and x + 183, 1 pixel below the top), dragged by
// the rest of its header. setup() makes it listen to the core pointer events.
// Every press on the panel, and the drags and release that follow it, are
// taken by the panel.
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
    void cancelPress() override;
    // The header's hit test. With bCheckBounds (a press): the load or save
    // icon loads or saves the settings file and returns true; elsewhere in the
    // header the panel is grabbed (returns false: the press itself is not
    // taken by the header). Without (a drag): moves a grabbed panel and
    // returns true.
    bool setValue(float mx, float my, bool bCheckBounds);

    bool grabbed = false;
    bool pressedOnPanel = false;  // the press under way began on the panel
    ofPoint grabPoint;  // where the header was grabbed, relative to the panel
};
