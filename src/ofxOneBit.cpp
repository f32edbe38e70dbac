// The dithering engine. Every operation runs one frame within its call:
// prepare the images and the output buffer, compute the output samples, hand
// them to the destination, release the work buffers.
//
// Speed comes from the loop shapes, never from other arithmetic: ordered
// dithering compares bytes against a per-call table of thresholds, and error
// diffusion keeps its errors as whole numbers of 1/16 or 1/8 and walks several
// rows at once (see the notes above diffuse()).
#include "ofxOneBit.h"

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const uint8_t kBayer2[2][2] = {{1, 3}, {4, 2}};
const uint8_t kBayer3[3][3] = {{3, 7, 4}, {6, 1, 9}, {2, 8, 5}};
const uint8_t kBayer4[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
const uint8_t kBayer8[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32},
    {9, 57, 5, 53, 12, 60, 8, 56},   {41, 25, 37, 21, 44, 28, 40, 24},
    {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22},
};

// An image size as the image reports it (a float), truncated toward zero;
// 0 for anything that is not a usable size.
int sizeOf(float v) { return v >= 1.0f && v < 2147483648.0f ? int(v) : 0; }

// --- ordered dithering -------------------------------------------------------

// t = trunc(((m - 0.5) / D) * 255) in double precision, D = n * n. The double
// product equals the 32-bit one wherever that exists (|n| <= 46340) and goes
// on past it, where t is 0 as from n = 12 on. For n = 0 the quotient would be
// -infinity: every sample is white.
int orderedThreshold(int m, int n) {
    if (n == 0) return INT_MIN;
    const double d = double(n) * double(n);
    return int(((double(m) - 0.5) / d) * 255.0);
}

// Span of one threshold row: a multiple of every matrix size (2, 3, 4, 8) and
// of the vector widths, so an image row is walked in whole spans.
constexpr int kSpan = 192;

// The thresholds of one call as bytes: entry k of row r is the lowest sample
// that is white at matrix row r, column k mod n. A sample s is white when
// s > t, that is s >= t + 1, so the entry is t + 1 clamped to 0..255.
struct OrderedTable {
    uint8_t row[8][kSpan];
    int rows;

    explicit OrderedTable(const ofxOneBit& engine, int n) {
        const uint8_t* matrix = n == 2 ? &engine.bayer2[0][0]
                              : n == 3 ? &engine.bayer3[0][0]
                              : n == 4 ? &engine.bayer4[0][0]
                              : n == 8 ? &engine.bayer8[0][0] : nullptr;
        const int size = matrix ? n : 1;  // no matrix: m = 0 everywhere
        rows = size;
        for (int r = 0; r < size; ++r)
            for (int k = 0; k < kSpan; ++k) {
                const int m = matrix ? matrix[r * size + k % size] : 0;
                const long long lowestWhite = (long long)orderedThreshold(m, n) + 1;
                row[r][k] = uint8_t(lowestWhite < 0 ? 0 : lowestWhite > 255 ? 255 : lowestWhite);
            }
    }
};

inline void whiteFrom(const uint8_t* __restrict s, const uint8_t* __restrict lowest, uint8_t* __restrict o, int count) {
    for (int k = 0; k < count; ++k) o[k] = s[k] >= lowest[k] ? 255 : 0;
}

// --- error diffusion -----------------------------------------------------------
//
// Exactness. With the weights k/16 (Floyd-Steinberg) or 1/8 (Atkinson), every
// error value is a whole multiple of 1/16 or 1/8, and by induction it stays
// within -128..128: a pixel's error e lies in -128..max(128, |incoming|), and
// the shares it receives weigh 16/16 (6/8) of such errors at most. Such values
// and their sums with a sample are exact in single and in double precision, so
// the floating-point steps (products in double, sums stored as float, s
// truncated toward zero) give exactly what whole numbers in units of 1/16 or
// 1/8 give: q = unit * sample + incoming, v = q / unit (C++ division truncates
// toward zero as the float truncation does), white when v >= 127, that is
// q >= 127 * unit, and e = v or v - 255.
//
// Order. Every share goes to a pixel to the right in the same row or to a row
// below, at most one column to the left. So row y + 1 may run two pixels
// behind row y: when it visits x, row y has visited x + 1 and x + 2, and every
// share for (x, y + 1) from rows y and y - 1 is in. Bands of kLanes rows run
// in such a wavefront, which gives the processor several independent
// dependency chains in place of one.
//
// Buffers. An error line per row in flight (errors from rows above, in units),
// kLanes + 2 of them, with a pad column left of each line that absorbs the
// share of (x - 1, y + 1) at x = 0. A row's share for the row below is summed
// in registers and stored once the last contribution is in.

