// Placeholder: replaced by the panel implementation.
#include "ofxBaseGui.h"
int ofxBaseGui::defaultWidth = 200;
int ofxBaseGui::defaultHeight = 18;
ofxBaseGui::ofxBaseGui() {}
ofxBaseGui::~ofxBaseGui() { unregisterMouseEvents(); }
void ofxBaseGui::setPosition(float x, float y) { b.setPosition(x, y); }
void ofxBaseGui::setSize(float w, float h) { b.setSize(w, h); }
std::string ofxBaseGui::getName() { return getParameter().getName(); }
void ofxBaseGui::setName(const std::string& n) { getParameter().setName(n); }
void ofxBaseGui::draw() { currentFrame = ofGetFrameNum(); drawnOnce = true; render(); }
void ofxBaseGui::registerMouseEvents() {}
void ofxBaseGui::unregisterMouseEvents() {}
bool ofxBaseGui::isGuiDrawing() const { return drawnOnce && ofGetFrameNum() <= currentFrame + 1; }
