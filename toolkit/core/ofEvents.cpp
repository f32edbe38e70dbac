/*
 * Wraps each call's values in an argument struct and notifies the matching event of the one
 * process-wide ofCoreEvents that ofEvents() returns. The key and mouse helpers set the type field,
 * so a listener bound to several events can tell them apart by their arguments. Only notifyDraw
 * advances the frame counter that ofGetFrameNum reads.
 */
#include "ofEvents.h"

ofCoreEvents& ofEvents() {
    // A function-local static is built on the first call and is then the same object for every
    // caller, so windows, tests and listeners all share one hub.
    static ofCoreEvents events;
    return events;
}

uint64_t ofGetFrameNum() { return ofEvents().getFrameNum(); }

void ofCoreEvents::notifySetup() { ofEventArgs a; setup.notify(a); }
void ofCoreEvents::notifyUpdate() { ofEventArgs a; update.notify(a); }
void ofCoreEvents::notifyDraw() {
    ofEventArgs a;
    draw.notify(a);
    // The frame is counted after the listeners run: during the first draw ofGetFrameNum() returns
    // 0, and it returns 1 once that draw has finished.
    ++frameNum_;
}
void ofCoreEvents::notifyExit() { ofEventArgs a; exit.notify(a); }

static ofKeyEventArgs keyArgs(ofKeyEventArgs::Type type, int key, int keycode, int scancode, uint32_t codepoint) {
    ofKeyEventArgs a;
    a.type = type;
    a.key = key;
    a.keycode = keycode;
    a.scancode = scancode;
    a.codepoint = codepoint;
    return a;
}

void ofCoreEvents::notifyKeyPressed(int key, int keycode, int scancode, uint32_t codepoint) {
    auto a = keyArgs(ofKeyEventArgs::Pressed, key, keycode, scancode, codepoint);
    keyPressed.notify(a);
}
void ofCoreEvents::notifyKeyReleased(int key, int keycode, int scancode, uint32_t codepoint) {
    auto a = keyArgs(ofKeyEventArgs::Released, key, keycode, scancode, codepoint);
    keyReleased.notify(a);
}

static ofMouseEventArgs mouseArgs(ofMouseEventArgs::Type type, float x, float y, int button) {
    ofMouseEventArgs a;
    a.type = type;
    a.x = x;
    a.y = y;
    a.button = button;
    return a;
}

// Moved, scrolled, entered and exited events always carry button 0, the value the header gives for
// the left button.
void ofCoreEvents::notifyMouseMoved(float x, float y) { auto a = mouseArgs(ofMouseEventArgs::Moved, x, y, 0); mouseMoved.notify(a); }
void ofCoreEvents::notifyMouseDragged(float x, float y, int b) { auto a = mouseArgs(ofMouseEventArgs::Dragged, x, y, b); mouseDragged.notify(a); }
void ofCoreEvents::notifyMousePressed(float x, float y, int b) { auto a = mouseArgs(ofMouseEventArgs::Pressed, x, y, b); mousePressed.notify(a); }
void ofCoreEvents::notifyMouseReleased(float x, float y, int b) { auto a = mouseArgs(ofMouseEventArgs::Released, x, y, b); mouseReleased.notify(a); }
void ofCoreEvents::notifyMouseScrolled(float x, float y, float sx, float sy) {
    auto a = mouseArgs(ofMouseEventArgs::Scrolled, x, y, 0);
    a.scrollX = sx;
    a.scrollY = sy;
    mouseScrolled.notify(a);
}
void ofCoreEvents::notifyMouseEntered(float x, float y) { auto a = mouseArgs(ofMouseEventArgs::Entered, x, y, 0); mouseEntered.notify(a); }
void ofCoreEvents::notifyMouseExited(float x, float y) { auto a = mouseArgs(ofMouseEventArgs::Exited, x, y, 0); mouseExited.notify(a); }
void ofCoreEvents::notifyWindowResized(int w, int h) {
    ofResizeEventArgs a;
    a.width = w;
    a.height = h;
    windowResized.notify(a);
}
void ofCoreEvents::notifyDragEvent(const ofDragInfo& info) {
    // Listeners get this copy, so nothing they change reaches the caller's info.
    ofDragInfo a = info;
    fileDragEvent.notify(a);
}
