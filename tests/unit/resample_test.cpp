// ofResampleBicubic against FreeImage_Rescale(FILTER_BICUBIC), the library
// it replaces: the bytes must be the same for every size and channel count.
// Not against the machine's own FreeImage, though: built for 64-bit ARM it
// fuses multiplies and adds in its filter loops and so rounds otherwise. The
// yardstick is a plain copy of FreeImage's filter below (this file, like every
// other, is built with -ffp-contract=off: a test makes sure), checked against
// digests of FreeImage's output recorded on x86-64, and on x86-64 against the
// library itself as well.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "ofResample.h"

// SSE2 arithmetic without fused multiply-adds: there FreeImage's bytes are
// exact. Not under AddressSanitizer: there one run in four saw the library
// give other bytes for a few one-channel cases, which the recorded digests
// still check.
#if defined(__x86_64__) && !defined(__FMA__) && !defined(__SANITIZE_ADDRESS__)
#define RESAMPLE_TEST_LIVE_FREEIMAGE 1
#else
#define RESAMPLE_TEST_LIVE_FREEIMAGE 0
#endif

namespace {

// What the toolkit did before: rows handed over bottom-up in 4-byte-aligned
// lines, 8 bits with the default grey palette, samples in our order.
[[maybe_unused]] std::vector<unsigned char> freeImageRescale(const ofPixels& in, int width, int height) {
    const size_t c = in.getNumChannels(), w = in.getWidth(), h = in.getHeight(), row = w * c;
    const size_t pitch = (row + 3) & ~size_t(3);
    std::vector<unsigned char> bits(pitch * h);
    for (size_t y = 0; y < h; ++y) std::memcpy(&bits[(h - 1 - y) * pitch], in.getData() + y * row, row);
    FIBITMAP* src = FreeImage_ConvertFromRawBitsEx(FALSE, bits.data(), FIT_BITMAP, int(w), int(h), int(pitch),
                                                   unsigned(8 * c), FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                   FI_RGBA_BLUE_MASK);
    FIBITMAP* dst = src ? FreeImage_Rescale(src, width, height, FILTER_BICUBIC) : nullptr;
    FreeImage_Unload(src);
    std::vector<unsigned char> out;
    if (!dst) return out;
    const size_t outRow = size_t(width) * c;
    for (int y = height - 1; y >= 0; --y) {
        const BYTE* s = FreeImage_GetScanLine(dst, y);
        out.insert(out.end(), s, s + outRow);
    }
    FreeImage_Unload(dst);
    return out;
}

// Noise finds rounding faults; a smooth ramp finds wrong tap windows, whose
// sums noise would hide only in rare pixels but a ramp shows everywhere.
ofPixels makePicture(int w, int h, int c, bool smooth, std::mt19937& rng) {
    ofPixels p;
    p.allocate(size_t(w), size_t(h), size_t(c));
    unsigned char* d = p.getData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < c; ++k, ++d)
                *d = smooth ? (unsigned char)((x * 255 / w + y * 97 / h + k * 40) & 255) : (unsigned char)rng();
    return p;
}

// FreeImage's bicubic rescale as its source has it, one sample at a time:
// Mitchell-Netravali with B = C = 1/3 and support 2, widened when shrinking;
// the weights of each output position normalised to sum 1 and trailing zero
// weights dropped; double sums in tap order, rounded with +0.5 and clamped;
// the rows counted from the bottom; the horizontal pass first when it shrinks
// the rows, last otherwise, and a pass skipped along an axis whose size stays.
struct Plane {  // 8-bit samples, row 0 the bottom one
    int w, h, c;
    std::vector<unsigned char> s;
    unsigned char& at(int x, int y, int k) { return s[(size_t(y) * size_t(w) + size_t(x)) * size_t(c) + size_t(k)]; }
};

double mitchell(double x) {
    const double b = 1 / double(3), c = 1 / double(3);
    const double p0 = (6 - 2 * b) / 6, p2 = (-18 + 12 * b + 6 * c) / 6, p3 = (12 - 9 * b - 6 * c) / 6;
    const double q0 = (8 * b + 24 * c) / 6, q1 = (-12 * b - 48 * c) / 6, q2 = (6 * b + 30 * c) / 6,
                 q3 = (-b - 6 * c) / 6;
    x = std::fabs(x);
    if (x < 1) return p0 + x * x * (p2 + x * p3);
    if (x < 2) return q0 + x * (q1 + x * (q2 + x * q3));
    return 0;
}

struct Weights {
    int left, right;
    std::vector<double> w;
};

