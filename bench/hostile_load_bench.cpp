// Whole loads (decode and the four pipeline runs, as the Open button does)
// of files that declare a large or costly picture inside the pixel bound,
// then any Scale steps, each in a child process of its own so that
// "peak_MiB" is the largest peak resident memory of that program (start-up
// included) and of the decoder processes it started, and "decoder_MiB" the
// decoders' alone (a decoder's counts from the program's peak at its start,
// which it shares until its executable replaces it). While a decoder runs,
// its address-space limit holds it and the program together within 2 GiB.
// "loaded" is 1 when the picture opened, 0 when the load was refused with
// its error line. The time is that of the loads and the steps. The files
// are made on first use in a folder under /tmp and kept there for later runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FreeImage.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "hostile_pictures.h"
#include "ofApp.h"

namespace {

bool writeBytes(const std::string& path, const hostile::Bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(b.data(), 1, b.size(), f);
    return std::fclose(f) == 0;
}

hostile::Bytes readBytes(const std::string& path) {
    hostile::Bytes b;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[1 << 16];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.insert(b.end(), buf, buf + n);
        std::fclose(f);
    }
    return b;
}

// A small baseline JPEG from FreeImage's own encoder.
hostile::Bytes smallJpeg(int w, int h) {
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) FreeImage_GetScanLine(dib, y)[x] = BYTE((x * 7 + y * 3) & 255);
    FIMEMORY* mem = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_JPEG, dib, mem, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(mem, &data, &size);
    hostile::Bytes out(data, data + size);
    FreeImage_CloseMemory(mem);
    FreeImage_Unload(dib);
    return out;
}

// A 1 x 1 24-bit BMP with a 124-byte header, its file grown to 1 GiB (a
// sparse tail of zeros).
bool writeTailedBmp(const std::string& path) {
    hostile::Bytes b = {'B', 'M'};
    hostile::le(b, 14 + 124 + 4, 4);
    hostile::le(b, 0, 4);
    hostile::le(b, 14 + 124, 4);
    hostile::le(b, 124, 4);
    hostile::le(b, 1, 4);
    hostile::le(b, 1, 4);
    hostile::le(b, 1, 2);
    hostile::le(b, 24, 2);
    b.resize(14 + 124, 0);
    b.insert(b.end(), {10, 200, 90, 0});
    return writeBytes(path, b) && truncate(path.c_str(), off_t(1) << 30) == 0;
}

struct Shape {
    const char* name;
    const char* extension;
    std::function<bool(const std::string&)> write;
    int loads;
    std::vector<float> scales = {};  // Scale steps after the loads
};

// Scale steps that widen, narrow and double a picture.
const std::vector<float> kSteps = {0.875f, 0.5f, 2.0f};

bool writePngWith(const std::string& p, const hostile::Bytes& chunk, size_t count) {
    return hostile::writePng(p, 8, 8, 8, 2) && writeBytes(p, hostile::withChunks(readBytes(p), chunk, count));
}

std::string fileFor(const Shape& s) {
    const std::string dir = "/tmp/monocrop-hostile-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/" + s.name + "." + s.extension;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && !s.write(path)) return "";
    return path;
}

struct Outcome {
    double seconds;
    int loaded;
    long decoderKiB;
};

// In the child: set up the application, then time the loads.
[[noreturn]] void loadInChild(const std::string& path, int loads, const std::vector<float>& scales, int pipeOut) {
    alarm(600);  // a stalled load ends the child, not the benchmark
    ofSetLogSink([](ofLogLevel, const std::string&, const std::string&) {});
    ofApp app;
    app.setup();
    ofFileDialogResult result;
    result.filePath = path;
    result.fileName = path.substr(path.rfind('/') + 1);
    result.bSuccess = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < loads; ++i) app.processOpenFileSelection(result);
    const int loaded = app.originalImage.isAllocated() ? 1 : 0;
    for (float s : scales) app.imgScale.set(s);
    struct rusage decoders {};
    getrusage(RUSAGE_CHILDREN, &decoders);
    const Outcome o{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), loaded,
                    decoders.ru_maxrss};
    (void)!write(pipeOut, &o, sizeof o);
    _exit(0);
}

