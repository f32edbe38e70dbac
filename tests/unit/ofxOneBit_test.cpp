// The dithering engine: thresholds, error-diffusion cases, the destination
// contract, and the fast loops against literal floating-point forms of the
// arithmetic on many random images.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ofxOneBit.h"

namespace {

using Samples = std::vector<uint8_t>;

ofImage greyImage(const Samples& s, int w, int h) {
    ofImage img;
    img.setFromPixels(s.data(), w, h, OF_IMAGE_GRAYSCALE);
    return img;
}

Samples samplesOf(ofImage& img) {
    const uint8_t* p = img.getPixels().getData();
    return Samples(p, p + img.getPixels().size());
}

const uint8_t kBayer2[4] = {1, 3, 4, 2};
const uint8_t kBayer3[9] = {3, 7, 4, 6, 1, 9, 2, 8, 5};
const uint8_t kBayer4[16] = {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6};
const uint8_t kBayer8[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22};

// --- literal forms, each step as the arithmetic is defined --------------------

Samples literalOrdered(const Samples& src, int w, int h, int n) {
    const uint8_t* matrix = n == 2 ? kBayer2 : n == 3 ? kBayer3 : n == 4 ? kBayer4 : n == 8 ? kBayer8 : nullptr;
    const int nn = n * n;
    const double d = double(nn);
    Samples out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            const int m = matrix ? matrix[(y % n) * n + x % n] : 0;
            const int t = int(((double(m) - 0.5) / d) * 255.0);
            out[i] = src[i] > t ? 255 : 0;
        }
    return out;
}

struct Share { int dx, dy; double weight; };

Samples literalDiffusion(const Samples& src, int w, int h, const std::vector<Share>& shares, bool oneProduct) {
    Samples out(src);
    std::vector<float> err(src.size(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            const float s = float(out[i]) + err[i];
            const int v = int(s);
            out[i] = v < 127 ? 0 : 255;
            const int e = v - out[i];
            const double once = double(e) * shares[0].weight;
            for (const Share& sh : shares) {
                const int nx = x + sh.dx, ny = y + sh.dy;
                if (nx < 0 || nx >= w || ny >= h) continue;
                const int j = ny * w + nx;
                const double product = oneProduct ? once : double(e) * sh.weight;
                err[j] = float(double(err[j]) + product);
            }
        }
    return out;
}

Samples literalFloydSteinberg(const Samples& src, int w, int h) {
    return literalDiffusion(src, w, h, {{1, 0, 0.4375}, {-1, 1, 0.1875}, {0, 1, 0.3125}, {1, 1, 0.0625}}, false);
}

Samples literalAtkinson(const Samples& src, int w, int h) {
    return literalDiffusion(src, w, h, {{1, 0, 0.125}, {2, 0, 0.125}, {-1, 1, 0.125}, {0, 1, 0.125}, {1, 1, 0.125}, {0, 2, 0.125}}, true);
}

// --- the operations under test ---------------------------------------------

struct Method {
    std::string name;
    std::function<void(ofxOneBit&, ofImage&, ofImage&)> run;
    std::function<Samples(const Samples&, int, int)> literal;
};

Method ordered(int n) {
    return {"ordered n=" + std::to_string(n), [n](ofxOneBit& e, ofImage& s, ofImage& d) { e.dither_ordered(s, d, n); },
            [n](const Samples& s, int w, int h) { return literalOrdered(s, w, h, n); }};
}
const Method kFloydSteinberg{"floyd-steinberg", [](ofxOneBit& e, ofImage& s, ofImage& d) { e.dither_floyd_steinberg(s, d); },
                             literalFloydSteinberg};
const Method kAtkinson{"atkinson", [](ofxOneBit& e, ofImage& s, ofImage& d) { e.dither_atkinson(s, d); }, literalAtkinson};

std::vector<Method> allMethods() {
    std::vector<Method> m = {kFloydSteinberg, kAtkinson};
    for (int n : {2, 3, 4, 8, 1, 5, 7, 11, 12, 300, 46340, -3, -8}) m.push_back(ordered(n));
    return m;
}

Samples dither(const Method& m, const Samples& src, int w, int h) {
    ofxOneBit engine;
    ofImage s = greyImage(src, w, h), d;
    m.run(engine, s, d);
    return samplesOf(d);
}

std::string picture(const Samples& s, int w) {
    std::string p;
    for (size_t i = 0; i < s.size(); ++i) p += std::string(i % size_t(w) == 0 ? "/" : "") + (s[i] ? "#" : ".");
    return p;
}

}  // namespace

