// What the decoder process costs: the same files decoded in this process
// (ofDecodeImageFile) and in a decoder process (ofDecodeImageFileInDecoder).
// The 8 x 8 PNG shows the process's own overhead (request, limits, filter,
// answer, end) once the decoder has started in a pause between loads; the
// 12-megapixel pictures add its memory and the samples' way through the pipe.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <FreeImage.h>

#include <cstdlib>
#include <string>

#include "ofDecoderProcess.h"
#include "ofImageCodec.h"

namespace {

// A noisy w x h RGB picture written by FreeImage.
std::string writePicture(int w, int h, FREE_IMAGE_FORMAT fif) {
    const std::string path = "/tmp/monocrop-decoder-bench-" + std::to_string(getpid()) + "-" + std::to_string(w) +
                             (fif == FIF_PNG ? ".png" : ".jpg");
    FIBITMAP* bmp = FreeImage_Allocate(w, h, 24);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(bmp, y);
        for (int x = 0; x < w * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = BYTE((x / 3 + y) / 16 + (seed >> 28));
        }
    }
    FreeImage_Save(fif, bmp, path.c_str(), 0);
    FreeImage_Unload(bmp);
    return path;
}

void decode(benchmark::State& state, int w, int h, FREE_IMAGE_FORMAT fif, bool inDecoder) {
    const std::string path = writePicture(w, h, fif);
    for (auto _ : state) {
        ofPixels px;
        const bool ok = inDecoder ? ofDecodeImageFileInDecoder(path, px) : ofDecodeImageFile(path, px);
        if (!ok) state.SkipWithError("the picture did not decode");
        benchmark::DoNotOptimize(px.getData());
        // Time for the next decoder to start, as between a user's loads.
        state.PauseTiming();
        usleep(100000);
        state.ResumeTiming();
    }
    unlink(path.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(decode, png_8x8_here, 8, 8, FIF_PNG, false)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, png_8x8_in_decoder, 8, 8, FIF_PNG, true)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, jpeg_4000x3000_here, 4000, 3000, FIF_JPEG, false)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, jpeg_4000x3000_in_decoder, 4000, 3000, FIF_JPEG, true)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, png_4000x3000_here, 4000, 3000, FIF_PNG, false)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, png_4000x3000_in_decoder, 4000, 3000, FIF_PNG, true)->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
