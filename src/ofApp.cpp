#include "ofApp.h"
void ofApp::setup() {}
void ofApp::update() {}
void ofApp::draw() {}
void ofApp::keyPressed(int) {}
void ofApp::keyReleased(int) {}
void ofApp::mouseMoved(int, int) {}
void ofApp::mouseDragged(int, int, int) {}
void ofApp::mousePressed(int, int, int) {}
void ofApp::mouseReleased(int, int, int) {}
void ofApp::mouseEntered(int, int) {}
void ofApp::mouseExited(int, int) {}
void ofApp::windowResized(int, int) {}
void ofApp::dragEvent(ofDragInfo) {}
void ofApp::gotMessage(ofMessage) {}
void ofApp::openFileClicked() {}
void ofApp::imgContrastChanged(float&) {}
void ofApp::imgBrightnessChanged(int&) {}
void ofApp::scaleChanged(float&) {}
void ofApp::focusSizeChanged(int&) {}
void ofApp::ditherAtkinsonChanged(bool&) {}
void ofApp::ditherFloydChanged(bool&) {}
void ofApp::ditherBayerChanged(bool&) {}
void ofApp::copyCcodeClicked() {}
void ofApp::copyQuilloClicked() {}
void ofApp::updateImages() {}
void ofApp::processOpenFileSelection(ofFileDialogResult) {}
void ofApp::processCapture() {}
