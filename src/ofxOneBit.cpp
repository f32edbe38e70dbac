// The dithering engine. Every operation runs one frame within its call:
// prepare the images and the output buffer, compute the output samples, hand
// them to the destination, release the work buffers.
//
// Speed comes from the loop shapes, never from other arithmetic: ordered
// dithering compares bytes against a per-call table of thresholds, and error
// diffusion keeps its errors as whole numbers of 1/16 or 1/8 and walks several
// rows at once (see the notes on error diffusion below).
#include "ofxOneBit.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "ofSimd.h"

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
// q >= 127 * unit, and e = v or v - 255. In these units q, the errors and
// every share fit in 16 bits.
//
// The shares a row gives to the row below are summed from its last errors:
// at pixel x the share of (x - 1, y + 1) is complete. The per-row form below
// states the arithmetic; the SSE2 form runs bands of 16 rows at once.

// The row's last two errors, e1 at x - 1 and e2 at x - 2.
struct Recent { int32_t e1 = 0, e2 = 0; };

// Which error lines a row touches: the one from above (not for the top row),
// the next row's and the row after it's (not past the bottom row). A picture
// of h rows needs min(h - 1, 3) lines at once, so a single-row picture needs
// none however wide it is.
struct RowLines {
    const int32_t* in;
    int32_t* below;
    int32_t* below2;
};

// Floyd-Steinberg in units of 1/16: 7 to the right; 3, 5, 1 below. `in` holds
// the row's errors from above, `below` receives the next row's (column -1 is
// a pad that takes the lost share of (x - 1, y + 1) at x = 0).
struct FloydSteinberg {
    template <bool above, bool below, bool>
    static void row(const uint8_t* s, uint8_t* o, int w, const RowLines& l) {
        Recent r;
        for (int x = 0; x < w; ++x) {
            const int32_t q = 16 * s[x] + (above ? l.in[x] : 0) + 7 * r.e1;
            const int32_t v = q / 16;
            const int32_t e = v < 127 ? v : v - 255;
            o[x] = v < 127 ? 0 : 255;
            if (below) l.below[x - 1] = r.e2 + 5 * r.e1 + 3 * e;
            r.e2 = r.e1;
            r.e1 = e;
        }
        if (below) l.below[w - 1] = r.e2 + 5 * r.e1;
    }
};

// Atkinson in units of 1/8: one share to each of (x+1, y), (x+2, y),
// (x-1, y+1), (x, y+1), (x+1, y+1), (x, y+2). Row y is the first to give to
// line y + 2 (below2), row y + 1 adds to it later. The pad at column -1 of
// that line only absorbs lost shares; it starts at 0 with the line, so it
// holds one row's share at most and never grows with the height.
struct Atkinson {
    template <bool above, bool below, bool below2>
    static void row(const uint8_t* s, uint8_t* o, int w, const RowLines& l) {
        Recent r;
        if (below2) l.below2[-1] = 0;
        for (int x = 0; x < w; ++x) {
            const int32_t q = 8 * s[x] + (above ? l.in[x] : 0) + r.e1 + r.e2;
            const int32_t v = q / 8;
            const int32_t e = v < 127 ? v : v - 255;
            o[x] = v < 127 ? 0 : 255;
            if (below) l.below[x - 1] += r.e2 + r.e1 + e;
            if (below2) l.below2[x] = e;
            r.e2 = r.e1;
            r.e1 = e;
        }
        if (below) l.below[w - 1] += r.e2 + r.e1;
    }
};

// The row's kernel for the lines it has; the choice is made once a row.
template <class Kernel>
void diffuseRow(const uint8_t* s, uint8_t* o, int w, const RowLines& l, bool above, bool below, bool below2) {
    if (above && below && below2) return Kernel::template row<true, true, true>(s, o, w, l);
    if (!above && below && below2) return Kernel::template row<false, true, true>(s, o, w, l);
    if (above && below) return Kernel::template row<true, true, false>(s, o, w, l);
    if (!above && below) return Kernel::template row<false, true, false>(s, o, w, l);
    if (above) return Kernel::template row<true, false, false>(s, o, w, l);
    Kernel::template row<false, false, false>(s, o, w, l);
}

// One row after the other, through a ring of error lines (each with the pad
// at column -1): row y reads line y mod n and writes lines y + 1 and y + 2.
template <class Kernel> void diffuseRows(const uint8_t* src, uint8_t* out, int w, int h) {
    const size_t stride = size_t(w) + 1;
    const int ring = std::min(h - 1, 3);
    std::vector<int32_t> buffer(size_t(ring) * stride, 0);  // zero: rows 0 and 1 receive nothing from above
    auto line = [&](int y) { return &buffer[size_t((y - 1) % ring) * stride + 1]; };
    for (int y = 0; y < h; ++y) {
        const size_t at = size_t(y) * size_t(w);
        const bool above = y > 0, below = y + 1 < h, below2 = y + 2 < h;
        const RowLines l{above ? line(y) : nullptr, below ? line(y + 1) : nullptr, below2 ? line(y + 2) : nullptr};
        diffuseRow<Kernel>(src + at, out + at, w, l, above, below, below2);
    }
}

