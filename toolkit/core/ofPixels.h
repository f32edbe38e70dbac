// Interleaved 8-bit samples: red first (then green, blue, alpha), rows from
// the top, each row from the left, no padding between rows.
#pragma once
#include <cstddef>
#include <memory>

#include "ofColor.h"
#include "ofConstants.h"

// A buffer for n samples, not initialised. A large one asks for transparent
// huge pages: a fresh 36 MB buffer in 4 KB pages costs thousands of page
// faults, which on virtual machines take longer than filling it.
std::unique_ptr<unsigned char[]> ofNewSampleBuffer(size_t n);

template <class T> class ofPixels_ {
public:
    ofPixels_() = default;
    ofPixels_(const ofPixels_& other) { *this = other; }
    ofPixels_(ofPixels_&& other) noexcept { swap(other); }
    ofPixels_& operator=(const ofPixels_& other);
    ofPixels_& operator=(ofPixels_&& other) noexcept { ofPixels_ tmp(std::move(other)); swap(tmp); return *this; }

    // Reuses the buffer when the size and channel count already match;
    // otherwise allocates anew. The samples are not initialised.
    void allocate(size_t width, size_t height, size_t channels);
    void allocate(size_t width, size_t height, ofImageType type) { allocate(width, height, channelsFor(type)); }
    void clear();
    void swap(ofPixels_& other) noexcept;

    // Copies width x height x channels samples from data.
    void setFromPixels(const T* data, size_t width, size_t height, size_t channels);
    // Takes ownership of a buffer made with new T[width * height * channels].
    void setFromExternalBuffer(std::unique_ptr<T[]> data, size_t width, size_t height, size_t channels);

    bool isAllocated() const { return data_ != nullptr; }
    T* getData() { return data_.get(); }
    const T* getData() const { return data_.get(); }
    size_t getWidth() const { return width_; }
    size_t getHeight() const { return height_; }
    size_t getNumChannels() const { return channels_; }
    size_t size() const { return width_ * height_ * channels_; }
    size_t getTotalBytes() const { return size() * sizeof(T); }
    ofImageType getImageType() const;

    // No bounds test: callers ask only for pixels inside the image.
    ofColor_<T> getColor(size_t x, size_t y) const;

    static size_t channelsFor(ofImageType type) { return type == OF_IMAGE_GRAYSCALE ? 1 : type == OF_IMAGE_COLOR ? 3 : type == OF_IMAGE_COLOR_ALPHA ? 4 : 0; }

private:
    std::unique_ptr<T[]> data_;
    size_t width_ = 0, height_ = 0, channels_ = 0;
};

using ofPixels = ofPixels_<unsigned char>;

// dst becomes the one-channel luma of an RGB or RGBA src (alpha ignored):
// g = trunc(((0.2126 R + 0.7152 G) + 0.0722 B) + 0.5), each step in single
// precision. A one-channel src is copied. dst's buffer is reused when it fits.
void ofPixelsToGreyscale(const ofPixels& src, ofPixels& dst);

extern template class ofPixels_<unsigned char>;
