// A headless application: constructed value-initialised as main does, set
// up, and bound to the core events so that the panels see pointer events
// before it, as in the real loop.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofApp.h"
#include "test_support.h"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.reset(new ofApp());
        beforeSetup();
        app->setup();
        ofBindAppEvents(app.get());
        frame();
    }
    void TearDown() override {
        ofUnbindAppEvents(app.get());
        app.reset();
        ofSetLoadDialogHandler(nullptr);
    }
    // Hook for tests that must observe setup itself.
    virtual void beforeSetup() {}

    // One frame: the panels take pointer events only while they are drawn.
    void frame() {
        ofEvents().notifyUpdate();
        ofEvents().notifyDraw();
    }

    // Loads a picture held in memory as if it had been opened.
    void loadPixels(const std::vector<unsigned char>& samples, int w, int h, ofImageType type) {
        app->originalImage.setFromPixels(samples.data(), w, h, type);
        app->imgContrast.set(1.0f);
        app->imgBrightness.set(0);
        app->imgScale.set(1.0f);
        app->imageOffset.set(0, 0, 0);
        app->updateImages();
    }

    // A grey picture of w x h with every sample v.
    void loadUniform(int w, int h, unsigned char v) {
        loadPixels(std::vector<unsigned char>(size_t(w) * size_t(h), v), w, h, OF_IMAGE_GRAYSCALE);
    }

    // The file dialog's answer when `path` was chosen.
    static ofFileDialogResult chosenFile(const std::filesystem::path& path) {
        ofFileDialogResult r;
        r.filePath = path.string();
        r.fileName = path.filename().string();
        r.bSuccess = true;
        return r;
    }

    std::string clipboard() { return ofGetWindowPtr()->getClipboardString(); }

    LogCapture logged;  // first in, last out: it sees the whole life of the app
    std::unique_ptr<ofApp> app;
};
