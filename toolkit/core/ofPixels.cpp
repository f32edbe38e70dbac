#include "ofPixels.h"

#include <cstring>
#include <utility>

template <class T> ofPixels_<T>& ofPixels_<T>::operator=(const ofPixels_& other) {
    if (this == &other) return *this;
    if (!other.isAllocated()) {
        clear();
        return *this;
    }
    allocate(other.width_, other.height_, other.channels_);
    std::memcpy(data_.get(), other.data_.get(), other.getTotalBytes());
    return *this;
}

template <class T> void ofPixels_<T>::allocate(size_t width, size_t height, size_t channels) {
    if (data_ && width == width_ && height == height_ && channels == channels_) return;
    const size_t n = width * height * channels;
    data_.reset(new T[n > 0 ? n : 1]);
    width_ = width;
    height_ = height;
    channels_ = channels;
}

template <class T> void ofPixels_<T>::clear() {
    data_.reset();
    width_ = height_ = channels_ = 0;
}

template <class T> void ofPixels_<T>::swap(ofPixels_& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(channels_, other.channels_);
}

template <class T> void ofPixels_<T>::setFromPixels(const T* data, size_t width, size_t height, size_t channels) {
    allocate(width, height, channels);
    std::memcpy(data_.get(), data, width * height * channels * sizeof(T));
}

template <class T>
void ofPixels_<T>::setFromExternalBuffer(std::unique_ptr<T[]> data, size_t width, size_t height, size_t channels) {
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    channels_ = channels;
}

template <class T> ofImageType ofPixels_<T>::getImageType() const {
    if (!data_) return OF_IMAGE_UNDEFINED;
    switch (channels_) {
        case 1: return OF_IMAGE_GRAYSCALE;
        case 3: return OF_IMAGE_COLOR;
        case 4: return OF_IMAGE_COLOR_ALPHA;
        default: return OF_IMAGE_UNDEFINED;
    }
}

template <class T> ofColor_<T> ofPixels_<T>::getColor(size_t x, size_t y) const {
    const T* p = data_.get() + (y * width_ + x) * channels_;
    switch (channels_) {
        case 1: return {p[0], p[0], p[0], 255};
        case 3: return {p[0], p[1], p[2], 255};
        case 4: return {p[0], p[1], p[2], p[3]};
        default: return {};
    }
}

template class ofPixels_<unsigned char>;
