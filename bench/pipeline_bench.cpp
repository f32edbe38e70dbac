// One run of the picture pipeline on a 12-megapixel RGB picture, and a whole
// load (decode and the four runs) of a 12-megapixel JPEG and PNG.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <FreeImage.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ofApp.h"

namespace {
const int kW = 4000, kH = 3000;  // 12 megapixels

// A photo-like picture: smooth colour gradients with some noise.
std::vector<unsigned char> makePicture() {
    std::vector<unsigned char> px(size_t(kW) * kH * 3);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            unsigned char* p = &px[(size_t(y) * kW + x) * 3];
            const double fx = double(x) / kW, fy = double(y) / kH;
            const int base[3] = {int(255 * fx), int(255 * fy), int(128 + 100 * std::sin(6.28 * (fx + fy)))};
            for (int c = 0; c < 3; ++c) p[c] = (unsigned char)std::min(255, std::max(0, base[c] + noise(rng)));
        }
    return px;
}

struct Quiet {
    Quiet() { ofSetLogSink([](ofLogLevel, const std::string&, const std::string&) {}); }
};

std::unique_ptr<ofApp> makeApp() {
    static Quiet quiet;
    std::unique_ptr<ofApp> app(new ofApp());
    app->setup();
    return app;
}

void BM_UpdateImages(benchmark::State& state) {
    static const std::vector<unsigned char> picture = makePicture();
    auto app = makeApp();
    app->originalImage.setFromPixels(picture.data(), kW, kH, OF_IMAGE_COLOR);
    app->imgScale.setWithoutEventNotifications(float(state.range(0)) / 100.0f);
    app->updateImages();  // warm the buffers
    for (auto _ : state) {
        app->updateImages();
        benchmark::DoNotOptimize(app->ditheredImage.getPixels().getData());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UpdateImages)->Arg(100)->Arg(50)->ArgName("scale%")->Unit(benchmark::kMillisecond);

// The JPEG and the PNG are written once by FreeImage itself at its defaults.
std::string picturePath(FREE_IMAGE_FORMAT fif) {
    static std::string paths[2];
    std::string& path = paths[fif == FIF_PNG ? 1 : 0];
    if (!path.empty()) return path;
    path = "/tmp/monocrop-bench-" + std::to_string(getpid()) + (fif == FIF_PNG ? ".png" : ".jpg");
    if (fif == FIF_PNG) std::atexit([] { unlink(paths[1].c_str()); });
    else std::atexit([] { unlink(paths[0].c_str()); });
    const std::vector<unsigned char> px = makePicture();
    FIBITMAP* bmp = FreeImage_Allocate(kW, kH, 24);
    for (int y = 0; y < kH; ++y) {
        BYTE* row = FreeImage_GetScanLine(bmp, kH - 1 - y);
        for (int x = 0; x < kW; ++x) {
            const unsigned char* p = &px[(size_t(y) * kW + x) * 3];
            row[x * 3 + FI_RGBA_RED] = p[0];
            row[x * 3 + FI_RGBA_GREEN] = p[1];
            row[x * 3 + FI_RGBA_BLUE] = p[2];
        }
    }
    FreeImage_Save(fif, bmp, path.c_str(), 0);
    FreeImage_Unload(bmp);
    return path;
}

void load(benchmark::State& state, FREE_IMAGE_FORMAT fif) {
    auto app = makeApp();
    ofFileDialogResult result;
    result.filePath = picturePath(fif);
    result.fileName = fif == FIF_PNG ? "bench.png" : "bench.jpg";
    result.bSuccess = true;
    for (auto _ : state) {
        app->processOpenFileSelection(result);
        benchmark::DoNotOptimize(app->ditheredImage.getPixels().getData());
        if (state.range(0)) {  // a user's pace: a fifth of a second between loads
            state.PauseTiming();
            usleep(200000);
            state.ResumeTiming();
        }
    }
    if (!app->originalImage.isAllocated()) state.SkipWithError("the picture did not load");
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_LoadJpeg(benchmark::State& state) { load(state, FIF_JPEG); }
void BM_LoadPng(benchmark::State& state) { load(state, FIF_PNG); }
// paused 0: loads back to back; 1: with a pause between them, in which the
// decoder for the next load starts.
BENCHMARK(BM_LoadJpeg)->Arg(0)->Arg(1)->ArgName("paused")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng)->Arg(0)->Arg(1)->ArgName("paused")->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
