#include "ofImage.h"

#include <algorithm>
#include <cstring>

#include "ofDecoderProcess.h"
#include "ofImageCodec.h"
#include "ofLog.h"
#include "ofResample.h"

namespace {
// The line of a resize that did not happen, whatever the cause.
void logResizeRefused() { ofLogError("ofImage") << "putBmpIntoPixels(): unable to set ofPixels from FIBITMAP"; }

// Whether a resize of px to w x h has nothing to do.
template <class T> bool alreadySized(const ofPixels_<T>& px, int w, int h) {
    return px.isAllocated() && w > 0 && h > 0 && size_t(w) == px.getWidth() && size_t(h) == px.getHeight();
}
}  // namespace

// The old picture goes first (and the resampler's scratch, sized for it): a
// failed load leaves the image empty anyway, and the two pictures alive
// together could need twice the memory. The file is decoded in a decoder
// process, under its limits, which count what this program holds.
template <class T> bool ofImage_<T>::load(const std::string& path) {
    clear();
    ofReleaseResampleScratch();
    ofPixels_<T> decoded;
    if (!ofDecodeImageFileInDecoder(path, decoded)) {
        ofLogError("ofImage") << "loadImage(): couldn't load image from \"" << path << "\"";
        return false;
    }
    pixels_.swap(decoded);
    texture_.markStale();
    return true;
}

template <class T> void ofImage_<T>::allocate(int w, int h, ofImageType type) {
    pixels_.allocate(size_t(std::max(w, 0)), size_t(std::max(h, 0)), type);
    texture_.markStale();
}

template <class T> void ofImage_<T>::clear() {
    pixels_.clear();
    texture_.clear();
}

template <class T> void ofImage_<T>::setFromPixels(const ofPixels_<T>& px) {
    pixels_ = px;
    texture_.markStale();
}

template <class T> void ofImage_<T>::setFromPixels(const T* data, int w, int h, ofImageType type, bool) {
    pixels_.setFromPixels(data, size_t(w), size_t(h), ofPixels_<T>::channelsFor(type));
    texture_.markStale();
}

template <class T> void ofImage_<T>::setImageType(ofImageType type) {
    const size_t from = pixels_.getNumChannels();
    const size_t to = ofPixels_<T>::channelsFor(type);
    if (!pixels_.isAllocated() || to == 0 || from == to) return;
    const size_t n = pixels_.getWidth() * pixels_.getHeight();
    ofPixels_<T> out;
    out.allocate(pixels_.getWidth(), pixels_.getHeight(), to);
    const T* s = pixels_.getData();
    T* d = out.getData();
    if (to == 1) {
        ofPixelsToGreyscale(pixels_, out);
    } else {
        for (size_t i = 0; i < n; ++i) {
            const T* p = s + i * from;
            T* q = d + i * to;
            if (from == 1) { q[0] = q[1] = q[2] = p[0]; }
            else { q[0] = p[0]; q[1] = p[1]; q[2] = p[2]; }
            if (to == 4) q[3] = from == 4 ? p[3] : 255;
        }
    }
    pixels_.swap(out);
    texture_.markStale();
}

template <class T> void ofImage_<T>::clone(const ofImage_& source) {
    if (this == &source) return;
    pixels_ = source.pixels_;
    texture_.markStale();
}

template <class T> void ofImage_<T>::resize(int w, int h) {
    if (alreadySized(pixels_, w, h)) return;
    ofPixels_<T> out;
    if (!pixels_.isAllocated() || !ofRescalePixels(pixels_, out, w, h)) {
        logResizeRefused();
        return;
    }
    pixels_.swap(out);
    texture_.markStale();
}

template <class T> void ofImage_<T>::resizeFrom(const ofImage_& source, int w, int h) {
    const ofPixels_<T>& in = source.pixels_;
    if (this == &source || !in.isAllocated() || alreadySized(in, w, h)) {
        clone(source);
        resize(w, h);
        return;
    }
    if (!ofRescalePixels(in, pixels_, w, h)) {
        // Said first: the copy of the source can itself run out of memory.
        logResizeRefused();
        clone(source);
        return;
    }
    texture_.markStale();
}

template <class T> void ofImage_<T>::cropFrom(const ofImage_& source, int x, int y, int w, int h) {
    const int sw = int(source.pixels_.getWidth());
    const int sh = int(source.pixels_.getHeight());
    const size_t c = source.pixels_.getNumChannels();
    w = std::min(std::max(w, 1), std::max(sw, 1));
    h = std::min(std::max(h, 1), std::max(sh, 1));
    ofPixels_<T> out;
    out.allocate(size_t(w), size_t(h), c);
    // The copied rows are packed from the start of the new image on; samples
    // that receive nothing (a region past the source's edge) are black.
    std::memset(out.getData(), 0, out.getTotalBytes());
    const int rowEnd = std::min(y + h, sh);
    const int colEnd = std::min(x + w, sw);
    if (x >= 0 && y >= 0 && colEnd > x) {
        const size_t rowBytes = size_t(colEnd - x) * c;
        T* d = out.getData();
        for (int row = y; row < rowEnd; ++row) {
            std::memcpy(d, source.pixels_.getData() + (size_t(row) * size_t(sw) + size_t(x)) * c, rowBytes);
            d += rowBytes;
        }
    }
    pixels_.swap(out);
    texture_.markStale();
}

template <class T> void ofImage_<T>::draw(float x, float y) {
    if (!pixels_.isAllocated()) return;
    texture_.drawSubsection(pixels_, x, y, getWidth(), getHeight(), 0, 0);
}

template <class T> void ofImage_<T>::drawSubsection(float x, float y, float w, float h, float sx, float sy) {
    if (!pixels_.isAllocated() || w <= 0 || h <= 0) return;
    texture_.drawSubsection(pixels_, x, y, w, h, sx, sy);
}

template class ofImage_<unsigned char>;
