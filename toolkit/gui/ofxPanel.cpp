// Placeholder: replaced by the panel implementation.
#include "ofxPanel.h"
ofxPanel::ofxPanel() {}
ofxPanel::~ofxPanel() {}
ofxPanel* ofxPanel::setup(const std::string& n, const std::string& f, float x, float y) { ofxGuiGroup::setup(n, f, x, y); return this; }
bool ofxPanel::mousePressed(ofMouseEventArgs& a) { return ofxGuiGroup::mousePressed(a); }
bool ofxPanel::mouseDragged(ofMouseEventArgs& a) { return ofxGuiGroup::mouseDragged(a); }
bool ofxPanel::mouseReleased(ofMouseEventArgs& a) { return ofxGuiGroup::mouseReleased(a); }
ofRectangle ofxPanel::getLoadBox() const { return {b.x + 165, b.y + 1, 16, 16}; }
ofRectangle ofxPanel::getSaveBox() const { return {b.x + 183, b.y + 1, 16, 16}; }
void ofxPanel::render() {}
bool ofxPanel::setValue(float, float, bool) { return false; }
