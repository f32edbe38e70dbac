// A control's settings file: its parameter group as XML in the data folder.
// Each call reads the file afresh, so nothing from an earlier save or load
// leaks into this one.
#include "ofFileUtils.h"
#include "ofXml.h"
#include "ofxBaseGui.h"

// Rewrites the file with the control's current values; elements that belong
// to no parameter stay where they are. A missing or unreadable file is
// replaced by one that holds the control's elements only. The path is
// resolved once, so the file read is the file replaced.
void ofxBaseGui::saveToFile(const std::string& filename) {
    const ofFilePlace place(ofToDataPath(filename));
    ofXml xml;
    xml.load(place, filename);
    xml.serialize(getParameter());
    xml.save(place, filename);
}

// Sets, through the notifying setters and in the control's order, every
// parameter the file holds; a missing or unparsable file changes nothing.
void ofxBaseGui::loadFromFile(const std::string& filename) {
    ofXml xml;
    if (!xml.load(filename)) return;
    xml.deserialize(getParameter());
}
