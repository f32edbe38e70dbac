// The GPU copy of an image's pixels, refreshed lazily: an image marks its
// texture stale whenever its pixels change, and the texture uploads what it
// needs at the next draw. Without a GL context (unit tests, no window) drawing
// does nothing, so images work headless.
#pragma once
#include <memory>

#include "ofPixels.h"

class ofTexture {
public:
    ofTexture();
    ~ofTexture();
    ofTexture(const ofTexture&) = delete;
    ofTexture& operator=(const ofTexture&) = delete;
    ofTexture(ofTexture&& other) noexcept;
    ofTexture& operator=(ofTexture&& other) noexcept;

    // The pixels changed: upload again before the next draw.
    void markStale();
    // Releases the GPU storage.
    void clear();

    // Draws the w x h region of px whose top-left pixel is (sx, sy) with its
    // top-left corner at window point (x, y), one pixel to one pixel,
    // multiplied by the current colour and alpha blended.
    void drawSubsection(const ofPixels& px, float x, float y, float w, float h, float sx, float sy);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