constexpr int kLanes = 4;
constexpr int kLag = 2;
constexpr int kPad = 2;

struct Lane {
    const uint8_t* src;
    uint8_t* out;
    int32_t* line;    // this row's errors from the rows above
    int32_t* below;   // the next row's line
    int32_t* below2;  // the line two rows down
    int32_t c1, c2;   // errors waiting for pixels x and x + 1 of this row
    int32_t p1, p2;   // the next row's share for pixels x - 1 and x, still growing
};

// Floyd-Steinberg in units of 1/16: 7 to the right, 3, 5, 1 below.
struct FloydSteinberg {
    static inline void pixel(Lane& l, int x) {
        const int32_t q = 16 * l.src[x] + l.line[x] + l.c1;
        const bool white = q >= 127 * 16;
        const int32_t v = q / 16;
        const int32_t e = white ? v - 255 : v;
        l.out[x] = white ? 255 : 0;
        l.c1 = 7 * e;
        l.below[x - 1] = l.p1 + 3 * e;
        l.p1 = l.p2 + 5 * e;
        l.p2 = e;
    }
    static inline void endRow(Lane& l, int w) { l.below[w - 1] = l.p1; }
};

// Atkinson in units of 1/8: one share to each of (x+1, y), (x+2, y),
// (x-1, y+1), (x, y+1), (x+1, y+1), (x, y+2). Row y is the first to write
// line y + 2 (the pixel straight below-2), row y + 1 adds to it later.
struct Atkinson {
    static inline void pixel(Lane& l, int x) {
        const int32_t q = 8 * l.src[x] + l.line[x] + l.c1;
        const bool white = q >= 127 * 8;
        const int32_t v = q / 8;
        const int32_t e = white ? v - 255 : v;
        l.out[x] = white ? 255 : 0;
        l.c1 = l.c2 + e;
        l.c2 = e;
        l.below[x - 1] += l.p1 + e;
        l.p1 = l.p2 + e;
        l.p2 = e;
        l.below2[x] = e;
    }
    static inline void endRow(Lane& l, int w) { l.below[w - 1] += l.p1; }
};

template <class F, int... R> inline void forLanes(F&& f, std::integer_sequence<int, R...>) {
    (f(std::integral_constant<int, R>{}), ...);
}

// One band of K rows: at step t, lane r visits x = t - kLag * r, lanes from
// the top down, and ends its row at x = w.
template <class Kernel, int K> void diffuseBand(Lane* lanes, int w) {
    const int full = kLag * (K - 1);  // from this step on every lane is inside its row
    const int last = w + kLag * (K - 1);
    auto edgeStep = [&](int t) {
        for (int r = 0; r < K; ++r) {
            const int x = t - kLag * r;
            if (x >= 0 && x < w) Kernel::pixel(lanes[r], x);
            else if (x == w) Kernel::endRow(lanes[r], w);
        }
    };
    int t = 0;
    for (; t < full; ++t) edgeStep(t);
    if (w > full) {
        Lane l[K];  // in locals, so the errors in flight stay in registers
        for (int r = 0; r < K; ++r) l[r] = lanes[r];
        for (; t < w; ++t)
            forLanes([&](auto r) { Kernel::pixel(l[r], t - kLag * r); }, std::make_integer_sequence<int, K>{});
        for (int r = 0; r < K; ++r) lanes[r] = l[r];
    }
    for (; t <= last; ++t) edgeStep(t);
}

template <class Kernel> void diffuse(const uint8_t* src, uint8_t* out, int w, int h) {
    const size_t stride = size_t(w) + 2 * kPad;
    std::vector<int32_t> lines(size_t(kLanes + 2) * stride, 0);
    auto slot = [&](int i) { return lines.data() + size_t(i) * stride + kPad; };
    int y = 0;
    auto band = [&](auto rowsConstant) {
        constexpr int rows = decltype(rowsConstant)::value;
        Lane lanes[rows];
        for (int r = 0; r < rows; ++r) {
            const size_t at = size_t(y + r) * size_t(w);
            lanes[r] = Lane{src + at, out + at, slot(r), slot(r + 1), slot(r + 2), 0, 0, 0, 0};
        }
        diffuseBand<Kernel, rows>(lanes, w);
        // The lines of the next two rows move to the front for the next band.
        std::memmove(slot(0) - kPad, slot(rows) - kPad, 2 * stride * sizeof(int32_t));
        y += rows;
    };
    while (y + kLanes <= h) band(std::integral_constant<int, kLanes>{});
    while (y < h) band(std::integral_constant<int, 1>{});
}

}  // namespace

