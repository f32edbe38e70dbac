// Settings files: a normal load and save, and how fast and how small the
// refusal of hostile files is. "peak_KiB" is the growth of the resident set's
// high-water mark during one run (Linux: reset through /proc/self/clear_refs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofXml.h"

namespace fs = std::filesystem;

namespace {

long statusKiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

template <class F> double peakGrowthKiB(F run) {
    malloc_trim(0);  // freed memory kept by malloc would hide the growth
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS:");
    run();
    return double(statusKiB("VmHWM:") - before);
}

std::string billionLaughs() {
    std::string s = "<!DOCTYPE Image [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'k'; ++c) {
        s += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i) s += std::string("&") + char(c - 1) + ";";
        s += "\">";
    }
    return s + "]><Image><Contrast>&k;</Contrast></Image>";
}

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// 1 MiB of empty elements, every one with a name of its own: a, b, ..., ba, ...
std::string distinctNames() {
    std::string s = "<r>";
    for (int next = 0; s.size() < ofXml::maxFileBytes - 16; ++next) {
        std::string n;
        for (int i = next; i > 0 || n.empty(); i /= 26) n.insert(n.begin(), char('a' + i % 26));
        s += "<" + n + "/>";
    }
    return s + "</r>";
}

// 1 MiB nested 255 deep over and over: indented, the file would be 38 MiB.
const std::string& nestedMiB() {
    static const std::string text =
        "<r>" + repeat(repeat("<a>", 255) + repeat("</a>", 255), (ofXml::maxFileBytes - 7) / 1785) + "</r>";
    return text;
}

const char* kFocusFile =
    "<Crop_image>\n\t<Width>128</Width>\n\t<Height>64</Height>\n\t<Dithering_Method>\n"
    "\t\t<_1_Bayer>0</_1_Bayer>\n\t\t<_2_Floyd-Steinberg>0</_2_Floyd-Steinberg>\n"
    "\t\t<_3_Atkinson>1</_3_Atkinson>\n\t</Dithering_Method>\n</Crop_image>\n";

struct Fixture {
    Fixture() {
        ofSetLogSink([](ofLogLevel, const std::string&, const std::string&) {});
        dir = fs::temp_directory_path() / ("monocrop-settings-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        ofSetDataPathRoot(dir.string());
        std::ofstream(dir / "focus.xml") << kFocusFile;
        std::ofstream(dir / "huge.xml") << "<Image>" << std::string(64 << 20, ' ') << "</Image>";
        width.setName("Width");
        height.setName("Height");
        bayer.setName("(1)Bayer");
        floyd.setName("(2)Floyd-Steinberg");
        atkinson.setName("(3)Atkinson");
        method.setName("Dithering Method");
        method.add(bayer);
        method.add(floyd);
        method.add(atkinson);
        panel.setName("Crop image");
        panel.add(width);
        panel.add(height);
        panel.add(method);
    }
    ~Fixture() { fs::remove_all(dir); }
    fs::path dir;
    ofParameter<int> width, height;
    ofParameter<bool> bayer, floyd, atkinson;
    ofParameterGroup method, panel;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// A press on a panel's load icon: read, parse, set the parameters.
void BM_LoadPanel(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        ofXml xml;
        benchmark::DoNotOptimize(xml.load("focus.xml"));
        xml.deserialize(f.panel);
    }
}
BENCHMARK(BM_LoadPanel)->Unit(benchmark::kMicrosecond);

// A press on its save icon: read, fill, write.
void BM_SavePanel(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        ofXml xml;
        xml.load("focus.xml");
        xml.serialize(f.panel);
        benchmark::DoNotOptimize(xml.save("focus.xml"));
    }
}
BENCHMARK(BM_SavePanel)->Unit(benchmark::kMicrosecond);

// A save of the largest tree a file may nest: written on one line, within the limit.
void BM_SaveNestedMiB(benchmark::State& state) {
    fixture();
    ofXml xml;
    xml.loadFromBuffer(nestedMiB());
    state.counters["peak_KiB"] = peakGrowthKiB([&] { xml.save("nested.xml"); });
    for (auto _ : state) benchmark::DoNotOptimize(xml.save("nested.xml"));
    state.counters["bytes"] = double(fs::file_size(fixture().dir / "nested.xml"));
}
BENCHMARK(BM_SaveNestedMiB)->Unit(benchmark::kMillisecond);

// Parsing only, from memory; the refusals end before any tree is built.
void BM_Parse(benchmark::State& state, const std::string& text) {
    ofXml xml;
    state.counters["peak_KiB"] = peakGrowthKiB([&] { xml.loadFromBuffer(text); });
    for (auto _ : state) benchmark::DoNotOptimize(xml.loadFromBuffer(text));
    state.counters["bytes"] = double(text.size());
}
BENCHMARK_CAPTURE(BM_Parse, billion_laughs, billionLaughs())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Parse, nested_257_deep, repeat("<a>", 257) + repeat("</a>", 257))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Parse, nested_1_MiB_deep, repeat("<a>", 349000))
    ->Unit(benchmark::kMicrosecond);
// The largest tree a file may give: 1 MiB of empty elements (accepted).
BENCHMARK_CAPTURE(BM_Parse, one_MiB_of_empty_elements,
                  "<r>" + repeat("<a/>", (ofXml::maxFileBytes - 7) / 4) + "</r>")
    ->Unit(benchmark::kMillisecond);
// The most names a file may hold: one for every empty element of 1 MiB.
BENCHMARK_CAPTURE(BM_Parse, one_MiB_of_distinct_names, distinctNames())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, one_MiB_nested_255_deep, nestedMiB())->Unit(benchmark::kMillisecond);

// A 64 MiB file on disk: refused by its size, before it is read.
void BM_LoadOversizedFile(benchmark::State& state) {
    fixture();
    ofXml xml;
    state.counters["peak_KiB"] = peakGrowthKiB([&] { xml.load("huge.xml"); });
    for (auto _ : state) benchmark::DoNotOptimize(xml.load("huge.xml"));
}
BENCHMARK(BM_LoadOversizedFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
