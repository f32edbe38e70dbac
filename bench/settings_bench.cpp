// Settings files: a normal load and save, how fast and how small the refusal
// of hostile files is, and how long a panel's load and save take on files
// within the read limit that are built to be slow. "peak_KiB" is the growth
// of the resident set's high-water mark during one run (Linux: reset through
// /proc/self/clear_refs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <map>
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
// (less room bytes).
std::string distinctNames(const char* root = "r", size_t room = 0) {
    std::string s = std::string("<") + root + ">";
    for (int next = 0; s.size() < ofXml::maxFileBytes - 16 - room; ++next) {
        std::string n;
        for (int i = next; i > 0 || n.empty(); i /= 26) n.insert(n.begin(), char('a' + i % 26));
        s += "<" + n + "/>";
    }
    return s + "</" + root + ">";
}

// The i-th of the shortest names: a letter, then letters, digits, "_", "-", ".".
std::string nameNumber(size_t i) {
    static const std::string first = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const std::string rest = first + "0123456789_-.";
    std::string n(1, first[i % first.size()]);
    for (size_t q = i / first.size(); q > 0; q = (q - 1) / rest.size()) n += rest[(q - 1) % rest.size()];
    return n;
}

// An "Image" root carrying count attributes with names of their own, or as
// many as fit when count is 0, leaving room for the elements a save adds.
std::string manyAttributes(size_t count) {
    std::string s = "<Image";
    const size_t room = ofXml::maxFileBytes - 160;
    for (size_t i = 0; count ? i < count : s.size() + 16 < room; ++i) s += " " + nameNumber(i) + "=\"\"";
    return s + "/>";
}

// 30,000 empty elements whose names have one hash: every name is 15 pairs of
// "Bb" or "CA", and 'B' * 33 + 'b' == 'C' * 33 + 'A', so in a hash that
// multiplies by 33 per letter (the XML library's name pool, whatever its
// seed) all names of one length collide.
std::string collidingNames() {
    std::string s = "<Image>";
    for (unsigned i = 0; i < 30000; ++i) {
        s += "<";
        for (int bit = 0; bit < 15; ++bit) s += (i >> bit & 1) ? "CA" : "Bb";
        s += "/>";
    }
    return s + "</Image>";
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
        contrast.setName("Contrast");
        brightness.setName("Brightness");
        scale.setName("Scale");
        image.setName("Image");
        image.add(contrast);
        image.add(brightness);
        image.add(scale);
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
    ofParameter<float> contrast, scale;
    ofParameter<int> brightness;
    ofParameterGroup image;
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

// The "Image" panel's load and save presses on slow-to-handle files of
// "bytes" each. The save rewrites the file, so a load after it reads the
// file as the save left it (with the panel's elements added).
const std::string& slowFile(const std::string& name) {
    static std::map<std::string, std::string> files = {
        {"attributes_30000", manyAttributes(30000)},
        {"attributes_filling_1_MiB", manyAttributes(0)},
        {"colliding_names_30000", collidingNames()},
        {"distinct_names_filling_1_MiB", distinctNames("Image", 160)},
    };
    return files.at(name);
}

void BM_SlowFileLoad(benchmark::State& state, const std::string& name) {
    Fixture& f = fixture();
    const std::string& text = slowFile(name);
    std::ofstream(f.dir / "slow.xml") << text;
    bool loaded = false;
    for (auto _ : state) {
        ofXml xml;
        loaded = xml.load("slow.xml");
        xml.deserialize(f.image);
    }
    state.counters["bytes"] = double(text.size());
    state.counters["loaded"] = loaded;
}

void BM_SlowFileSave(benchmark::State& state, const std::string& name) {
    Fixture& f = fixture();
    const std::string& text = slowFile(name);
    bool saved = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(f.dir / "slow.xml") << text;
        state.ResumeTiming();
        ofXml xml;
        xml.load("slow.xml");
        xml.serialize(f.image);
        saved = xml.save("slow.xml");
    }
    state.counters["bytes"] = double(text.size());
    state.counters["saved"] = saved;
}

#define SLOW_FILE(name)                                                                       \
    BENCHMARK_CAPTURE(BM_SlowFileLoad, name, #name)->Unit(benchmark::kMillisecond);           \
    BENCHMARK_CAPTURE(BM_SlowFileSave, name, #name)->Unit(benchmark::kMillisecond)
SLOW_FILE(attributes_30000);
SLOW_FILE(attributes_filling_1_MiB);
SLOW_FILE(colliding_names_30000);
SLOW_FILE(distinct_names_filling_1_MiB);

// A panel's save in a folder of 200,000 other files: the sweep for
// leftovers reads a bounded part of it, so the save costs what it costs in
// an empty folder.
void BM_SaveInCrowdedFolder(benchmark::State& state) {
    Fixture& f = fixture();
    const fs::path crowded = f.dir / "crowded";
    fs::create_directories(crowded);
    for (int i = 0; i < 200000; ++i) std::ofstream(crowded / ("f" + std::to_string(i)));
    std::ofstream(crowded / "focus.xml") << kFocusFile;
    for (auto _ : state) {
        ofXml xml;
        xml.load("crowded/focus.xml");
        xml.serialize(f.panel);
        benchmark::DoNotOptimize(xml.save("crowded/focus.xml"));
    }
    fs::remove_all(crowded);
}
BENCHMARK(BM_SaveInCrowdedFolder)->Unit(benchmark::kMicrosecond);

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
