// ofResampleBicubic against FreeImage_Rescale(FILTER_BICUBIC), the library
// it replaces: the bytes must be the same for every size and channel count.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "ofResample.h"

namespace {

// What the toolkit did before: rows handed over bottom-up in 4-byte-aligned
// lines, 8 bits with the default grey palette, samples in our order.
std::vector<unsigned char> freeImageRescale(const ofPixels& in, int width, int height) {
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

::testing::AssertionResult sameAsFreeImage(const ofPixels& in, int w, int h) {
    const std::vector<unsigned char> expected = freeImageRescale(in, w, h);
    ofPixels out;
    if (!ofResampleBicubic(in, out, w, h)) return ::testing::AssertionFailure() << "refused";
    if (out.getWidth() != size_t(w) || out.getHeight() != size_t(h) || out.getNumChannels() != in.getNumChannels() ||
        expected.size() != out.size())
        return ::testing::AssertionFailure() << "wrong shape";
    const size_t differ = size_t(std::mismatch(expected.begin(), expected.end(), out.getData()).first - expected.begin());
    if (differ != expected.size())
        return ::testing::AssertionFailure() << "first different sample at " << differ << " of " << expected.size();
    return ::testing::AssertionSuccess();
}

}  // namespace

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
    for (int c : {1, 3, 4})
        for (bool smooth : {false, true})
            for (const Case& k : cases) {
                SCOPED_TRACE(testing::Message() << c << " channels, " << (smooth ? "smooth " : "noise ") << k.w << "x"
                                                << k.h << " -> " << k.W << "x" << k.H);
                EXPECT_TRUE(sameAsFreeImage(makePicture(k.w, k.h, c, smooth, rng), k.W, k.H));
            }
}

TEST(Resample, MatchesFreeImageOnRandomSizes) {
    std::mt19937 rng(20261215);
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
        ASSERT_TRUE(sameAsFreeImage(makePicture(w, h, c, smooth, rng), W, H));
    }
}

TEST(Resample, MatchesFreeImageOnLargePictures) {
    std::mt19937 rng(3);
    EXPECT_TRUE(sameAsFreeImage(makePicture(4000, 3000, 3, false, rng), 2000, 1500));
    EXPECT_TRUE(sameAsFreeImage(makePicture(1531, 977, 4, true, rng), 128, 64));
    EXPECT_TRUE(sameAsFreeImage(makePicture(640, 480, 1, false, rng), 1717, 1289));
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
