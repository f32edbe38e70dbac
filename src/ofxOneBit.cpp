// Placeholder: replaced by the engine.
#include "ofxOneBit.h"
ofxOneBit::ofxOneBit() {}
ofxOneBit::~ofxOneBit() {}
void ofxOneBit::dither_ordered(ofImage&, ofImage&, int) {}
void ofxOneBit::dither_floyd_steinberg(ofImage&, ofImage&) {}
void ofxOneBit::dither_atkinson(ofImage&, ofImage&) {}
void ofxOneBit::prepImagesForGreyscale(ofImage&, ofImage&) {}
