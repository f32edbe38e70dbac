// The three dithering operations on 12- and 24-megapixel greyscale pictures
// (a smooth gradient with noise), destination already of the right size as in
// the application's steady state. "MP/s" is megapixels per second; "peak_MiB"
// is the most heap memory one call held at once beyond what was held before
// it, counted through the replaced global operator new and delete below.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "ofxOneBit.h"

namespace {
std::atomic<size_t> heapNow{0}, heapPeak{0};

void counted(void* p) {
    const size_t now = heapNow += malloc_usable_size(p);
    size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {}
}
}  // namespace

void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    counted(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    heapNow -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

// A photo-like grey picture: a diagonal gradient with a slow ripple and noise.
ofImage makePicture(int w, int h) {
    std::vector<unsigned char> px(size_t(w) * h);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> noise(-20, 20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int v = int(255 * (0.5 * fx + 0.5 * fy) + 30 * std::sin(12.0 * fx) * std::cos(9.0 * fy)) + noise(rng);
            px[size_t(y) * w + x] = (unsigned char)std::min(255, std::max(0, v));
        }
    ofImage img;
    img.setFromPixels(px.data(), w, h, OF_IMAGE_GRAYSCALE);
    return img;
}

ofImage& picture(int megapixels) {
    if (megapixels == 12) {
        static ofImage mp12 = makePicture(4000, 3000);
        return mp12;
    }
    static ofImage mp24 = makePicture(6000, 4000);
    return mp24;
}

template <class Dither> void run(benchmark::State& state, Dither dither) {
    ofImage& source = picture(int(state.range(0)));
    ofxOneBit engine;
    ofImage destination;
    dither(engine, source, destination);  // the destination gets its size once

    const size_t before = heapNow.load();
    heapPeak = before;
    dither(engine, source, destination);
    const double peakMiB = double(heapPeak.load() - before) / (1024.0 * 1024.0);

    for (auto _ : state) {
        dither(engine, source, destination);
        benchmark::DoNotOptimize(destination.getPixels().getData());
    }
    const double mp = double(source.getWidth()) * source.getHeight() * 1e-6;
    state.counters["MP/s"] = benchmark::Counter(mp, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = peakMiB;
}

void BM_Ordered8(benchmark::State& state) {
    run(state, [](ofxOneBit& e, ofImage& s, ofImage& d) { e.dither_ordered(s, d, 8); });
}
void BM_FloydSteinberg(benchmark::State& state) {
    run(state, [](ofxOneBit& e, ofImage& s, ofImage& d) { e.dither_floyd_steinberg(s, d); });
}
void BM_Atkinson(benchmark::State& state) {
    run(state, [](ofxOneBit& e, ofImage& s, ofImage& d) { e.dither_atkinson(s, d); });
}

BENCHMARK(BM_Ordered8)->Arg(12)->Arg(24)->ArgName("MP")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloydSteinberg)->Arg(12)->Arg(24)->ArgName("MP")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Atkinson)->Arg(12)->Arg(24)->ArgName("MP")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
