// Separable filtering: one pass along the rows, one down the columns, with an
// 8-bit picture between them, in the order and with the arithmetic FreeImage
// uses (double weights, double sums in tap order, rounded with +0.5 and
// clamped). The vertical direction is worked in FreeImage's row order, bottom
// row first, because rounding in the tap windows is not symmetric.
#include "ofResample.h"

#include "ofSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Mitchell-Netravali with B = C = 1/3, support 2.
struct Bicubic {
    static constexpr double b = 1 / double(3), c = 1 / double(3);
    const double p0 = (6 - 2 * b) / 6, p2 = (-18 + 12 * b + 6 * c) / 6, p3 = (12 - 9 * b - 6 * c) / 6;
    const double q0 = (8 * b + 24 * c) / 6, q1 = (-12 * b - 48 * c) / 6, q2 = (6 * b + 30 * c) / 6,
                 q3 = (-b - 6 * c) / 6;
    double operator()(double x) const {
        x = std::fabs(x);
        if (x < 1) return p0 + x * x * (p2 + x * p3);
        if (x < 2) return q0 + x * (q1 + x * (q2 + x * q3));
        return 0;
    }
};

// For each output position: the first source tap, how many taps, and their
// weights (window entries apart).
struct Taps {
    std::vector<int> first, count;
    std::vector<double> weights;
    size_t window = 0;
    const double* of(size_t u) const { return weights.data() + u * window; }
};

Taps makeTaps(int dstSize, int srcSize) {
    const Bicubic filter;
    const double scale = double(dstSize) / double(srcSize);
    double width = 2, fscale = 1;
    if (scale < 1) {  // minifying: the filter widens to cover every source pixel
        width = 2 / scale;
        fscale = scale;
    }
    Taps t;
    t.window = size_t(2 * int(std::ceil(width)) + 1);
    t.first.resize(size_t(dstSize));
    t.count.resize(size_t(dstSize));
    t.weights.assign(size_t(dstSize) * t.window, 0.0);
    const double offset = 0.5 / scale;
    for (int u = 0; u < dstSize; ++u) {
        const double center = double(u) / scale + offset;
        const int left = std::max(0, int(center - width + 0.5));
        int right = std::min(int(center + width + 0.5), srcSize);
        double* w = t.weights.data() + size_t(u) * t.window;
        double total = 0;
        for (int i = left; i < right; ++i) {
            w[i - left] = fscale * filter(fscale * (double(i) + 0.5 - center));
            total += w[i - left];
        }
        if (total > 0 && total != 1)
            for (int i = left; i < right; ++i) w[i - left] /= total;
        while (right > left && w[right - 1 - left] == 0) --right;  // trailing zero taps
        t.first[size_t(u)] = left;
        t.count[size_t(u)] = right - left;
    }
    return t;
}

inline unsigned char toByte(double v) {
    const int i = int(v + 0.5);
    return (unsigned char)(i < 0 ? 0 : i > 255 ? 255 : i);
}

// The output columns are filtered in blocks of this many: the source
// samples a block reads are widened to doubles for it alone, so that the
// work buffer follows the block (its columns over the scale), not the
// picture's width.
constexpr int kColumnBlock = 512;

// The source columns [begin, end) that output columns [x0, x1) read.
void blockSpan(const Taps& t, int x0, int x1, int& begin, int& end) {
    begin = t.first[size_t(x0)];
    end = begin;
    for (int x = x0; x < x1; ++x) {
        begin = std::min(begin, t.first[size_t(x)]);
        end = std::max(end, t.first[size_t(x)] + t.count[size_t(x)]);
    }
}

