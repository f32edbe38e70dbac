// Placeholder: replaced by the GL implementation.
#include "ofGraphics.h"
static ofColor bg(0, 0, 0), cur(255, 255, 255);
static bool glOk = false;
void ofBackground(int r, int g, int b, int a) { bg = ofColor(r, g, b, a); }
ofColor ofGetBackgroundColor() { return bg; }
void ofSetColor(int r, int g, int b, int a) { cur = ofColor(r, g, b, a); }
void ofSetColor(const ofColor& c) { cur = c; }
ofColor ofGetCurrentColor() { return cur; }
void ofRect(float, float, float, float) {}
void ofDrawRectangle(float, float, float, float) {}
void ofDrawLine(float, float, float, float) {}
bool ofIsGLAvailable() { return glOk; }
void ofSetGLAvailable(bool a) { glOk = a; }
void ofBeginFrame(int, int) {}
