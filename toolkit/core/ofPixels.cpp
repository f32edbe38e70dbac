#include "ofPixels.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace {
// Every pipeline run frees and allocates picture-sized buffers (here and
// inside FreeImage). Served from the heap and kept there when freed, instead
// of being mapped and unmapped each time, they cost no page faults when reused.
const bool keepFreedBuffersMapped = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();
}  // namespace

std::unique_ptr<unsigned char[]> ofNewSampleBuffer(size_t n) {
    (void)keepFreedBuffersMapped;
    std::unique_ptr<unsigned char[]> buf(new unsigned char[n > 0 ? n : 1]);
#ifdef MADV_HUGEPAGE
    if (n >= (size_t(4) << 20)) {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t begin = (uintptr_t(buf.get()) + page - 1) & ~(page - 1);
        const uintptr_t end = (uintptr_t(buf.get()) + n) & ~(page - 1);
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    return buf;
}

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
    // The old buffer goes before the new one is made; should that fail, the
    // pixels are left empty rather than claiming the old size.
    clear();
    data_ = ofNewSampleBuffer(width * height * channels * sizeof(T));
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

namespace {
// The three weighted products depend on one sample each, so they come from
// tables holding exactly the single-precision products; the sums keep their order.
struct LumaTables {
    float r[256], g[256], b[256];
    LumaTables() {
        const float wr = 0.2126f, wg = 0.7152f, wb = 0.0722f;
        for (int v = 0; v < 256; ++v) {
            r[v] = wr * float(v);
            g[v] = wg * float(v);
            b[v] = wb * float(v);
        }
    }
};

template <size_t C> void lumaLoop(const unsigned char* src, unsigned char* dst, size_t n) {
    static const LumaTables t;
    for (size_t i = 0; i < n; ++i, src += C) {
        const float sum = (t.r[src[0]] + t.g[src[1]]) + t.b[src[2]];
        dst[i] = (unsigned char)int(sum + 0.5f);
    }
}
}  // namespace

void ofPixelsToGreyscale(const ofPixels& src, ofPixels& dst) {
    if (&src == &dst) {
        ofPixels tmp;
        ofPixelsToGreyscale(src, tmp);
        dst.swap(tmp);
        return;
    }
    const size_t c = src.getNumChannels();
    if (!src.isAllocated() || (c != 1 && c != 3 && c != 4)) {
        dst.clear();
        return;
    }
    if (c == 1) {
        dst = src;
        return;
    }
    dst.allocate(src.getWidth(), src.getHeight(), 1);
    const size_t n = src.getWidth() * src.getHeight();
    if (c == 3) lumaLoop<3>(src.getData(), dst.getData(), n);
    else lumaLoop<4>(src.getData(), dst.getData(), n);
}
