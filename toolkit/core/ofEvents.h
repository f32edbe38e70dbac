// The core events hub: what the window feeds (or a test feeds directly) and
// what the application and the panels listen to. Panels listen at priority 0
// and consume what falls on them; the application listens at 100; the main
// loop's own key listener (Escape) at 200.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ofEvent.h"

struct ofEventArgs {};

struct ofKeyEventArgs {
    enum Type { Pressed, Released };
    Type type = Pressed;
    int key = 0;        // the toolkit key code (see ofConstants.h)
    int keycode = 0;    // the window system's key
    int scancode = 0;
    uint32_t codepoint = 0;
};

struct ofMouseEventArgs {
    enum Type { Pressed, Moved, Released, Dragged, Scrolled, Entered, Exited };
    Type type = Moved;
    float x = 0, y = 0;
    int button = 0;     // 0 left, 1 middle, 2 right
    float scrollX = 0, scrollY = 0;
};

struct ofResizeEventArgs {
    int width = 0, height = 0;
};

struct ofDragInfo {
    std::vector<std::string> files;
    float x = 0, y = 0;
};

struct ofMessage {
    std::string message;
};

class ofCoreEvents {
public:
    ofEvent<ofEventArgs> setup, update, draw, exit;
    ofEvent<ofKeyEventArgs> keyPressed, keyReleased;
    ofEvent<ofMouseEventArgs> mouseMoved, mouseDragged, mousePressed, mouseReleased, mouseScrolled, mouseEntered,
        mouseExited;
    ofEvent<ofResizeEventArgs> windowResized;
    ofEvent<ofDragInfo> fileDragEvent;
    ofEvent<ofMessage> messageEvent;

    void notifySetup();
    void notifyUpdate();
    // Draws one frame's listeners and then counts the frame.
    void notifyDraw();
    void notifyExit();

    void notifyKeyPressed(int key, int keycode = 0, int scancode = 0, uint32_t codepoint = 0);
    void notifyKeyReleased(int key, int keycode = 0, int scancode = 0, uint32_t codepoint = 0);
    void notifyMouseMoved(float x, float y);
    void notifyMouseDragged(float x, float y, int button);
    void notifyMousePressed(float x, float y, int button);
    void notifyMouseReleased(float x, float y, int button);
    void notifyMouseScrolled(float x, float y, float scrollX, float scrollY);
    void notifyMouseEntered(float x, float y);
    void notifyMouseExited(float x, float y);
    void notifyWindowResized(int width, int height);
    void notifyDragEvent(const ofDragInfo& info);

    uint64_t getFrameNum() const { return frameNum_; }

private:
    uint64_t frameNum_ = 0;
};

ofCoreEvents& ofEvents();
uint64_t ofGetFrameNum();
