// The half-size resize of a 12-megapixel RGB picture: our resampler against
// FreeImage_Rescale, which gives the same bytes. Run on one core (taskset).
#include <benchmark/benchmark.h>

#include <FreeImage.h>

#include <cstring>
#include <random>
#include <vector>

#include "ofResample.h"

namespace {
// 4000 x 3000 gives 12,000,000 pixels, and halving both sides gives 2000 x 1500.
const int kW = 4000, kH = 3000;

const ofPixels& picture() {
    // The picture is built once, on the first call, and both benchmarks share it; that call
    // happens before each timed loop.
    static ofPixels p = [] {
        ofPixels px;
        px.allocate(kW, kH, 3);
        std::mt19937 rng(7);
        unsigned char* d = px.getData();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x, d += 3) {
                // The noise n runs from -12 to 12, and the fixed seed keeps every run's picture
                // the same.
                const int n = int(rng() % 25) - 12;
                // For example, x = 2000, y = 0, n = 0 gives {127, 0, 72}.
                const int v[3] = {x * 255 / kW + n, y * 255 / kH + n, (x + y) * 255 / (kW + kH) - n};
                for (int k = 0; k < 3; ++k) d[k] = (unsigned char)(v[k] < 0 ? 0 : v[k] > 255 ? 255 : v[k]);
            }
        return px;
    }();
    return p;
}

void BM_ResampleHalf(benchmark::State& state) {
    const ofPixels& in = picture();
    ofPixels out;
    for (auto _ : state) {
        ofResampleBicubic(in, out, kW / 2, kH / 2);
        benchmark::DoNotOptimize(out.getData());
    }
}
BENCHMARK(BM_ResampleHalf)->Unit(benchmark::kMillisecond);

// What the toolkit did before: the rows copied bottom-up, FreeImage's
// filter, and the result copied back.
void BM_FreeImageRescaleHalf(benchmark::State& state) {
    const ofPixels& in = picture();
    // The pitch is the row rounded up to a multiple of 4 bytes; 12000 is already one, so the two
    // are equal.
    const size_t row = size_t(kW) * 3, pitch = (row + 3) & ~size_t(3);
    std::vector<unsigned char> bits(pitch * kH);
    ofPixels out;
    for (auto _ : state) {
        // Source row y goes to buffer row kH - 1 - y, a bottom-up order.
        for (int y = 0; y < kH; ++y) std::memcpy(&bits[size_t(kH - 1 - y) * pitch], in.getData() + y * row, row);
        FIBITMAP* src = FreeImage_ConvertFromRawBitsEx(FALSE, bits.data(), FIT_BITMAP, kW, kH, int(pitch), 24,
                                                       FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
        FIBITMAP* dst = FreeImage_Rescale(src, kW / 2, kH / 2, FILTER_BICUBIC);
        out.allocate(kW / 2, kH / 2, 3);
        for (int y = 0; y < kH / 2; ++y)
            std::memcpy(out.getData() + size_t(y) * (row / 2), FreeImage_GetScanLine(dst, kH / 2 - 1 - y), row / 2);
        FreeImage_Unload(dst);
        FreeImage_Unload(src);
        benchmark::DoNotOptimize(out.getData());
    }
}
BENCHMARK(BM_FreeImageRescaleHalf)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
