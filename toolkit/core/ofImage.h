// An 8-bit image: pixels (ofPixels) plus a lazily refreshed texture.
// Decoding and rescaling go through FreeImage (ofImageCodec.h).
#pragma once
#include <string>

#include "ofColor.h"
#include "ofConstants.h"
#include "ofPixels.h"
#include "ofTexture.h"

template <class T> class ofImage_ {
public:
    ofImage_() = default;
    ofImage_(const ofImage_& other) : pixels_(other.pixels_) { texture_.markStale(); }
    ofImage_& operator=(const ofImage_& other) { clone(other); return *this; }

    // Decodes a picture file. On failure logs the error under "ofImage",
    // leaves the image empty and returns false.
    bool load(const std::string& path);

    void allocate(int w, int h, ofImageType type);
    void clear();
    bool isAllocated() const { return pixels_.isAllocated(); }

    float getWidth() const { return float(pixels_.getWidth()); }
    float getHeight() const { return float(pixels_.getHeight()); }
    ofImageType getImageType() const { return pixels_.getImageType(); }

    ofPixels_<T>& getPixels() { return pixels_; }
    const ofPixels_<T>& getPixels() const { return pixels_; }
    ofPixels_<T>& getPixelsRef() { return pixels_; }

    void setFromPixels(const ofPixels_<T>& px);
    // isOrderRGB false would mean BGR samples; this toolkit stores RGB only,
    // so the flag is accepted and the samples are copied as they are.
    void setFromPixels(const T* data, int w, int h, ofImageType type, bool isOrderRGB = true);
    // Converts in place; greyscale uses the BT.709 luma rounded to nearest.
    void setImageType(ofImageType type);

    // Deep copy of the source's size, layout and samples.
    void clone(const ofImage_& source);
    // Bicubic resample to w x h; refused (with a log line) below 1 x 1 or
    // above the toolkit's pixel limit; nothing happens at the same size.
    void resize(int w, int h);
    // clone(source) followed by resize(w, h), without the intermediate copy
    // (and keeping this image's buffer when it already has the result's size).
    void resizeFrom(const ofImage_& source, int w, int h);
    // Copies the w x h region at (x, y) of source; w and h are clamped to
    // 1 .. the source's size; samples past the source's edge are 0.
    void cropFrom(const ofImage_& source, int x, int y, int w, int h);

    ofColor_<T> getColor(int x, int y) const { return pixels_.getColor(size_t(x), size_t(y)); }

    // Marks the texture stale after direct changes to getPixels().
    void update() { texture_.markStale(); }

    void draw(float x, float y);
    void drawSubsection(float x, float y, float w, float h, float sx, float sy);
    ofTexture& getTexture() { return texture_; }

private:
    ofPixels_<T> pixels_;
    ofTexture texture_;
};

using ofImage = ofImage_<unsigned char>;

extern template class ofImage_<unsigned char>;