// R rows along x, C samples a pixel, output columns [x0, x1): each output
// pixel sums its taps in order. The source span of the block is widened to
// doubles once (each sample serves several output pixels); the channels of
// a tap are summed side by side, and R rows at once so that the sums, which
// depend on each other, don't wait in line.
template <int C, int R>
void filterRowGroup(const unsigned char* src, ptrdiff_t srcStride, unsigned char* dst, ptrdiff_t dstStride,
                    double* rows, const Taps& t, int x0, int x1) {
    int begin, end;
    blockSpan(t, x0, x1, begin, end);
    const size_t n = size_t(end - begin) * C;
    for (int r = 0; r < R; ++r) {
        const unsigned char* s = src + r * srcStride + ptrdiff_t(begin) * C;
        for (size_t k = 0; k < n; ++k) rows[size_t(r) * n + k] = double(s[k]);
    }
    for (int x = x0; x < x1; ++x) {
        const double* p = rows + size_t(t.first[size_t(x)] - begin) * C;
        const double* w = t.of(size_t(x));
        const int taps = t.count[size_t(x)];
        unsigned char* d = dst + ptrdiff_t(x) * C;
        if (C == 1) {
            double acc[R] = {};
            for (int i = 0; i < taps; ++i)
                for (int r = 0; r < R; ++r) acc[r] += w[i] * p[size_t(r) * n + size_t(i)];
            for (int r = 0; r < R; ++r) d[r * dstStride] = toByte(acc[r]);
            continue;
        }
#if OF_SIMD_SSE2
        __m128d lo[R], hi[R];
        for (int r = 0; r < R; ++r) lo[r] = hi[r] = _mm_setzero_pd();
        for (int i = 0; i < taps; ++i, p += C) {
            const __m128d wi = _mm_set1_pd(w[i]);
            for (int r = 0; r < R; ++r) {
                const double* q = p + size_t(r) * n;
                lo[r] = _mm_add_pd(lo[r], _mm_mul_pd(wi, _mm_loadu_pd(q)));
                hi[r] = _mm_add_pd(hi[r], _mm_mul_pd(wi, C == 4 ? _mm_loadu_pd(q + 2) : _mm_load_sd(q + 2)));
            }
        }
        for (int r = 0; r < R; ++r) {
            double acc[4];
            _mm_storeu_pd(acc, lo[r]);
            _mm_storeu_pd(acc + 2, hi[r]);
            for (int k = 0; k < C; ++k) d[r * dstStride + k] = toByte(acc[k]);
        }
#else
        // The same products and sums, one channel at a time.
        double acc[R][C] = {};
        for (int i = 0; i < taps; ++i, p += C)
            for (int r = 0; r < R; ++r)
                for (int k = 0; k < C; ++k) acc[r][k] += w[i] * p[size_t(r) * n + size_t(k)];
        for (int r = 0; r < R; ++r)
            for (int k = 0; k < C; ++k) d[r * dstStride + k] = toByte(acc[r][k]);
#endif
    }
}

template <int C>
void filterRowsOf(const unsigned char* src, ptrdiff_t srcStride, unsigned char* dst, ptrdiff_t dstStride, int rows,
                  const Taps& t, int dstWidth) {
    constexpr int R = 4;
    int widest = 0;
    for (int x0 = 0; x0 < dstWidth; x0 += kColumnBlock) {
        int begin, end;
        blockSpan(t, x0, std::min(x0 + kColumnBlock, dstWidth), begin, end);
        widest = std::max(widest, end - begin);
    }
    std::vector<double> buf(size_t(R) * size_t(widest) * C);
    int y = 0;
    for (; y + R <= rows; y += R)
        for (int x0 = 0; x0 < dstWidth; x0 += kColumnBlock)
            filterRowGroup<C, R>(src + y * srcStride, srcStride, dst + y * dstStride, dstStride, buf.data(), t, x0,
                                 std::min(x0 + kColumnBlock, dstWidth));
    for (; y < rows; ++y)
        for (int x0 = 0; x0 < dstWidth; x0 += kColumnBlock)
            filterRowGroup<C, 1>(src + y * srcStride, srcStride, dst + y * dstStride, dstStride, buf.data(), t, x0,
                                 std::min(x0 + kColumnBlock, dstWidth));
}

void filterRows(const unsigned char* src, ptrdiff_t srcStride, unsigned char* dst, ptrdiff_t dstStride, int rows,
                int channels, const Taps& t, int dstWidth) {
    switch (channels) {
        case 1: filterRowsOf<1>(src, srcStride, dst, dstStride, rows, t, dstWidth); break;
        case 3: filterRowsOf<3>(src, srcStride, dst, dstStride, rows, t, dstWidth); break;
        default: filterRowsOf<4>(src, srcStride, dst, dstStride, rows, t, dstWidth); break;
    }
}

