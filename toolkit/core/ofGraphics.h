// Immediate drawing in window coordinates (origin top-left, y down) with
// OpenGL 2.1 fixed function. Without a GL context every call only updates
// the drawing state.
#pragma once
#include "ofColor.h"

// The colour the window is cleared to at the start of every frame.
void ofBackground(int r, int g, int b, int a = 255);
ofColor ofGetBackgroundColor();
// The current colour: filled shapes take it, images and text are multiplied by it.
void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(const ofColor& c);
ofColor ofGetCurrentColor();
// Fills the rectangle with the current colour.
void ofRect(float x, float y, float w, float h);
void ofDrawRectangle(float x, float y, float w, float h);

// True while a GL context is current and its entry points are loaded.
bool ofIsGLAvailable();
// Called by the window when its context is ready (and with false when it goes).
void ofSetGLAvailable(bool available);
// Sets up the frame: viewport, projection for window coordinates, clear.
void ofBeginFrame(int width, int height);
