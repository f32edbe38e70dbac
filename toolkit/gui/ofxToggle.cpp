// Placeholder: replaced by the panel implementation.
#include "ofxToggle.h"
ofxToggle::ofxToggle(ofParameter<bool> v, float w, float h) { setup(v, w, h); }
ofxToggle* ofxToggle::setup(ofParameter<bool> v, float w, float h) { value = v; b.setSize(w, h); return this; }
ofxToggle* ofxToggle::setup(const std::string& n, bool v, float w, float h) { value.setName(n); value.setWithoutEventNotifications(v); b.setSize(w, h); return this; }
bool ofxToggle::mouseMoved(ofMouseEventArgs&) { return false; }
bool ofxToggle::mousePressed(ofMouseEventArgs&) { return false; }
bool ofxToggle::mouseDragged(ofMouseEventArgs&) { return false; }
bool ofxToggle::mouseReleased(ofMouseEventArgs&) { return false; }
void ofxToggle::render() {}