TEST(OneBit, ConstructorFillsTheMatricesAndStartsWithNullPointers) {
    ofxOneBit e;
    EXPECT_EQ(0, std::memcmp(e.bayer2, kBayer2, 4));
    EXPECT_EQ(0, std::memcmp(e.bayer3, kBayer3, 9));
    EXPECT_EQ(0, std::memcmp(e.bayer4, kBayer4, 16));
    EXPECT_EQ(0, std::memcmp(e.bayer8, kBayer8, 64));
    EXPECT_EQ(e.sourcePixels, nullptr);
    EXPECT_EQ(e.outputPixels, nullptr);
}

// Uniform n x n sources of every value find, at each position, the lowest
// sample that comes out white: t + 1 for the threshold t (strict comparison),
// 0 where t is negative.
TEST(OneBitOrdered, ThresholdTablesAndStrictComparison) {
    const struct { int n; std::vector<int> t; } cases[] = {
        {2, {31, 159, 223, 95}},
        {3, {70, 184, 99, 155, 14, 240, 42, 212, 127}},
        {4, {7, 135, 39, 167, 199, 71, 231, 103, 55, 183, 23, 151, 247, 119, 215, 87}},
        {8, {1,   193, 49,  241, 13,  205, 61,  253, 129, 65,  177, 113, 141, 77,  189, 125, 33,  225, 17,  209, 45, 237,
             29,  221, 161, 97,  145, 81,  173, 109, 157, 93,  9,   201, 57,  249, 5,   197, 53,  245, 137, 73,  185, 121,
             133, 69,  181, 117, 41,  233, 25,  217, 37,  229, 21,  213, 169, 105, 153, 89,  165, 101, 149, 85}},
        // No matrix: m = 0 at every position, t by n alone; a negative n as its magnitude.
        {1, {-127}}, {5, {-5}}, {6, {-3}}, {7, {-2}}, {9, {-1}}, {10, {-1}}, {11, {-1}}, {12, {0}}, {46340, {0}},
        {-3, {-1}}, {-8, {-1}}, {-12, {0}},
        // Left to the engine: n = 0 makes every sample white; past 46340 the
        // square is taken in double precision, which gives t = 0 as from 12 on.
        {0, {-1}}, {46341, {0}}, {65536, {0}}, {INT_MAX, {0}}, {INT_MIN, {0}},
    };
    ofxOneBit engine;
    for (const auto& c : cases) {
        SCOPED_TRACE("n=" + std::to_string(c.n));
        const int size = c.t.size() == 1 ? 3 : c.n;  // no matrix: a 3 x 3 shows it is uniform
        std::vector<int> lowestWhite(size_t(size) * size, 256);
        for (int v = 255; v >= 0; --v) {
            ofImage src = greyImage(Samples(size_t(size) * size, uint8_t(v)), size, size), dst;
            engine.dither_ordered(src, dst, c.n);
            const Samples out = samplesOf(dst);
            for (size_t i = 0; i < out.size(); ++i)
                if (out[i] == 255) {
                    lowestWhite[i] = v;
                } else {
                    ASSERT_EQ(out[i], 0);
                }
        }
        for (size_t i = 0; i < lowestWhite.size(); ++i) {
            const int t = c.t.size() == 1 ? c.t[0] : c.t[i];
            EXPECT_EQ(lowestWhite[i], std::max(t + 1, 0)) << "position " << i;
        }
    }
}

