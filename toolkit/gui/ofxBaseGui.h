// Base of every panel control: a rectangle that draws itself and handles the
// pointer. Top-level panels listen to the core pointer events at priority 0,
// before the application, and consume the events that fall on them -- but
// only while they were drawn in this frame or the previous one. Controls
// inside a group never listen themselves: the group forwards to them.
#pragma once
#include <cstdint>
#include <string>

#include "ofColor.h"
#include "ofEvents.h"
#include "ofParameter.h"
#include "ofRectangle.h"

class ofxBaseGui {
public:
    ofxBaseGui();
    virtual ~ofxBaseGui();
    ofxBaseGui(const ofxBaseGui&) = delete;
    ofxBaseGui& operator=(const ofxBaseGui&) = delete;

    static int defaultWidth;   // 200
    static int defaultHeight;  // 18

    virtual void setPosition(float x, float y);
    ofPoint getPosition() const { return {b.x, b.y}; }
    ofRectangle getShape() const { return b; }
    float getWidth() const { return b.width; }
    float getHeight() const { return b.height; }
    virtual void setSize(float w, float h);

    std::string getName();
    void setName(const std::string& name);

    // Draws the control, records the frame it was drawn in and leaves the
    // current colour as it found it.
    void draw();

    virtual ofAbstractParameter& getParameter() = 0;

    // Settings files: the control's parameters as XML (see ofXml).
    void saveToFile(const std::string& filename);
    void loadFromFile(const std::string& filename);

    // Pointer handling; true means the control took the event. Called
    // directly, these do not look at whether the control is being drawn; the
    // core-event listeners of a registered control do.
    virtual bool mouseMoved(ofMouseEventArgs& args) = 0;
    virtual bool mousePressed(ofMouseEventArgs& args) = 0;
    virtual bool mouseDragged(ofMouseEventArgs& args) = 0;
    virtual bool mouseReleased(ofMouseEventArgs& args) = 0;
    virtual bool mouseScrolled(ofMouseEventArgs& args) { (void)args; return false; }

    // Listens to the core pointer events (before the application).
    void registerMouseEvents();
    void unregisterMouseEvents();

protected:
    virtual void render() = 0;
    // Forgets a press in progress (a drag, a held button) without acting on
    // it: the control stopped being drawn while the button was down.
    virtual void cancelPress() {}
    // Lets a group cancel the presses of its controls.
    static void cancelPressOf(ofxBaseGui* control) { control->cancelPress(); }
    // True while the control was drawn in this or the previous frame.
    bool isGuiDrawing() const;

    // Drawing helpers shared by the controls. Text uses one small monospaced
    // font, loaded at the first draw that has a GL context; without one (or
    // without the font file) labels are simply not drawn.
    static void fillRect(const ofColor& c, float x, float y, float w, float h);
    static void drawLabel(const std::string& text, const ofColor& c, float x, float y);
    // Right end of the text at x.
    static void drawLabelRight(const std::string& text, const ofColor& c, float x, float y);
    // Baseline of a label in a row whose top is at y.
    static float baseline(float y) { return y + 13; }

    struct Style {
        static const ofColor panel, header, title, text, dimText, track, fill, box, check, icon;
    };

    ofRectangle b;
    uint64_t currentFrame = 0;
    bool drawnOnce = false;
    bool bRegisteredForMouseEvents = false;

private:
    // The core-event listeners: gate by drawing, then hand to the control.
    bool onMouseMoved(ofMouseEventArgs& args);
    bool onMousePressed(ofMouseEventArgs& args);
    bool onMouseDragged(ofMouseEventArgs& args);
    bool onMouseReleased(ofMouseEventArgs& args);
    bool onMouseScrolled(ofMouseEventArgs& args);
};
