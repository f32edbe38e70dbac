// Immediate-mode drawing, fixed function. The colours are plain state, kept
// also without a GL context; every GL call is guarded by ofIsGLAvailable().
#include "ofGraphics.h"

#include <GL/glew.h>

namespace {
ofColor background(200, 200, 200);
ofColor current(255, 255, 255);
bool glAvailable = false;

void applyColor() { glColor4ub(current.r, current.g, current.b, current.a); }
}  // namespace

void ofBackground(int r, int g, int b, int a) { background = ofColor(r, g, b, a); }
ofColor ofGetBackgroundColor() { return background; }

void ofSetColor(int r, int g, int b, int a) { ofSetColor(ofColor(r, g, b, a)); }
void ofSetColor(const ofColor& c) {
    current = c;
    // The colour is stored either way, and ofDrawRectangle applies it again, so a colour set
    // before the context exists still takes effect.
    if (glAvailable) applyColor();
}
ofColor ofGetCurrentColor() { return current; }

void ofRect(float x, float y, float w, float h) { ofDrawRectangle(x, y, w, h); }

void ofDrawRectangle(float x, float y, float w, float h) {
    if (!glAvailable) return;
    // A 2D texture still enabled from earlier drawing would otherwise be sampled across the plain
    // quad.
    glDisable(GL_TEXTURE_2D);
    applyColor();
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}

bool ofIsGLAvailable() { return glAvailable; }
void ofSetGLAvailable(bool available) { glAvailable = available; }

void ofBeginFrame(int width, int height) {
    // Without a context nothing is set up; the background is read only here, so a change made
    // meanwhile shows from the next frame that has a context.
    if (!glAvailable) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);  // window coordinates: origin top-left, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Standard alpha blending: a colour with alpha 128 covers about half of what lies beneath it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Converts 0..255 to GL's 0..1 range: the default grey of 200 becomes about 0.784.
    glClearColor(background.r / 255.f, background.g / 255.f, background.b / 255.f, background.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
}