std::vector<Weights> weightTable(int dst, int src) {
    const double scale = double(dst) / double(src);
    const double width = scale < 1 ? 2 / scale : 2, fscale = scale < 1 ? scale : 1;
    std::vector<Weights> table(static_cast<size_t>(dst));
    for (int u = 0; u < dst; ++u) {
        const double center = double(u) / scale + 0.5 / scale;
        Weights& t = table[size_t(u)];
        t.left = std::max(0, int(center - width + 0.5));
        t.right = std::min(int(center + width + 0.5), src);
        double total = 0;
        for (int i = t.left; i < t.right; ++i) {
            t.w.push_back(fscale * mitchell(fscale * (double(i) + 0.5 - center)));
            total += t.w.back();
        }
        if (total > 0 && total != 1)
            for (double& w : t.w) w /= total;
        while (t.right > t.left && t.w[size_t(t.right - 1 - t.left)] == 0) --t.right;
    }
    return table;
}

unsigned char rounded(double v) { return (unsigned char)std::clamp(int(v + 0.5), 0, 255); }

Plane horizontal(Plane& in, int width) {
    const std::vector<Weights> table = weightTable(width, in.w);
    Plane out{width, in.h, in.c, std::vector<unsigned char>(size_t(width) * size_t(in.h) * size_t(in.c))};
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < in.c; ++k) {
                const Weights& t = table[size_t(x)];
                double sum = 0;
                for (int i = t.left; i < t.right; ++i) sum += t.w[size_t(i - t.left)] * double(in.at(i, y, k));
                out.at(x, y, k) = rounded(sum);
            }
    return out;
}

Plane vertical(Plane& in, int height) {
    const std::vector<Weights> table = weightTable(height, in.h);
    Plane out{in.w, height, in.c, std::vector<unsigned char>(size_t(in.w) * size_t(height) * size_t(in.c))};
    for (int x = 0; x < in.w; ++x)
        for (int y = 0; y < height; ++y)
            for (int k = 0; k < in.c; ++k) {
                const Weights& t = table[size_t(y)];
                double sum = 0;
                for (int i = t.left; i < t.right; ++i) sum += t.w[size_t(i - t.left)] * double(in.at(x, i, k));
                out.at(x, y, k) = rounded(sum);
            }
    return out;
}

// The rescaled samples, top row first as ofPixels holds them.
std::vector<unsigned char> referenceRescale(const ofPixels& in, int width, int height) {
    const int w = int(in.getWidth()), h = int(in.getHeight()), c = int(in.getNumChannels());
    const size_t row = size_t(w) * size_t(c);
    Plane p{w, h, c, std::vector<unsigned char>(in.size())};
    for (int y = 0; y < h; ++y) std::memcpy(&p.s[size_t(h - 1 - y) * row], in.getData() + size_t(y) * row, row);
    if (width <= w) {
        if (width != w) p = horizontal(p, width);
        if (height != h) p = vertical(p, height);
    } else {
        if (height != h) p = vertical(p, height);
        p = horizontal(p, width);
    }
    std::vector<unsigned char> out(p.s.size());
    const size_t outRow = size_t(width) * size_t(c);
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[size_t(y) * outRow], &p.s[size_t(height - 1 - y) * outRow], outRow);
    return out;
}

// 64-bit FNV-1a, folded over every output of a test in turn; each test's is
// recorded from FreeImage_Rescale on x86-64.
struct Digest {
    uint64_t h = 0xcbf29ce484222325u;
    void add(const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3u;
    }
};

// The resampler's bytes against the reference (and, where the library is
// exact, FreeImage's); folded into the digest.
::testing::AssertionResult sameAsFreeImage(const ofPixels& in, int w, int h, Digest& digest) {
    const std::vector<unsigned char> expected = referenceRescale(in, w, h);
    ofPixels out;
    if (!ofResampleBicubic(in, out, w, h)) return ::testing::AssertionFailure() << "refused";
    if (out.getWidth() != size_t(w) || out.getHeight() != size_t(h) || out.getNumChannels() != in.getNumChannels() ||
        expected.size() != out.size())
        return ::testing::AssertionFailure() << "wrong shape";
    const size_t differ = size_t(std::mismatch(expected.begin(), expected.end(), out.getData()).first - expected.begin());
    if (differ != expected.size())
        return ::testing::AssertionFailure() << "first sample unlike the reference's at " << differ << " of "
                                             << expected.size();
#if RESAMPLE_TEST_LIVE_FREEIMAGE
    const std::vector<unsigned char> library = freeImageRescale(in, w, h);
    if (library.size() != expected.size()) return ::testing::AssertionFailure() << "FreeImage gave another shape";
    const size_t other = size_t(std::mismatch(library.begin(), library.end(), expected.begin()).first - library.begin());
    if (other != expected.size())
        return ::testing::AssertionFailure() << "FreeImage's sample " << other << " of " << expected.size() << " is "
                                             << int(library[other]) << ", the reference's " << int(expected[other]);
#endif
    digest.add(out.getData(), out.size());
    return ::testing::AssertionSuccess();
}

