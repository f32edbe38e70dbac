// Base of every panel control: a rectangle that draws itself and handles the
// pointer. Top-level panels listen to the core pointer events at priority 0,
// before the application, and consume the events that fall on them -- but
// only while they were drawn in this frame or the previous one.
#pragma once
#include <cstdint>
#include <string>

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

    // Draws the control and records the frame it was drawn in.
    void draw();

    virtual ofAbstractParameter& getParameter() = 0;

    // Settings files: the control's parameters as XML (see ofXml).
    void saveToFile(const std::string& filename);
    void loadFromFile(const std::string& filename);

    // Pointer handling; true means the control took the event.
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
    // True while the control was drawn in this or the previous frame.
    bool isGuiDrawing() const;

    ofRectangle b;
    uint64_t currentFrame = 0;
    bool drawnOnce = false;
    bool bRegisteredForMouseEvents = false;
};