TEST(OneBitDiffusion, TabledCases) {
    const struct { const Method& m; int w, h; Samples src, out; } cases[] = {
        {kFloydSteinberg, 2, 1, {100, 100}, {0, 255}},
        {kFloydSteinberg, 3, 1, {127, 127, 127}, {255, 0, 255}},
        {kAtkinson, 3, 1, {127, 127, 127}, {255, 0, 0}},
        {kFloydSteinberg, 4, 1, {126, 126, 126, 126}, {0, 255, 0, 255}},
        {kAtkinson, 4, 1, {126, 126, 126, 126}, {0, 255, 255, 0}},
        {kFloydSteinberg, 1, 4, {100, 100, 100, 100}, {0, 255, 0, 0}},
        {kAtkinson, 1, 4, {100, 100, 100, 100}, {0, 0, 0, 255}},
        {kFloydSteinberg, 2, 2, {127, 127, 127, 127}, {255, 0, 0, 255}},
        {kAtkinson, 2, 2, {127, 127, 127, 127}, {255, 0, 0, 255}},
        // A sum in (-1, 0) truncates to 0: black, and no error passes on (the
        // last pixel would turn black if -1 did).
        {kFloydSteinberg, 3, 1, {254, 0, 127}, {255, 0, 255}},
        {kAtkinson, 4, 1, {254, 0, 0, 127}, {255, 0, 0, 255}},
        // Shares past the right edge are lost, none wrap to the next row.
        {kFloydSteinberg, 2, 2, {0, 239, 130, 0}, {0, 255, 255, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m.name + " " + picture(c.src, c.w));
        EXPECT_EQ(dither(c.m, c.src, c.w, c.h), c.out);
    }
}

TEST(OneBitDiffusion, Uniform8x8) {
    const struct { const Method& m; uint8_t value; int white; const char* pattern; } cases[] = {
        {kFloydSteinberg, 128, 32, "/#.#.#.#./.#.#.#.#/#.#.#.#./.#.#.#.#/#.#.#.#./.#.#.#.#/#.#.#.#./.#.#.#.#"},
        {kAtkinson, 128, 32, "/#..##..#/.##..##./.##..##./#..##..#/#..##..#/.##..##./.##..##./#..##..#"},
        {kFloydSteinberg, 64, 14, nullptr}, {kAtkinson, 64, 9, nullptr},
        {kFloydSteinberg, 192, 50, nullptr}, {kAtkinson, 192, 56, nullptr},
        {kFloydSteinberg, 0, 0, nullptr}, {kAtkinson, 0, 0, nullptr},
        {kFloydSteinberg, 255, 64, nullptr}, {kAtkinson, 255, 64, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m.name + " of " + std::to_string(c.value));
        const Samples out = dither(c.m, Samples(64, c.value), 8, 8);
        EXPECT_EQ(std::count(out.begin(), out.end(), 255), c.white);
        if (c.pattern) {
            EXPECT_EQ(picture(out, 8), c.pattern);
        }
    }
}

TEST(OneBitDiffusion, OnePixelIsWhiteFrom127) {
    for (const Method* m : {&kFloydSteinberg, &kAtkinson})
        for (int v = 0; v < 256; ++v) EXPECT_EQ(dither(*m, {uint8_t(v)}, 1, 1), Samples{uint8_t(v < 127 ? 0 : 255)}) << m->name << " " << v;
}

// The fast loops (byte thresholds; whole-number errors in a wavefront of rows)
// against the literal forms, on random images of random sizes and kinds.
TEST(OneBit, MatchesLiteralArithmeticOnRandomImages) {
    std::mt19937 rng(20240611);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::vector<Method> methods = allMethods();
    ofxOneBit engine;  // one engine throughout: nothing may carry over between calls
    ofImage dst;
    for (int round = 0; round < 600; ++round) {
        int w = uniform(1, 100), h = uniform(1, 40);
        if (round < 9) { w = 1 + round % 3; h = 1 + round / 3; }  // every size up to 3 x 3
        else if (round == 9) { w = 33000; h = 18; }                // columns beyond 16-bit counts
        else if (round % 10 == 0) { w = uniform(1, 3); h = uniform(1, 80); }
        else if (round % 10 == 1) { w = uniform(1, 300); h = uniform(1, 3); }
        else if (round % 20 == 2) { w = uniform(200, 700); h = uniform(5, 50); }
        const int kind = round % 7;
        Samples src(size_t(w) * h);
        const int base = uniform(0, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int v = 0;
                switch (kind) {
                    case 0: v = uniform(0, 255); break;                                   // uniform noise
                    case 1: v = uniform(0, 1) * 255; break;                               // black and white noise
                    case 2: v = (x * 255) / std::max(w - 1, 1); break;                    // horizontal ramp
                    case 3: v = (x + 2 * y) * 255 / std::max(w + 2 * h - 3, 1); break;    // diagonal ramp
                    case 4: v = base; break;                                              // flat
                    case 5: v = std::min(255, std::max(0, 127 + uniform(-3, 3))); break;  // at the threshold
                    default: { const int ex[] = {0, 1, 2, 126, 127, 128, 253, 254, 255}; v = ex[uniform(0, 8)]; }
                }
                src[size_t(y) * w + x] = uint8_t(v);
            }
        ofImage image = greyImage(src, w, h);
        for (const Method& m : methods) {
            m.run(engine, image, dst);
            const Samples want = m.literal(src, w, h);
            ASSERT_EQ(samplesOf(dst), want) << m.name << " round " << round << " " << w << "x" << h << " kind " << kind;
            ASSERT_EQ(engine.sourcePixels, nullptr);
            ASSERT_EQ(engine.outputPixels, nullptr);
        }
        ASSERT_EQ(samplesOf(image), src);
    }
}

// Whatever the destination was, it becomes a greyscale image of the source's
// size with the dithered samples; one that already fits keeps its buffer.
TEST(OneBit, DestinationContract) {
    const int w = 13, h = 9;
    Samples src(size_t(w) * h);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37 % 256);
    const struct { const char* name; std::function<void(ofImage&)> make; bool keepsBuffer; } destinations[] = {
        {"never allocated", [](ofImage&) {}, false},
        {"cleared", [](ofImage& d) { d.allocate(w, h, OF_IMAGE_GRAYSCALE); d.clear(); }, false},
        {"grey of another size", [](ofImage& d) { d.allocate(w + 1, h, OF_IMAGE_GRAYSCALE); }, false},
        {"grey, transposed", [](ofImage& d) { d.allocate(h, w, OF_IMAGE_GRAYSCALE); }, false},
        {"RGB of the same size", [](ofImage& d) { d.allocate(w, h, OF_IMAGE_COLOR); }, false},
        {"RGBA of the same size", [](ofImage& d) { d.allocate(w, h, OF_IMAGE_COLOR_ALPHA); }, false},
        {"grey of the same size", [](ofImage& d) { d.allocate(w, h, OF_IMAGE_GRAYSCALE); }, true},
    };
    for (const Method& m : {kFloydSteinberg, kAtkinson, ordered(8), ordered(3)})
        for (const auto& d : destinations) {
            SCOPED_TRACE(m.name + ", destination " + d.name);
            ofxOneBit engine;
            ofImage source = greyImage(src, w, h), dst;
            d.make(dst);
            const uint8_t* before = dst.getPixels().getData();
            m.run(engine, source, dst);
            EXPECT_EQ(dst.getImageType(), OF_IMAGE_GRAYSCALE);
            EXPECT_EQ(dst.getWidth(), float(w));
            EXPECT_EQ(dst.getHeight(), float(h));
            EXPECT_EQ(dst.getPixels().getNumChannels(), 1u);
            EXPECT_EQ(samplesOf(dst), m.literal(src, w, h));
            if (d.keepsBuffer) {
                EXPECT_EQ(dst.getPixels().getData(), before);
            }
            EXPECT_EQ(samplesOf(source), src);
            EXPECT_EQ(engine.sourcePixels, nullptr);
            EXPECT_EQ(engine.outputPixels, nullptr);
        }
}

