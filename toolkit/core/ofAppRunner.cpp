// Placeholder: replaced by the GLFW implementation.
#include "ofAppRunner.h"
static ofAppNoWindow noWindow;
void ofSetupOpenGL(int, int, ofWindowMode) {}
int ofRunApp(ofBaseApp* app) { delete app; return 0; }
ofAppBaseWindow* ofGetWindowPtr() { return &noWindow; }
void ofSetWindowShape(int w, int h) { ofGetWindowPtr()->setWindowShape(w, h); }
int ofGetWidth() { return ofGetWindowPtr()->getWidth(); }
int ofGetHeight() { return ofGetWindowPtr()->getHeight(); }
