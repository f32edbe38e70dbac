// The converter application: the picture pipeline, the preview with its crop
// frame, the capture, the two clipboard exporters and the three panels.
#pragma once
#include "ofMain.h"
#include "ofxGui.h"
#include "ofxOneBit.h"

class ofApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;

    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseEntered(int x, int y) override;
    void mouseExited(int x, int y) override;
    void windowResized(int w, int h) override;
    void dragEvent(ofDragInfo dragInfo) override;
    void gotMessage(ofMessage msg) override;

    // Listeners.
    void openFileClicked();
    void imgContrastChanged(float& value);
    void imgBrightnessChanged(int& value);
    // Setting imgScale to 2 on a 400x300 picture gives an 800x600 adjustedImage and ditheredImage;
    // if the resize is refused for memory, one line is logged and the run goes on at the picture's
    // own size.
    void scaleChanged(float& value);
    void focusSizeChanged(int& value);
    void ditherAtkinsonChanged(bool& value);
    void ditherFloydChanged(bool& value);
    void ditherBayerChanged(bool& value);
    void copyCcodeClicked();
    void copyQuilloClicked();

    void updateImages();
    // Never throws, even when an allocation fails part way; a refused load logs one line and
    // leaves originalImage, adjustedImage, greyImage and ditheredImage all unallocated, while a
    // successful one fills all four.
    void processOpenFileSelection(ofFileDialogResult result);
    void processCapture();

    // The event forms of the base stay visible beside the overrides above.
    using ofBaseApp::draw;
    using ofBaseApp::dragged;
    using ofBaseApp::keyPressed;
    using ofBaseApp::keyReleased;
    using ofBaseApp::mouseDragged;
    using ofBaseApp::mouseEntered;
    using ofBaseApp::mouseExited;
    using ofBaseApp::mouseMoved;
    using ofBaseApp::mousePressed;
    using ofBaseApp::mouseReleased;
    using ofBaseApp::setup;
    using ofBaseApp::update;
    using ofBaseApp::windowResized;

    ofImage originalImage;
    // Three channels a pixel; its size is the original's times the scale.
    ofImage adjustedImage;
    // One byte a pixel: the greyscale input handed to ditherEngine.
    ofImage greyImage;
    // One byte a pixel, each 0 or 255; stays unallocated if dithering runs out of memory while
    // greyImage remains.
    ofImage ditheredImage;
    ofVec3f imageOffset;
    ofRectangle focusRect;
    ofImage captureImage;
    // Each of its calls frees its own work buffers on return or throw.
    ofxOneBit ditherEngine;
    int ditherMethod;
    ofVec3f dragStart;
    ofTrueTypeFont promptFont;
    ofxPanel imagePanel;
    ofxButton openFileButton;
    ofParameter<int> imgBrightness;
    ofParameter<float> imgContrast;
    ofxPanel focusPanel;
    ofParameterGroup ditherMethodGroup;
    ofParameter<int> focusWidth;
    ofParameter<int> focusHeight;
    ofParameter<float> imgScale;
    ofParameter<bool> ditherBayer;
    ofParameter<bool> ditherFloyd;
    ofParameter<bool> ditherAtkinson;
    ofxPanel capturePanel;
    ofxButton copyCcodeButton;
    ofxButton copyQuilloButton;
};