// A colour source is dithered from its greyscale conversion and stays as it
// was; the source may also be the destination, grey or colour.
TEST(OneBit, ColourSourcesAndSourceAsDestination) {
    const int w = 11, h = 7;
    std::mt19937 rng(5);
    for (const ofImageType type : {OF_IMAGE_GRAYSCALE, OF_IMAGE_COLOR, OF_IMAGE_COLOR_ALPHA}) {
        const size_t channels = type == OF_IMAGE_GRAYSCALE ? 1 : type == OF_IMAGE_COLOR ? 3 : 4;
        Samples px(size_t(w) * h * channels);
        for (uint8_t& v : px) v = uint8_t(rng());
        ofImage colour;
        colour.setFromPixels(px.data(), w, h, type);
        ofImage converted = colour;
        converted.setImageType(OF_IMAGE_GRAYSCALE);
        const Samples grey = samplesOf(converted);
        for (const Method& m : {kFloydSteinberg, kAtkinson, ordered(8), ordered(2)}) {
            SCOPED_TRACE(m.name + ", source type " + std::to_string(type));
            const Samples want = m.literal(grey, w, h);
            ofxOneBit engine;
            ofImage source = colour, dst;
            m.run(engine, source, dst);
            EXPECT_EQ(samplesOf(dst), want);
            EXPECT_EQ(source.getImageType(), type);
            EXPECT_EQ(samplesOf(source), px);

            ofImage same = colour;
            m.run(engine, same, same);
            EXPECT_EQ(same.getImageType(), OF_IMAGE_GRAYSCALE);
            EXPECT_EQ(samplesOf(same), want);
            EXPECT_EQ(engine.sourcePixels, nullptr);
            EXPECT_EQ(engine.outputPixels, nullptr);
        }
    }
}