void runShape(benchmark::State& state, const Shape& shape) {
    const std::string path = fileFor(shape);
    if (path.empty()) {
        state.SkipWithError("could not write the picture");
        return;
    }
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) loadInChild(path, shape.loads, shape.scales, fds[1]);
        close(fds[1]);
        Outcome o{0, -1, 0};
        const bool got = read(fds[0], &o, sizeof o) == ssize_t(sizeof o);
        close(fds[0]);
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        if (!got) {
            state.SkipWithError("the load did not finish (killed, crashed or over ten minutes)");
            return;
        }
        state.SetIterationTime(o.seconds);
        state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
        state.counters["decoder_MiB"] = double(o.decoderKiB) / 1024.0;
        state.counters["loaded"] = o.loaded;
        struct stat st;
        stat(path.c_str(), &st);
        state.counters["file_KiB"] = double(st.st_size) / 1024.0;
    }
}

const Shape kShapes[] = {
    {"rle8-100000000x1", "bmp", [](const std::string& p) { return writeBytes(p, hostile::rleBmp(100000000, 1, 8, hostile::endAtOnce())); }, 1},
    {"rle8-40000000x1", "bmp", [](const std::string& p) { return writeBytes(p, hostile::rleBmp(40000000, 1, 8, hostile::endAtOnce())); }, 1},
    {"rle8-1x100000000", "bmp", [](const std::string& p) { return writeBytes(p, hostile::rleBmp(1, 100000000, 8, hostile::endAtOnce())); }, 1},
    {"rle4-7x16777216", "bmp", [](const std::string& p) { return writeBytes(p, hostile::rleBmp(7, 16777216, 4, hostile::rle4Runs())); }, 1},
    {"jpeg-64x48-100000-app0", "jpg", [](const std::string& p) { return writeBytes(p, hostile::withSegments(smallJpeg(64, 48), hostile::jfifSegment(), 100000)); }, 1},
    {"jpeg-64x48-100000-app14", "jpg", [](const std::string& p) { return writeBytes(p, hostile::withSegments(smallJpeg(64, 48), hostile::adobeSegment(1), 100000)); }, 1},
    {"png-8x8-inflates-4GiB", "png", [](const std::string& p) { return hostile::writePng(p, 8, 8, 8, 2, uint64_t(4) << 30); }, 1},
    {"jpeg-progressive-65500x2049-256-scans", "jpg", [](const std::string& p) { return writeBytes(p, hostile::progressiveJpeg(65500, 2049, 3, 256)); }, 1},
    {"jpeg-progressive-cmyk-65500x2049-256-scans", "jpg", [](const std::string& p) { return writeBytes(p, hostile::progressiveJpeg(65500, 2049, 4, 256)); }, 1},
    {"jpeg-64x48-50000000-empty-app1", "jpg", [](const std::string& p) { return writeBytes(p, hostile::withSegments(smallJpeg(64, 48), {0xFF, 0xE1, 0, 2}, 50000000)); }, 1},
    {"png-8x8-50000000-text-chunks", "png", [](const std::string& p) {
        return hostile::writePng(p, 8, 8, 8, 2) && writeBytes(p, hostile::withChunks(readBytes(p), hostile::textChunk(), 50000000)); }, 1},
    // The costliest shapes that the bounds still let through.
    {"rle8-128x1048576", "bmp", [](const std::string& p) { return writeBytes(p, hostile::rleBmp(128, 1 << 20, 8, hostile::endAtOnce())); }, 1},
    {"jpeg-progressive-65500x2049-58-scans", "jpg", [](const std::string& p) { return writeBytes(p, hostile::progressiveJpeg(65500, 2049, 3, 58)); }, 1},
    {"png-8x8-inflates-1MiB-past-its-rows", "png", [](const std::string& p) { return hostile::writePng(p, 8, 8, 8, 2, uint64_t(1) << 20); }, 1},
    {"png-rgba16-11585x11585", "png", [](const std::string& p) { return hostile::writePng(p, 11585, 11585, 16, 6); }, 1},
    {"bmp-1x1-v5-1GiB-tail", "bmp", writeTailedBmp, 1},
    {"png-rgba8-11585x11585-twice", "png", [](const std::string& p) { return hostile::writePng(p, 11585, 11585, 8, 6); }, 2},
    // Shapes whose cost the header checks do not see: the library's work on
    // metadata, empty blocks, floods of frames and markers, whole scans.
    {"png-8x8-990-ztxt-7.9MB", "png", [](const std::string& p) { return writePngWith(p, hostile::compressedTextChunk(false, 7900000), 990); }, 1},
    {"png-8x8-990-itxt-7.9MB", "png", [](const std::string& p) { return writePngWith(p, hostile::compressedTextChunk(true, 7900000), 990); }, 1},
    {"png-8x8-260-ztxt-7.9MB", "png", [](const std::string& p) { return writePngWith(p, hostile::compressedTextChunk(false, 7900000), 260); }, 1},
    {"png-8x8-1GiB-empty-deflate-blocks", "png", [](const std::string& p) { return hostile::writePng(p, 8, 8, 8, 2, 0, (uint64_t(1) << 30) - (uint64_t(2) << 20)); }, 1},
    {"gif-as-bmp-comment-in-1-byte-sub-blocks-1GiB", "bmp", [](const std::string& p) { return writeBytes(p, hostile::gif((size_t(1) << 29) - (size_t(1) << 20), 1)); }, 1},
    {"gif-as-bmp-71000000-frames-1x1", "bmp", [](const std::string& p) { return writeBytes(p, hostile::gif(0, 71000000)); }, 1},
    {"jpeg-progressive-cmyk-65500x2049-58-whole-scans", "jpg", [](const std::string& p) { return writeBytes(p, hostile::progressiveJpeg(65500, 2049, 4, 58, true)); }, 1},
    {"jpeg-64x48-restart-markers-1GiB", "jpg", [](const std::string& p) { return writeBytes(p, hostile::withRestartMarkers(smallJpeg(64, 48), (size_t(1) << 29) - (size_t(1) << 20))); }, 1},
    {"rle8-16777216x8-steps", "bmp", [](const std::string& p) { return writeBytes(p, hostile::rleBmp(16777216, 8, 8, hostile::endAtOnce())); }, 1, kSteps},
    {"rle8-67108864x2-steps", "bmp", [](const std::string& p) { return writeBytes(p, hostile::rleBmp(67108864, 2, 8, hostile::endAtOnce())); }, 1, kSteps},
    {"rle8-1048576x8-steps", "bmp", [](const std::string& p) { return writeBytes(p, hostile::rleBmp(1 << 20, 8, 8, hostile::endAtOnce())); }, 1, kSteps},
    {"png-rgba8-11585x11585-steps", "png", [](const std::string& p) { return hostile::writePng(p, 11585, 11585, 8, 6); }, 1, kSteps},
    {"png-rgba16-11585x11585-steps", "png", [](const std::string& p) { return hostile::writePng(p, 11585, 11585, 16, 6); }, 1, kSteps},
};

}  // namespace

int main(int argc, char** argv) {
    FreeImage_Initialise(FALSE);
    for (const Shape& s : kShapes)
        benchmark::RegisterBenchmark(("BM_HostileLoad/" + std::string(s.name)).c_str(),
                                     [&s](benchmark::State& st) { runShape(st, s); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeImage_DeInitialise();
    return 0;
}