// Down the columns, a whole row at a time: output row v sums source rows
// first..first+count-1 in that order, each sample on its own. Row j of the
// source lives at src + j * srcStride, row v of the result at dst + v * dstStride.
void filterColumns(const unsigned char* src, ptrdiff_t srcStride, unsigned char* dst, ptrdiff_t dstStride,
                   size_t rowSamples, const Taps& t, int dstHeight) {
    constexpr size_t block = 512;  // keeps the sums in the first-level cache
    double acc[block];
    for (int v = 0; v < dstHeight; ++v) {
        const int first = t.first[size_t(v)], n = t.count[size_t(v)];
        const double* w = t.of(size_t(v));
        unsigned char* out = dst + ptrdiff_t(v) * dstStride;
        for (size_t x0 = 0; x0 < rowSamples; x0 += block) {
            const size_t len = std::min(block, rowSamples - x0);
            std::fill(acc, acc + len, 0.0);
            for (int i = 0; i < n; ++i) {
                const unsigned char* p = src + ptrdiff_t(first + i) * srcStride + ptrdiff_t(x0);
                const double wi = w[i];
                for (size_t k = 0; k < len; ++k) acc[k] += wi * double(p[k]);
            }
            for (size_t k = 0; k < len; ++k) out[x0 + k] = toByte(acc[k]);
        }
    }
}

// The picture between the passes, kept from call to call: a fresh one of
// several megapixels costs more in page faults than the filtering saves.
thread_local std::unique_ptr<unsigned char[]> scratchBuffer;
thread_local size_t scratchSize = 0;

unsigned char* scratch(size_t bytes) {
    std::unique_ptr<unsigned char[]>& buf = scratchBuffer;
    size_t& size = scratchSize;
    if (size < bytes) {
        buf.reset();
        size = 0;
        buf = ofNewSampleBuffer(bytes);
        size = bytes;
    }
    return buf.get();
}

}  // namespace

void ofReleaseResampleScratch() {
    scratchBuffer.reset();
    scratchSize = 0;
}

bool ofResampleBicubic(const ofPixels& in, ofPixels& out, int width, int height) {
    const int c = int(in.getNumChannels());
    if (!in.isAllocated() || (c != 1 && c != 3 && c != 4) || width < 1 || height < 1 || in.getWidth() < 1 ||
        in.getHeight() < 1)
        return false;
    try {
        const int srcW = int(in.getWidth()), srcH = int(in.getHeight());
        const Taps tx = makeTaps(width, srcW), ty = makeTaps(height, srcH);
        const ptrdiff_t inRow = ptrdiff_t(srcW) * c, outRow = ptrdiff_t(width) * c;
        // Row j counted from the bottom, as FreeImage counts them.
        const unsigned char* inBottom = in.getData() + ptrdiff_t(srcH - 1) * inRow;
        out.allocate(size_t(width), size_t(height), size_t(c));
        unsigned char* outBottom = out.getData() + ptrdiff_t(height - 1) * outRow;
        // FreeImage's plan: a same-sized picture is copied, a pass along an
        // axis whose size stays is skipped, and the horizontal pass comes
        // first when it shrinks the rows, last otherwise.
        if (width == srcW && height == srcH) {
            std::memcpy(out.getData(), in.getData(), in.size());
        } else if (width == srcW) {
            filterColumns(inBottom, -inRow, outBottom, -outRow, size_t(inRow), ty, height);
        } else if (height == srcH) {
            filterRows(inBottom, -inRow, outBottom, -outRow, srcH, c, tx, width);
        } else if (width < srcW) {
            unsigned char* tmp = scratch(size_t(srcH) * size_t(outRow));
            filterRows(inBottom, -inRow, tmp, outRow, srcH, c, tx, width);
            filterColumns(tmp, outRow, outBottom, -outRow, size_t(outRow), ty, height);
        } else {
            unsigned char* tmp = scratch(size_t(height) * size_t(inRow));
            filterColumns(inBottom, -inRow, tmp, inRow, size_t(inRow), ty, height);
            filterRows(tmp, inRow, outBottom, -outRow, height, c, tx, width);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
