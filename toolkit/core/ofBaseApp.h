// The application base class. The runner registers the event forms below
// with the core events; each forwards to the plain virtual operation, which
// an application overrides.
#pragma once
#include "ofEvents.h"

class ofSoundBuffer;

class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;
    virtual void audioIn(ofSoundBuffer&) {}
    virtual void audioIn(float*, int, int, int, unsigned long long) {}
    virtual void audioIn(float*, int, int) {}
    virtual void audioReceived(float*, int, int) {}
};

class ofBaseSoundOutput {
public:
    virtual ~ofBaseSoundOutput() = default;
    virtual void audioOut(ofSoundBuffer&) {}
    virtual void audioOut(float*, int, int, int, unsigned long long) {}
    virtual void audioOut(float*, int, int) {}
    virtual void audioRequested(float*, int, int) {}
};

// Every application also carries both sound interfaces' empty callbacks. ofBindAppEvents registers
// none of them.
class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    ofBaseApp() : mouseX(0), mouseY(0) {}
    // ofRunApp deletes the app through an ofBaseApp pointer, so this virtual destructor is what
    // runs a subclass's destructor.
    ~ofBaseApp() override = default;

    // Applications override these plain operations. Overriding an event form instead skips its
    // forwarding, and for the pointer forms it also skips the update of mouseX and mouseY.
    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}
    virtual void windowResized(int, int) {}
    virtual void keyPressed(int) {}
    virtual void keyReleased(int) {}
    virtual void mouseMoved(int, int) {}
    virtual void mouseDragged(int, int, int) {}
    virtual void mousePressed(int, int, int) {}
    virtual void mouseReleased(int, int, int) {}
    virtual void mouseScrolled(int, int, float, float) {}
    virtual void mouseEntered(int, int) {}
    virtual void mouseExited(int, int) {}
    virtual void dragEvent(ofDragInfo) {}
    virtual void gotMessage(ofMessage) {}

    // Event forms.
    virtual void setup(ofEventArgs&) { setup(); }
    virtual void update(ofEventArgs&) { update(); }
    virtual void draw(ofEventArgs&) { draw(); }
    virtual void exit(ofEventArgs&) { exit(); }
    virtual void windowResized(ofResizeEventArgs& r) { windowResized(r.width, r.height); }
    virtual void keyPressed(ofKeyEventArgs& k) { keyPressed(k.key); }
    virtual void keyReleased(ofKeyEventArgs& k) { keyReleased(k.key); }
    // storeMouse runs first, so mouseX and mouseY already hold the new position inside the plain
    // call. For example, m.x = 12.7 gives 12, and m.x = -0.5 gives 0.
    virtual void mouseMoved(ofMouseEventArgs& m) { storeMouse(m); mouseMoved(mouseX, mouseY); }
    virtual void mouseDragged(ofMouseEventArgs& m) { storeMouse(m); mouseDragged(mouseX, mouseY, m.button); }
    virtual void mousePressed(ofMouseEventArgs& m) { storeMouse(m); mousePressed(mouseX, mouseY, m.button); }
    virtual void mouseReleased(ofMouseEventArgs& m) { storeMouse(m); mouseReleased(mouseX, mouseY, m.button); }
    // Scrolling, entering and leaving pass the truncated position along but leave mouseX and
    // mouseY unchanged.
    virtual void mouseScrolled(ofMouseEventArgs& m) { mouseScrolled(int(m.x), int(m.y), m.scrollX, m.scrollY); }
    virtual void mouseEntered(ofMouseEventArgs& m) { mouseEntered(int(m.x), int(m.y)); }
    virtual void mouseExited(ofMouseEventArgs& m) { mouseExited(int(m.x), int(m.y)); }
    virtual void dragged(ofDragInfo& d) { dragEvent(d); }
    virtual void messageReceived(ofMessage& m) { gotMessage(m); }

    // ofBindAppEvents binds none of these touch operations.
    virtual void touchDown(int, int, int) {}
    virtual void touchMoved(int, int, int) {}
    virtual void touchUp(int, int, int) {}
    virtual void touchDoubleTap(int, int, int) {}
    virtual void touchCancelled(int, int, int) {}

    // The last pointer position, truncated toward zero.
    int mouseX, mouseY;

private:
    void storeMouse(const ofMouseEventArgs& m) { mouseX = int(m.x); mouseY = int(m.y); }
};

// Registers the application's event forms with the core events at priority
// 100 (after the panels), and removes them again.
void ofBindAppEvents(ofBaseApp* app);
// Removal matches the pointer given at binding, so pass the same app pointer.
void ofUnbindAppEvents(ofBaseApp* app);
