// Start-up and the main loop.
#pragma once
#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofConstants.h"

// Initialises the toolkit and opens a hidden window with an OpenGL 2.1 context.
void ofSetupOpenGL(int w, int h, ofWindowMode screenMode);
// Takes ownership of app, runs setup and the frame loop until the loop ends
// (Escape, the close button or a signal), destroys app, shuts the toolkit's
// libraries down and returns the loop's status.
int ofRunApp(ofBaseApp* app);

// The current window: the real one after ofSetupOpenGL, else a headless one.
ofAppBaseWindow* ofGetWindowPtr();
void ofSetWindowShape(int w, int h);
int ofGetWidth();
int ofGetHeight();