struct ofxOneBit::CallScope {
    ofxOneBit& engine;
    ~CallScope() { engine.release(); }
};

ofxOneBit::ofxOneBit() {
    std::memcpy(bayer2, kBayer2, sizeof bayer2);
    std::memcpy(bayer3, kBayer3, sizeof bayer3);
    std::memcpy(bayer4, kBayer4, sizeof bayer4);
    std::memcpy(bayer8, kBayer8, sizeof bayer8);
}

ofxOneBit::~ofxOneBit() {}

void ofxOneBit::release() {
    sourcePixels = nullptr;
    delete[] outputPixels;
    outputPixels = nullptr;
    workingCopy.reset();
}

// A source without pixels (or whose samples do not cover its reported size)
// leaves the destination cleared and outputPixels null: there is nothing to
// dither, and the operation ends there.
void ofxOneBit::prepImagesForGreyscale(ofImage& source, ofImage& destination) {
    release();  // nothing left over from a call that was cut short
    const int w = sizeOf(source.getWidth());
    const int h = sizeOf(source.getHeight());
    const ofPixels* grey = &source.getPixels();
    if (source.getImageType() != OF_IMAGE_GRAYSCALE && w > 0 && h > 0) {
        workingCopy.reset(new ofImage());
        workingCopy->setFromPixels(source.getPixelsRef());
        workingCopy->setImageType(OF_IMAGE_GRAYSCALE);
        grey = &workingCopy->getPixels();
    }
    if (w == 0 || h == 0 || grey->getImageType() != OF_IMAGE_GRAYSCALE ||
        grey->getWidth() * grey->getHeight() < size_t(w) * size_t(h)) {
        release();
        destination.clear();
        return;
    }
    sourcePixels = grey->getData();
    if (destination.getWidth() != float(w) || destination.getHeight() != float(h) ||
        destination.getImageType() != OF_IMAGE_GRAYSCALE) {
        destination.clear();
        destination.allocate(w, h, OF_IMAGE_GRAYSCALE);
    }
    outputPixels = new uint8_t[size_t(w) * size_t(h)];
}

void ofxOneBit::dither_ordered(ofImage& source, ofImage& destination, int n) {
    CallScope scope{*this};
    prepImagesForGreyscale(source, destination);
    if (!outputPixels) return;
    const int w = sizeOf(source.getWidth());
    const int h = sizeOf(source.getHeight());
    const OrderedTable table(*this, n);
    for (int y = 0; y < h; ++y) {
        const uint8_t* lowest = table.row[y % table.rows];
        const uint8_t* s = sourcePixels + size_t(y) * size_t(w);
        uint8_t* o = outputPixels + size_t(y) * size_t(w);
        int x = 0;
        for (; x + kSpan <= w; x += kSpan) whiteFrom(s + x, lowest, o + x, kSpan);
        whiteFrom(s + x, lowest, o + x, w - x);
    }
    destination.setFromPixels(outputPixels, w, h, OF_IMAGE_GRAYSCALE, true);
}

// The copy of the source into the output buffer is folded into the walk:
// each pixel reads its source sample and writes its output sample once.
void ofxOneBit::dither_floyd_steinberg(ofImage& source, ofImage& destination) {
    CallScope scope{*this};
    prepImagesForGreyscale(source, destination);
    if (!outputPixels) return;
    const int w = sizeOf(source.getWidth());
    const int h = sizeOf(source.getHeight());
    diffuse<FloydSteinberg>(sourcePixels, outputPixels, w, h);
    destination.setFromPixels(outputPixels, w, h, OF_IMAGE_GRAYSCALE, true);
}

void ofxOneBit::dither_atkinson(ofImage& source, ofImage& destination) {
    CallScope scope{*this};
    prepImagesForGreyscale(source, destination);
    if (!outputPixels) return;
    const int w = sizeOf(source.getWidth());
    const int h = sizeOf(source.getHeight());
    diffuse<Atkinson>(sourcePixels, outputPixels, w, h);
    destination.setFromPixels(outputPixels, w, h, OF_IMAGE_GRAYSCALE, true);
}