// a * b - p with p the rounded product: 0, unless the compiler fused the
// multiply into the subtraction and kept the product's rounding error.
double fusedResidue() {
    volatile double va = 1 + 0x1p-30, vb = 1 - 0x1p-30;
    const double a1 = va, b1 = vb;
    volatile double p = a1 * b1;
    const double a2 = va, b2 = vb;
    return a2 * b2 - p;
}

}  // namespace

// The reference's doubles are FreeImage's only while no multiply and add are fused.
TEST(Resample, ReferenceIsBuiltWithoutFusedMultiplyAdds) { EXPECT_EQ(fusedResidue(), 0.0); }

TEST(Resample, MatchesFreeImageOnChosenSizes) {
    struct Case { int w, h, W, H; };
    const Case cases[] = {
        {1, 1, 1, 1},     {1, 1, 7, 5},      {5, 7, 1, 1},     {300, 300, 1, 1},  {300, 2, 1, 1},
        {2, 2, 1, 1},     {8, 8, 4, 4},      {9, 7, 3, 2},     {100, 80, 33, 27}, {100, 80, 99, 79},
        {100, 80, 101, 81}, {100, 80, 100, 40}, {100, 80, 40, 80}, {100, 80, 100, 80}, {100, 80, 300, 80},
        {100, 80, 100, 240}, {64, 48, 200, 17}, {64, 48, 17, 200}, {3, 250, 250, 3}, {250, 3, 3, 250},
        {299, 211, 150, 106}, {37, 41, 111, 123}, {1, 300, 1, 7},  {300, 1, 7, 1},    {7, 1, 300, 1},
    };
    std::mt19937 rng(1);
    Digest digest;
    for (int c : {1, 3, 4})
        for (bool smooth : {false, true})
            for (const Case& k : cases) {
                SCOPED_TRACE(testing::Message() << c << " channels, " << (smooth ? "smooth " : "noise ") << k.w << "x"
                                                << k.h << " -> " << k.W << "x" << k.H);
                EXPECT_TRUE(sameAsFreeImage(makePicture(k.w, k.h, c, smooth, rng), k.W, k.H, digest));
            }
    EXPECT_EQ(digest.h, 0xe8d7712b9da2911au);
}

TEST(Resample, MatchesFreeImageOnRandomSizes) {
    std::mt19937 rng(20261215);
    Digest digest;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 1200; ++i) {
        const int c = (int[]){1, 3, 4}[i % 3];
        const int w = pick(1, 300), h = pick(1, 300);
        int W = pick(1, 300), H = pick(1, 300);
        switch (i / 3 % 6) {
            case 0: break;                                        // anything
            case 1: W = std::max(1, w * 2 / pick(3, 17)); H = std::max(1, h * 2 / pick(3, 17)); break;  // down
            case 2: W = w; break;                                 // height only
            case 3: H = h; break;                                 // width only
            case 4: W = w * pick(1, 4) + pick(0, 3); H = h + pick(1, 9); break;  // up
            default: W = pick(1, 2); H = pick(1, 3); break;       // next to nothing
        }
        const bool smooth = i % 2 == 1;
        SCOPED_TRACE(testing::Message() << c << " channels, " << (smooth ? "smooth " : "noise ") << w << "x" << h
                                        << " -> " << W << "x" << H);
        ASSERT_TRUE(sameAsFreeImage(makePicture(w, h, c, smooth, rng), W, H, digest));
    }
    EXPECT_EQ(digest.h, 0x2a620f62eec3148cu);
}

TEST(Resample, MatchesFreeImageOnLargePictures) {
    std::mt19937 rng(3);
    Digest digest;
    EXPECT_TRUE(sameAsFreeImage(makePicture(4000, 3000, 3, false, rng), 2000, 1500, digest));
    EXPECT_TRUE(sameAsFreeImage(makePicture(1531, 977, 4, true, rng), 128, 64, digest));
    EXPECT_TRUE(sameAsFreeImage(makePicture(640, 480, 1, false, rng), 1717, 1289, digest));
    EXPECT_EQ(digest.h, 0xb9f2c9c9d5f4c0b2u);
}

TEST(Resample, RefusesWhatItCannotFilter) {
    std::mt19937 rng(4);
    const ofPixels rgb = makePicture(4, 4, 3, false, rng);
    ofPixels out, two, empty;
    two.allocate(4, 4, 2);
    EXPECT_FALSE(ofResampleBicubic(rgb, out, 0, 3));
    EXPECT_FALSE(ofResampleBicubic(rgb, out, 3, -1));
    EXPECT_FALSE(ofResampleBicubic(two, out, 2, 2));
    EXPECT_FALSE(ofResampleBicubic(empty, out, 2, 2));
    EXPECT_FALSE(out.isAllocated());
}
