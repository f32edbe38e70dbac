// Placeholder: replaced by the settings-file implementation.
#include "ofxBaseGui.h"
void ofxBaseGui::saveToFile(const std::string&) {}
void ofxBaseGui::loadFromFile(const std::string&) {}