#if OF_SIMD_SSE2

// Rows in the 16-bit lanes of kGroups vectors, eight lanes a vector. Every
// share goes to the right in the same row or to a row below, at most one
// column to the left, so row y + 1 may run two pixels behind row y: when it
// visits x, row y has visited x + 1 and every share for (x, y + 1) from the
// rows above is in. At step t lane L visits x = t - 2L. The share lane L
// completes for the row below at step t is the one lane L + 1 needs at step
// t + 1, so it moves one lane up; Atkinson's share two rows down moves two
// lanes up from four steps back. The band's top lanes take their errors from
// the band above through short lines; a lane outside its row keeps errors of
// 0. Several vectors give the processor independent chains to overlap.
//
// Samples come in as rows of 16 columns, each row's load starting 2L columns
// back, and are transposed into 16 steps of eight lanes; the results go back
// the same way. Rows are copied into zero-padded band buffers so that loads
// and stores past the image's edges stay inside memory we own.

constexpr int kGroups = 2;
constexpr int kLanes = 8 * kGroups;
constexpr int kChunk = 16;                 // steps per transposition
constexpr int kLag = 2 * (kLanes - 1);     // how far the last lane runs behind the first
constexpr int kLeft = (kLag + 15) / 16 * 16;  // pad columns before column 0

// Lanes first..end-1 of one vector.
inline __m128i lanesFrom(int first, int end) {
    const __m128i index = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm_andnot_si128(_mm_cmpgt_epi16(_mm_set1_epi16(int16_t(first)), index),
                            _mm_cmpgt_epi16(_mm_set1_epi16(int16_t(end)), index));
}

// The lanes of vector g inside their rows at step t: 0 <= t - 2L < w, L < rows.
inline __m128i activeLanes(int g, int t, int w, int rows) {
    const int first = t >= w ? (t - w) / 2 + 1 : 0;
    const int end = std::min(t / 2 + 1, rows);
    return lanesFrom(std::max(first - 8 * g, 0), std::min(end - 8 * g, 8));
}

// v = q / 2^shift truncated toward zero (round up when q is negative).
template <int shift> inline __m128i truncShift(__m128i q) {
    return _mm_srai_epi16(_mm_add_epi16(q, _mm_srli_epi16(_mm_srai_epi16(q, 15), 16 - shift)), shift);
}

// e = v or v - 255 for a white pixel; 0 in lanes outside their rows.
template <int shift, bool masked> inline __m128i errorOf(__m128i q, __m128i white, __m128i active) {
    const __m128i e = _mm_sub_epi16(truncShift<shift>(q), _mm_and_si128(white, _mm_set1_epi16(255)));
    return masked ? _mm_and_si128(e, active) : e;
}

// Vector g's lanes moved up by n lanes, the lanes of vector g - 1 following.
template <int n> inline __m128i up(const __m128i* v, int g) {
    const __m128i shifted = _mm_slli_si128(v[g], 2 * n);
    return g == 0 ? shifted : _mm_or_si128(shifted, _mm_srli_si128(v[g - 1], 16 - 2 * n));
}

// The error lines between bands: what the band's lane 0 (and, for Atkinson,
// lane 1) still receives from the band above, by column.
struct BandLines {
    std::vector<int16_t> buffer;
    int16_t* in[3];
    int16_t* out[3];
    explicit BandLines(size_t columns) : buffer(6 * (columns + 2 * kLeft), 0) {
        for (int i = 0; i < 3; ++i) {
            in[i] = &buffer[size_t(i) * (columns + 2 * kLeft) + kLeft];
            out[i] = &buffer[size_t(i + 3) * (columns + 2 * kLeft) + kLeft];
        }
    }
    void swap() {
        for (int i = 0; i < 3; ++i) std::swap(in[i], out[i]);
    }
};

struct FloydSteinbergSse2 {
    // d: the shares each lane completed for the row below at the last step.
    __m128i d[kGroups] = {}, e1[kGroups] = {}, e2[kGroups] = {};