// A source without pixels leaves the destination cleared (size 0, type
// undefined); nothing is read or written out of bounds.
TEST(OneBit, EmptySourceClearsTheDestination) {
    const struct { const char* name; std::function<void(ofImage&)> make; } sources[] = {
        {"never allocated", [](ofImage&) {}},
        {"cleared", [](ofImage& s) { s.allocate(4, 4, OF_IMAGE_GRAYSCALE); s.clear(); }},
        {"0 x 5 grey", [](ofImage& s) { s.allocate(0, 5, OF_IMAGE_GRAYSCALE); }},
        {"5 x 0 RGB", [](ofImage& s) { s.allocate(5, 0, OF_IMAGE_COLOR); }},
        {"4 x 4 of no type", [](ofImage& s) { s.allocate(4, 4, OF_IMAGE_UNDEFINED); }},
    };
    for (const Method& m : {kFloydSteinberg, kAtkinson, ordered(8)})
        for (const auto& s : sources) {
            SCOPED_TRACE(m.name + ", source " + s.name);
            ofxOneBit engine;
            ofImage source, dst;
            s.make(source);
            dst.allocate(3, 3, OF_IMAGE_GRAYSCALE);
            m.run(engine, source, dst);
            EXPECT_FALSE(dst.isAllocated());
            EXPECT_EQ(dst.getImageType(), OF_IMAGE_UNDEFINED);
            EXPECT_EQ(dst.getWidth(), 0.0f);
            EXPECT_EQ(engine.sourcePixels, nullptr);
            EXPECT_EQ(engine.outputPixels, nullptr);
        }
}

// The preparation on its own: a grey source is read in place, the destination
// takes the source's size, and the output buffer waits for the computation.
TEST(OneBit, PreparationReadsAGreySourceInPlace) {
    ofImage source = greyImage(Samples(6 * 4, 9), 6, 4), dst;
    {
        ofxOneBit engine;
        engine.prepImagesForGreyscale(source, dst);
        EXPECT_EQ(engine.sourcePixels, source.getPixels().getData());
        EXPECT_NE(engine.outputPixels, nullptr);
        EXPECT_EQ(dst.getImageType(), OF_IMAGE_GRAYSCALE);
        EXPECT_EQ(dst.getWidth(), 6.0f);
        EXPECT_EQ(dst.getHeight(), 4.0f);
        engine.prepImagesForGreyscale(source, dst);  // a second one frees the first's buffer
        engine.dither_atkinson(source, dst);
        EXPECT_EQ(engine.sourcePixels, nullptr);
        EXPECT_EQ(engine.outputPixels, nullptr);
        engine.prepImagesForGreyscale(source, dst);
    }  // the engine goes with a prepared buffer: nothing leaks (the sanitizer run checks)
    EXPECT_EQ(samplesOf(dst), Samples(6 * 4, 0));  // the last preparation left the fitting destination as it was
}

// A column of 159 settles at once into white pixels whose error of -128 goes
// down the column; the cells that only absorb lost shares must not add that
// up over the rows (tens of millions of them overflowed a 32-bit sum, which
// the sanitizer run reports), and every row stays white to the bottom.
TEST(OneBitDiffusion, TallColumnLosesItsLeftSharesWithoutAddingThemUp) {
    const int h = 50400000;  // 3 x 2^31 / 128 rows, past the old overflow
    const Samples top = literalAtkinson(Samples(64, 159), 1, 64);
    ofImage source = greyImage(Samples(size_t(h), 159), 1, h), dst;
    ofxOneBit engine;
    engine.dither_atkinson(source, dst);
    const uint8_t* out = dst.getPixels().getData();
    EXPECT_EQ(Samples(out, out + 64), top);
    EXPECT_EQ(std::count(out + 64, out + h, 255), h - 64);
}
