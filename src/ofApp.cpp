#include "ofApp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <sstream>

namespace {

// The preview area, in window coordinates.
const ofRectangle kPreview(0, 0, 512, 600);
// The last accepted pointer position in the preview for presses and drags.
const int kPreviewMaxX = 511;
const int kPreviewMaxY = 599;

// The crop rectangle: the part of the dithered picture that lies under the
// frame and inside the preview, in image coordinates. Its edges may lie on
// half pixels (an odd Width centres the frame on a half pixel).
ofRectangle cropRectangle(const ofRectangle& frame, const ofVec3f& offset, const ofImage& dithered) {
    ofRectangle r = kPreview;
    r.translate(offset);
    r = r.getIntersection(frame + offset);
    return r.getIntersection(ofRectangle(0, 0, dithered.getWidth(), dithered.getHeight()));
}

// The pixels a capture of the crop rectangle takes: its position and its
// size each truncated on their own, a size below one pixel counted as one;
// an empty rectangle shows nothing. Drawn from this, whole pixels at whole
// pixel positions, the frame's block and the crop preview show exactly what
// a press would capture; a half-pixel source drawn at a whole-pixel place
// would sample on the edge between two columns instead.
ofRectangle capturedPixels(const ofRectangle& crop) {
    if (!(crop.width > 0) || !(crop.height > 0)) return ofRectangle(0, 0, 0, 0);
    return ofRectangle(float(int(crop.x)), float(int(crop.y)), float(std::max(1, int(crop.width))),
                       float(std::max(1, int(crop.height))));
}

// The dither step: the Dithering method chooses the engine operation.
void runDitherStep(ofxOneBit& engine, ofImage& grey, ofImage& dithered, int method) {
    if (!grey.getPixels().isAllocated()) return;
    switch (method) {
        case 0: engine.dither_ordered(grey, dithered, 8); break;
        case 1: engine.dither_floyd_steinberg(grey, dithered); break;
        case 2: engine.dither_atkinson(grey, dithered); break;
        default: break;
    }
}

// trunc(size * scale) in single precision. A product beyond the int range (a
// Scale from a settings file) saturates; the resize then refuses it. The size
// is taken from the integer one: every size up to 2^24 is exact in single
// precision (and the loader allows 2^20 at most), and Scale 1 gives the size
// itself whatever it is, so that Scale 1 never resamples.
int scaledSize(size_t size, float scale) {
    if (scale == 1.0f) return size > size_t(INT_MAX) ? INT_MAX : int(size);
    const float product = float(size) * scale;
    if (!(product >= 0.0f)) return 0;
    if (product >= 2147483648.0f) return INT_MAX;
    return int(product);
}

// The contrast and brightness formula for one sample value:
// trunc((v - 128) * contrast + (brightness + 128)), in single precision,
// then limited to 0..255.
unsigned char adjustSample(int v, float contrast, float bright) {
    const float d = float(v - 128);
    const float t = d * contrast + bright;
    if (!(t >= 0.0f)) return 0;  // below 0, and NaN
    if (t > 255.0f) return 255;
    return (unsigned char)int(t);
}

// Applies contrast and brightness to every sample (alpha included) through a
// table of the 256 possible results, which gives the same bytes as the formula.
// brightness + 128 is taken in 64 bits: a settings file may hold any int.
void adjustPixels(ofPixels& px, float contrast, int brightness) {
    const float bright = float(int64_t(brightness) + 128);
    unsigned char table[256];
    bool identity = true;
    for (int v = 0; v < 256; ++v) {
        table[v] = adjustSample(v, contrast, bright);
        identity = identity && table[v] == v;
    }
    if (identity) return;
    unsigned char* p = px.getData();
    const size_t n = px.size();
    for (size_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

// The capture as pages of 8 rows: one byte per page and column, bit k the
// pixel in row 8p + k, set when that pixel is not black. emit is called for
// every byte in order, page by page, column by column.
template <class Emit> void forEachPackedByte(const ofImage& capture, Emit emit) {
    const float height = capture.getHeight();
    const int w = int(capture.getWidth());
    const int h = int(height);
    const int pages = int((height + 7) * 0.125f);
    for (int p = 0; p < pages; ++p) {
        for (int x = 0; x < w; ++x) {
            unsigned char byte = 0;
            for (int k = 0; k < 8; ++k) {
                const int y = 8 * p + k;
                if (y >= h) break;
                if (capture.getColor(x, y).getHex() != 0) byte |= (unsigned char)(1u << k);
            }
            emit(byte);
        }
    }
}

// Two lowercase hexadecimal digits; the base, width and fill are set anew
// before every byte, as the width lapses after each number.
void writeHexByte(std::ostream& out, unsigned char byte) {
    out.setf(std::ios::hex, std::ios::basefield);
    out.width(2);
    out.fill('0');
    out << int(byte);
}

// What the three method listeners do: select one box, set the method and
// re-dither the current picture. Without the memory for that, the picture
// is shown undithered.
void selectDitherMethod(ofApp& app, int method) {
    app.ditherBayer.setWithoutEventNotifications(method == 0);
    app.ditherFloyd.setWithoutEventNotifications(method == 1);
    app.ditherAtkinson.setWithoutEventNotifications(method == 2);
    app.ditherMethod = method;
    try {
        runDitherStep(app.ditherEngine, app.greyImage, app.ditheredImage, app.ditherMethod);
    } catch (const std::bad_alloc&) {
        app.ditheredImage.clear();
    }
}

void clearDerivedImages(ofApp& app) {
    app.adjustedImage.clear();
    app.greyImage.clear();
    app.ditheredImage.clear();
}

// One run of the pipeline from the loaded picture, resized to w x h.
void runPipeline(ofApp& app, int w, int h) {
    // A clone of the picture resized by Scale, in one step: the clone is not
    // copied first when it is resampled anyway.
    app.adjustedImage.resizeFrom(app.originalImage, w, h);

    adjustPixels(app.adjustedImage.getPixels(), app.imgContrast.get(), app.imgBrightness.get());
    app.adjustedImage.update();

    // The greyscale copy, converted straight from the adjusted pixels (the
    // same samples as a clone converted in place, without the extra copy).
    ofPixelsToGreyscale(app.adjustedImage.getPixels(), app.greyImage.getPixels());
    app.greyImage.update();

    runDitherStep(app.ditherEngine, app.greyImage, app.ditheredImage, app.ditherMethod);
}

}  // namespace

//--------------------------------------------------------------
void ofApp::setup() {
    ofSetWindowShape(800, 600);
    ofBackground(54, 54, 54, 255);
    ofTrueTypeFont::setGlobalDpi(72);
    promptFont.load("VeraSeBd.ttf", 24, true, true, false, 0.3f, 0);

    imageOffset.set(0, 0, 0);
    ditherMethod = 2;

    imagePanel.setup("Image", "settings-image.xml", 10, 10);
    imagePanel.setPosition(560, 8);
    ofAddListener(openFileButton.triggerEvent, this, &ofApp::openFileClicked, 200);
    imagePanel.add(openFileButton.setup("Open File...", ofxBaseGui::defaultWidth, ofxBaseGui::defaultHeight));

    // Each number parameter: name, then the value through the notifying
    // setter (its listener runs), then the range, stored silently.
    ofAddListener(imgContrast.parameterChangedE(), this, &ofApp::imgContrastChanged, 200);
    ofAddListener(imgBrightness.parameterChangedE(), this, &ofApp::imgBrightnessChanged, 200);
    imgContrast.set("Contrast", 1.0f, 0.5f, 2.0f);
    imagePanel.add(imgContrast);
    imgBrightness.set("Brightness", 0, -128, 128);
    imagePanel.add(imgBrightness);

    ofAddListener(imgScale.parameterChangedE(), this, &ofApp::scaleChanged, 200);
    imgScale.set("Scale", 1.0f, 0.125f, 2.0f);
    imagePanel.add(imgScale);

    focusPanel.setup("Crop image", "settings-focus.xml", 10, 10);
    focusPanel.setPosition(560, 216);
    ofAddListener(focusWidth.parameterChangedE(), this, &ofApp::focusSizeChanged, 200);
    ofAddListener(focusHeight.parameterChangedE(), this, &ofApp::focusSizeChanged, 200);
    focusWidth.set("Width", 128, 8, 128);
    focusPanel.add(focusWidth);
    focusHeight.set("Height", 64, 8, 64);
    focusPanel.add(focusHeight);

    ofAddListener(ditherAtkinson.parameterChangedE(), this, &ofApp::ditherAtkinsonChanged, 200);
    ofAddListener(ditherFloyd.parameterChangedE(), this, &ofApp::ditherFloydChanged, 200);
    ofAddListener(ditherBayer.parameterChangedE(), this, &ofApp::ditherBayerChanged, 200);
    ditherMethodGroup.setName("Dithering Method");
    ditherBayer.setName("(1)Bayer");
    ditherBayer.set(true);
    ditherMethodGroup.add(ditherBayer);
    ditherFloyd.setName("(2)Floyd-Steinberg");
    ditherFloyd.set(true);
    ditherMethodGroup.add(ditherFloyd);
    ditherAtkinson.setName("(3)Atkinson");
    ditherAtkinson.set(true);
    ditherMethodGroup.add(ditherAtkinson);
    focusPanel.add(ditherMethodGroup);

    capturePanel.setup("Copy as...", "settings-capture.xml", 10, 10);
    capturePanel.setPosition(560, 472);
    ofAddListener(copyCcodeButton.triggerEvent, this, &ofApp::copyCcodeClicked, 200);
    ofAddListener(copyQuilloButton.triggerEvent, this, &ofApp::copyQuilloClicked, 200);
    capturePanel.add(copyCcodeButton.setup("a C array", ofxBaseGui::defaultWidth, ofxBaseGui::defaultHeight));
    capturePanel.add(copyQuilloButton.setup("Quillo commands", ofxBaseGui::defaultWidth, ofxBaseGui::defaultHeight));
}

//--------------------------------------------------------------
void ofApp::update() {}

//--------------------------------------------------------------
void ofApp::draw() {
    ofSetColor(80, 80, 80);
    ofRect(kPreview.x, kPreview.y, kPreview.width, kPreview.height);

    if (adjustedImage.getPixels().isAllocated()) {
        ofSetColor(255, 255, 255);
        const ofRectangle shifted = kPreview + imageOffset;
        const ofRectangle view =
            shifted.getIntersection(ofRectangle(0, 0, adjustedImage.getWidth(), adjustedImage.getHeight()));
        adjustedImage.drawSubsection(view.x - imageOffset.x, view.y - imageOffset.y, view.width, view.height, view.x,
                                     view.y);
        if (ditheredImage.getPixels().isAllocated()) {
            const ofRectangle shown = capturedPixels(cropRectangle(focusRect, imageOffset, ditheredImage));
            ditheredImage.drawSubsection(shown.x - imageOffset.x, shown.y - imageOffset.y, shown.width, shown.height,
                                         shown.x, shown.y);
            ditheredImage.drawSubsection(592, 144, shown.width, shown.height, shown.x, shown.y);
        }
    } else {
        ofSetColor(144, 144, 144);
        promptFont.drawString("Hit SPACE to select an image", 40, 200);
    }

    if (captureImage.getPixels().isAllocated()) captureImage.draw(592, 400);

    imagePanel.draw();
    focusPanel.draw();
    capturePanel.draw();
}

//--------------------------------------------------------------
void ofApp::keyPressed(int key) {
    switch (key) {
        case OF_KEY_RETURN: processCapture(); break;
        case ' ': openFileClicked(); break;
        case '+':
        case '-': {
            // Move up to the grid of eighths first (a value less than 0.0001
            // above a multiple counts as that multiple), then step.
            const float s = imgScale.get();
            const float d = float(std::round((double(s) + 0.0624) * 8.0) * 0.125);
            float next;
            if (key == '+') next = d < 2.0f ? d + 0.125f : 2.0f;
            else next = d > 0.25f ? d - 0.125f : 0.125f;
            imgScale.set(next);
            updateImages();
            break;
        }
        case '1': ditherBayer.set(true); break;
        case '2': ditherFloyd.set(true); break;
        case '3': ditherAtkinson.set(true); break;
        case OF_KEY_LEFT: imageOffset.x -= 1.0f; break;
        case OF_KEY_UP: imageOffset.y -= 1.0f; break;
        case OF_KEY_RIGHT: imageOffset.x += 1.0f; break;
        case OF_KEY_DOWN: imageOffset.y += 1.0f; break;
        default: break;
    }
}

void ofApp::keyReleased(int) {}

//--------------------------------------------------------------
void ofApp::mouseMoved(int x, int y) {
    focusRect.setPosition(float(x) - focusRect.width * 0.5f, float(y) - focusRect.height * 0.5f);
}

void ofApp::mouseDragged(int x, int y, int) {
    if (x > kPreviewMaxX || y > kPreviewMaxY) return;
    imageOffset.x += dragStart.x - float(x);
    imageOffset.y += dragStart.y - float(y);
    dragStart.set(float(x), float(y), 0);
    focusRect.setPosition(float(x) - focusRect.width * 0.5f, float(y) - focusRect.height * 0.5f);
}

void ofApp::mousePressed(int x, int y, int button) {
    if (x > kPreviewMaxX || y > kPreviewMaxY || button != 0) return;
    dragStart.set(float(x), float(y), 0);
    processCapture();
}

void ofApp::mouseReleased(int, int, int) {}
void ofApp::mouseEntered(int, int) {}
void ofApp::mouseExited(int, int) {}
void ofApp::windowResized(int, int) {}
void ofApp::dragEvent(ofDragInfo) {}
void ofApp::gotMessage(ofMessage) {}

//--------------------------------------------------------------
void ofApp::openFileClicked() {
    ofFileDialogResult result = ofSystemLoadDialog("Select a jpg or png or bmp", false, "");
    if (!result.bSuccess) return;
    processOpenFileSelection(result);
}

void ofApp::processOpenFileSelection(ofFileDialogResult result) {
    ofFile file(result.getPath(), ofFile::ReadOnly);
    if (!file.exists()) return;
    const std::string ext = ofToUpper(file.getExtension(), "");
    if (ext != "JPG" && ext != "PNG" && ext != "BMP") return;

    // The previous picture's images go before the new one is decoded (a
    // failed load leaves them empty all the same): alive together, the two
    // pictures could need twice the memory.
    clearDerivedImages(*this);
    const bool loaded = originalImage.load(result.getPath());

    imgContrast.set(1.0f);
    imgBrightness.set(0);
    imgScale.set(1.0f);
    imageOffset.set(0, 0, 0);
    updateImages();
    // A picture that decoded but did not fit through the pipeline is refused
    // as one that does not decode.
    if (loaded && !originalImage.getPixels().isAllocated())
        ofLogError("ofImage") << "loadImage(): couldn't load image from \"" << result.getPath() << "\"";
}

void ofApp::imgContrastChanged(float&) { updateImages(); }
void ofApp::imgBrightnessChanged(int&) { updateImages(); }
void ofApp::scaleChanged(float&) { updateImages(); }

//--------------------------------------------------------------
void ofApp::updateImages() {
    if (!originalImage.getPixels().isAllocated()) {
        // No picture (never loaded, or the last load failed): nothing is
        // shown as if it were live; the prompt returns until the next load.
        clearDerivedImages(*this);
        return;
    }
    const ofPixels& own = originalImage.getPixels();
    const int w = scaledSize(own.getWidth(), imgScale.get());
    const int h = scaledSize(own.getHeight(), imgScale.get());
    const int ownW = int(own.getWidth()), ownH = int(own.getHeight());
    try {
        runPipeline(*this, w, h);
    } catch (const std::bad_alloc&) {
        // Out of memory: as with a resize the toolkit refuses, the run goes
        // on at the picture's own size, in the memory the images held. A
        // resize that failed has said so; one that went through is refused
        // here, as the later steps found no room for its size.
        const bool resized = (w != ownW || h != ownH) && adjustedImage.getWidth() == float(w) &&
                             adjustedImage.getHeight() == float(h);
        clearDerivedImages(*this);
        if (resized) ofLogError("ofImage") << "putBmpIntoPixels(): unable to set ofPixels from FIBITMAP";
        try {
            runPipeline(*this, ownW, ownH);
        } catch (const std::bad_alloc&) {
            // ... and a picture that does not fit even so is dropped, as
            // after a failed load.
            originalImage.clear();
            clearDerivedImages(*this);
        }
    }
}

//--------------------------------------------------------------
void ofApp::focusSizeChanged(int&) {
    // Snap Height to the nearest multiple of 8 (ties up); 64-bit so that a
    // value near the int limit from a settings file cannot overflow.
    const int64_t h = focusHeight.get();
    int64_t snapped = ((h + 4) / 8) * 8;
    if (snapped > INT_MAX) snapped = INT_MAX - INT_MAX % 8;
    focusHeight.set(int(snapped));
    focusRect.setSize(float(focusWidth.get()), float(focusHeight.get()));
}

// The three method boxes are one choice: the listener's own box is written
// true (whatever its setter just stored) and the other two false, silently.
void ofApp::ditherBayerChanged(bool&) { selectDitherMethod(*this, 0); }
void ofApp::ditherFloydChanged(bool&) { selectDitherMethod(*this, 1); }
void ofApp::ditherAtkinsonChanged(bool&) { selectDitherMethod(*this, 2); }

//--------------------------------------------------------------
void ofApp::processCapture() {
    if (!ditheredImage.getPixels().isAllocated()) return;
    captureImage.clear();
    const ofRectangle r = cropRectangle(focusRect, imageOffset, ditheredImage);
    captureImage.cropFrom(ditheredImage, int(r.x), int(r.y), int(r.width), int(r.height));
}

//--------------------------------------------------------------
void ofApp::copyCcodeClicked() {
    std::stringstream text;
    text << "{\r\n\t//width = " << captureImage.getWidth() << ", height = " << captureImage.getHeight() << "\r\n";
    int count = 0;
    forEachPackedByte(captureImage, [&](unsigned char byte) {
        if (count == 0) text << "\t";
        text << "0x";
        writeHexByte(text, byte);
        text << ", ";
        if (count < 15) {
            ++count;
        } else {
            text << "\r\n";
            count = 0;
        }
    });
    if (count != 0) text << "\r\n";
    text << "};\r\n";
    const std::string s = text.str();
    ofGetWindowPtr()->setClipboardString(s);
}

void ofApp::copyQuilloClicked() {
    std::stringstream text;
    text << "clear\r\nbitmap 0 0 ";
    text << captureImage.getWidth() << " " << captureImage.getHeight() << "\r\n";
    int digits = 0;
    forEachPackedByte(captureImage, [&](unsigned char byte) {
        if (digits == 0) text << ".x ";
        writeHexByte(text, byte);
        digits += 2;
        if (digits > 62) {
            text << "\r\n";
            digits = 0;
        }
    });
    if (digits != 0) text << "\r\n";
    const std::string s = text.str();
    ofGetWindowPtr()->setClipboardString(s);
}