    template <bool masked> inline void step(const __m128i* s, const __m128i* active, BandLines& lines, int t, __m128i* white) {
        __m128i above[kGroups];
        for (int g = 0; g < kGroups; ++g) above[g] = up<1>(d, g);
        above[0] = _mm_or_si128(above[0], _mm_cvtsi32_si128(uint16_t(lines.in[0][t])));
        for (int g = 0; g < kGroups; ++g) {
            const __m128i q = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(s[g], 4), above[g]),
                                            _mm_sub_epi16(_mm_slli_epi16(e1[g], 3), e1[g]));
            white[g] = _mm_cmpgt_epi16(q, _mm_set1_epi16(127 * 16 - 1));
            const __m128i e = errorOf<4, masked>(q, white[g], active[g]);
            d[g] = _mm_add_epi16(_mm_add_epi16(e2[g], _mm_add_epi16(_mm_slli_epi16(e1[g], 2), e1[g])),
                                 _mm_add_epi16(_mm_slli_epi16(e, 1), e));
            e2[g] = e1[g];
            e1[g] = e;
        }
        // The last lane, at x = t - kLag, completed column x - 1 of the next band's first row.
        lines.out[0][t - kLag - 1] = int16_t(_mm_extract_epi16(d[kGroups - 1], 7));
    }
};

struct AtkinsonSse2 {
    __m128i d[kGroups] = {}, e1[kGroups] = {}, e2[kGroups] = {}, e3[kGroups] = {}, e4[kGroups] = {};

    template <bool masked> inline void step(const __m128i* s, const __m128i* active, BandLines& lines, int t, __m128i* white) {
        __m128i above[kGroups];
        for (int g = 0; g < kGroups; ++g) above[g] = _mm_add_epi16(up<1>(d, g), up<2>(e4, g));
        // Lane 0 from the band's two rows above, lane 1 from the last of them.
        const __m128i edge = _mm_insert_epi16(_mm_cvtsi32_si128(uint16_t(lines.in[0][t] + lines.in[1][t])), lines.in[2][t - 2], 1);
        above[0] = _mm_add_epi16(above[0], edge);
        __m128i e[kGroups];
        for (int g = 0; g < kGroups; ++g) {
            const __m128i q = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(s[g], 3), above[g]), _mm_add_epi16(e1[g], e2[g]));
            white[g] = _mm_cmpgt_epi16(q, _mm_set1_epi16(127 * 8 - 1));
            e[g] = errorOf<3, masked>(q, white[g], active[g]);
            d[g] = _mm_add_epi16(_mm_add_epi16(e2[g], e1[g]), e[g]);
            e4[g] = e3[g];
            e3[g] = e2[g];
            e2[g] = e1[g];
            e1[g] = e[g];
        }
        // The last lane's share for the row below, and the last two lanes' for two rows down.
        lines.out[0][t - kLag - 1] = int16_t(_mm_extract_epi16(d[kGroups - 1], 7));
        lines.out[1][t - kLag + 2] = int16_t(_mm_extract_epi16(e[kGroups - 1], 6));
        lines.out[2][t - kLag] = int16_t(_mm_extract_epi16(e[kGroups - 1], 7));
    }
};

// 8 rows of 16 bytes to 16 steps of 8 lanes: pairs[j] holds steps 2j, 2j + 1.
inline void rowsToSteps(const __m128i* r, __m128i* pairs) {
    __m128i a[8], b[8];
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            b[4 * i + 2 * k] = _mm_unpacklo_epi16(a[4 * i + k], a[4 * i + k + 2]);
            b[4 * i + 2 * k + 1] = _mm_unpackhi_epi16(a[4 * i + k], a[4 * i + k + 2]);
        }
    for (int k = 0; k < 4; ++k) {
        pairs[2 * k] = _mm_unpacklo_epi32(b[k], b[k + 4]);
        pairs[2 * k + 1] = _mm_unpackhi_epi32(b[k], b[k + 4]);
    }
}

