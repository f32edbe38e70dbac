// Separable filtering: one pass along the rows, one down the columns, with an
// 8-bit picture between them, in the order and with the arithmetic FreeImage
// uses (double weights, double sums in tap order, rounded with +0.5 and
// clamped). The vertical direction is worked in FreeImage's row order, bottom
// row first, because rounding in the tap windows is not symmetric.
#include "ofResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// One row along x: C samples a pixel, each output pixel's taps summed in order.
template <int C> void filterRow(const unsigned char* src, unsigned char* dst, const Taps& t, int dstWidth) {
    for (int x = 0; x < dstWidth; ++x) {
        const unsigned char* p = src + size_t(t.first[size_t(x)]) * C;
        const double* w = t.of(size_t(x));
        const int n = t.count[size_t(x)];
        double acc[C] = {};
        for (int i = 0; i < n; ++i, p += C)
            for (int k = 0; k < C; ++k) acc[k] += w[i] * double(p[k]);
        for (int k = 0; k < C; ++k) dst[k] = toByte(acc[k]);
        dst += C;
    }
}

void filterRows(const unsigned char* src, ptrdiff_t srcStride, unsigned char* dst, ptrdiff_t dstStride, int rows,
                int channels, const Taps& t, int dstWidth) {
    for (int y = 0; y < rows; ++y, src += srcStride, dst += dstStride) {
        switch (channels) {
            case 1: filterRow<1>(src, dst, t, dstWidth); break;
            case 3: filterRow<3>(src, dst, t, dstWidth); break;
            default: filterRow<4>(src, dst, t, dstWidth); break;
        }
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

}  // namespace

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
            std::vector<unsigned char> tmp(size_t(srcH) * size_t(outRow));
            filterRows(inBottom, -inRow, tmp.data(), outRow, srcH, c, tx, width);
            filterColumns(tmp.data(), outRow, outBottom, -outRow, size_t(outRow), ty, height);
        } else {
            std::vector<unsigned char> tmp(size_t(height) * size_t(inRow));
            filterColumns(inBottom, -inRow, tmp.data(), inRow, size_t(inRow), ty, height);
            filterRows(tmp.data(), inRow, outBottom, -outRow, height, c, tx, width);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
