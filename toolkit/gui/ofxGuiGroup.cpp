// Placeholder: replaced by the panel implementation.
#include "ofxGuiGroup.h"
#include "ofxSlider.h"
#include "ofxToggle.h"
ofxGuiGroup::ofxGuiGroup() {}
ofxGuiGroup::~ofxGuiGroup() {}
ofxGuiGroup* ofxGuiGroup::setup(const std::string& name, const std::string& f, float x, float y) {
    parameters.setName(name); filename = f; b.set(x, y, defaultWidth, defaultHeight); return this; }
ofxGuiGroup* ofxGuiGroup::setup(const ofParameterGroup& p, const std::string& f, float x, float y) {
    parameters = p; filename = f; b.set(x, y, defaultWidth, defaultHeight); return this; }
void ofxGuiGroup::add(ofxBaseGui* c) { collection.push_back(c); parameters.add(c->getParameter()); }
void ofxGuiGroup::addOwned(std::unique_ptr<ofxBaseGui> c) { add(c.get()); owned.push_back(std::move(c)); }
void ofxGuiGroup::add(ofParameter<float>& p) { addOwned(std::make_unique<ofxFloatSlider>(p)); }
void ofxGuiGroup::add(ofParameter<int>& p) { addOwned(std::make_unique<ofxIntSlider>(p)); }
void ofxGuiGroup::add(ofParameter<bool>& p) { addOwned(std::make_unique<ofxToggle>(p)); }
void ofxGuiGroup::add(const ofParameterGroup& g) { auto sub = std::make_unique<ofxGuiGroup>(); sub->setup(g); addOwned(std::move(sub)); }
void ofxGuiGroup::setPosition(float x, float y) { b.setPosition(x, y); }
ofxBaseGui* ofxGuiGroup::getControl(const std::string&) { return nullptr; }
bool ofxGuiGroup::mouseMoved(ofMouseEventArgs&) { return false; }
bool ofxGuiGroup::mousePressed(ofMouseEventArgs&) { return false; }
bool ofxGuiGroup::mouseDragged(ofMouseEventArgs&) { return false; }
bool ofxGuiGroup::mouseReleased(ofMouseEventArgs&) { return false; }
void ofxGuiGroup::render() {}
float ofxGuiGroup::headerHeight() const { return defaultHeight; }
