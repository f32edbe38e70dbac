// Placeholder: replaced by the panel implementation.
#include "ofxButton.h"
ofxButton::ofxButton() {}
ofxButton::~ofxButton() {}
ofxButton* ofxButton::setup(const std::string& n, float w, float h) { ofxToggle::setup(n, false, w, h); value.setSerializable(false); return this; }
bool ofxButton::mousePressed(ofMouseEventArgs&) { return false; }
bool ofxButton::mouseReleased(ofMouseEventArgs&) { return false; }
void ofxButton::render() {}