// The way back: pairs[j] holds, per 16-bit lane, step 2j in the low byte and
// step 2j + 1 in the high byte; r[lane] receives the lane's 16 steps.
inline void stepsToRows(const __m128i* pairs, __m128i* r) {
    __m128i f[8], g[8];
    for (int i = 0; i < 4; ++i) {
        f[2 * i] = _mm_unpacklo_epi16(pairs[2 * i], pairs[2 * i + 1]);
        f[2 * i + 1] = _mm_unpackhi_epi16(pairs[2 * i], pairs[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            g[4 * k + 2 * i] = _mm_unpacklo_epi32(f[4 * k + i], f[4 * k + i + 2]);
            g[4 * k + 2 * i + 1] = _mm_unpackhi_epi32(f[4 * k + i], f[4 * k + i + 2]);
        }
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = _mm_unpacklo_epi64(g[i], g[i + 4]);
        r[2 * i + 1] = _mm_unpackhi_epi64(g[i], g[i + 4]);
    }
}

// 16 steps from t0 on: pairs[g][j] comes in with the samples of steps 2j and
// 2j + 1 (bytes, eight lanes each) and goes out with their white masks, step
// 2j in the low and 2j + 1 in the high byte of each lane.
template <bool masked, class Kernel>
inline void runChunk(Kernel& kernel, __m128i (*pairs)[8], BandLines& lines, int t0, int w, int rows) {
    const __m128i zero = _mm_setzero_si128();
    __m128i active[2][kGroups], s[2][kGroups], white[2][kGroups];
    for (int j = 0; j < kChunk / 2; ++j) {
        for (int k = 0; k < 2; ++k) {
            const int t = t0 + 2 * j + k;
            for (int g = 0; g < kGroups; ++g) {
                active[k][g] = masked ? activeLanes(g, t, w, rows) : zero;
                s[k][g] = k == 0 ? _mm_unpacklo_epi8(pairs[g][j], zero) : _mm_unpackhi_epi8(pairs[g][j], zero);
            }
            kernel.template step<masked>(s[k], active[k], lines, t, white[k]);
        }
        for (int g = 0; g < kGroups; ++g) pairs[g][j] = _mm_or_si128(_mm_srli_epi16(white[0][g], 8), _mm_slli_epi16(white[1][g], 8));
    }
}

template <class Kernel> void diffuseBands(const uint8_t* src, uint8_t* out, int w, int h) {
    const int steps = w + kLag + 1;  // the last lane completes its last share at x = w
    const int chunks = (steps + kChunk - 1) / kChunk;
    const size_t rowLen = kLeft + size_t(chunks) * kChunk;
    // The results of a chunk go back where its samples were loaded from: no
    // later load reads those columns again, so one buffer serves both.
    std::vector<uint8_t> samples(kLanes * rowLen, 0);
    BandLines lines(size_t(chunks) * kChunk);
    for (int y = 0; y < h; y += kLanes) {
        const int rows = std::min(kLanes, h - y);
        for (int r = 0; r < kLanes; ++r) {
            uint8_t* band = &samples[r * rowLen + kLeft];
            if (r < rows) std::memcpy(band, src + size_t(y + r) * size_t(w), size_t(w));
            else std::memset(band, 0, size_t(w));
        }
        Kernel kernel;
        for (int c = 0; c < chunks; ++c) {
            const int t0 = c * kChunk;
            __m128i pairs[kGroups][8];
            for (int g = 0; g < kGroups; ++g) {
                __m128i r[8];
                for (int i = 0; i < 8; ++i) {
                    const int lane = 8 * g + i;
                    r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&samples[lane * rowLen + kLeft + t0 - 2 * lane]));
                }
                rowsToSteps(r, pairs[g]);
            }
            if (rows == kLanes && t0 >= kLag && t0 + kChunk <= w) runChunk<false>(kernel, pairs, lines, t0, w, rows);
            else runChunk<true>(kernel, pairs, lines, t0, w, rows);
            for (int g = 0; g < kGroups; ++g) {
                __m128i r[8];
                stepsToRows(pairs[g], r);
                for (int i = 0; i < 8; ++i) {
                    const int lane = 8 * g + i;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(&samples[lane * rowLen + kLeft + t0 - 2 * lane]), r[i]);
                }
            }
        }
        for (int r = 0; r < rows; ++r) std::memcpy(out + size_t(y + r) * size_t(w), &samples[r * rowLen + kLeft], size_t(w));
        lines.swap();
    }
}

// Narrow images gain nothing from the bands, and pictures of fewer rows than
// a band would fill most of its lanes with nothing (and its buffers with 16
// rows the picture does not have): both go row by row.
constexpr int kBandMinWidth = 16;
bool useBands(int w, int h) { return w >= kBandMinWidth && h >= kLanes; }

#endif

void floydSteinberg(const uint8_t* src, uint8_t* out, int w, int h) {
#if OF_SIMD_SSE2
    if (useBands(w, h)) return diffuseBands<FloydSteinbergSse2>(src, out, w, h);
#endif
    diffuseRows<FloydSteinberg>(src, out, w, h);
}

void atkinson(const uint8_t* src, uint8_t* out, int w, int h) {
#if OF_SIMD_SSE2
    if (useBands(w, h)) return diffuseBands<AtkinsonSse2>(src, out, w, h);
#endif
    diffuseRows<Atkinson>(src, out, w, h);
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

// Every operation releases its buffers itself; only a preparation called on
// its own would leave some here.
ofxOneBit::~ofxOneBit() { release(); }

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
    floydSteinberg(sourcePixels, outputPixels, w, h);
    destination.setFromPixels(outputPixels, w, h, OF_IMAGE_GRAYSCALE, true);
}

void ofxOneBit::dither_atkinson(ofImage& source, ofImage& destination) {
    CallScope scope{*this};
    prepImagesForGreyscale(source, destination);
    if (!outputPixels) return;
    const int w = sizeOf(source.getWidth());
    const int h = sizeOf(source.getHeight());
    atkinson(sourcePixels, outputPixels, w, h);
    destination.setFromPixels(outputPixels, w, h, OF_IMAGE_GRAYSCALE, true);
}
