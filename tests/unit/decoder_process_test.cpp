// The decoder process: a decoder that misbehaves in any way ends as a
// refused load within its limits and the program goes on; hostile shapes
// through the real decoder, each with its outcome; wide pictures at the
// Scale steps.
#include <gtest/gtest.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "app_fixture.h"
#include "hostile_pictures.h"
#include "ofDecoderProcess.h"
#include "ofImageHeaderCheck.h"
#include "ofMainLoop.h"
#include "picture_bytes.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED 1
#endif
#endif

namespace {

using hostile::Bytes;
using Clock = std::chrono::steady_clock;

std::string besideTests(const std::string& name) {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    const std::string self(buf, size_t(n > 0 ? n : 0));
    return self.substr(0, self.rfind('/') + 1) + name;
}

Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The default limits back, and no misbehaviour chosen, when it ends.
struct DecoderLimitsScope {
    DecoderLimitsScope() : saved(ofDecoderSettings()) {}
    ~DecoderLimitsScope() {
        ofDecoderSettings() = saved;
        unsetenv("MONOCROP_DECODER_TEST");
    }
    ofDecoderLimits saved;
};

class DecoderTest : public AppTest {
protected:
    // Opens the file as the Open button would; returns the seconds it took.
    double open(const std::string& path) {
        logged.clear();
        const auto start = Clock::now();
        app->processOpenFileSelection(chosenFile(path));
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    static std::string refusedLine(const std::string& path) {
        return "ofImage: loadImage(): couldn't load image from \"" + path + "\"";
    }
    void expectRefused(const std::string& path) {
        EXPECT_EQ(logged.lines, std::vector<std::string>{refusedLine(path)});
        EXPECT_FALSE(app->originalImage.isAllocated());
        EXPECT_FALSE(app->adjustedImage.isAllocated());
        EXPECT_FALSE(app->ditheredImage.isAllocated());
    }
    DecoderLimitsScope limits;
    TempDir dir;
};

}  // namespace

// Each way a decoder can go wrong, from the test decoder, ends in the load's
// refusal within the deadline; the next load (the real decoder) opens.
TEST_F(DecoderTest, MisbehavingDecoderIsARefusedLoad) {
    const std::string path = (dir.path / "p.png").string();
    ASSERT_TRUE(hostile::writePng(path, 40, 30, 8, 2));
    std::vector<std::string> modes = {"hang", "allocate", "crash", "short", "long", "huge", "magic", "fail"};
#ifndef SANITIZED  // no filter under the sanitizer, which needs files and a symbolizer
    // Nor where the kernel has no seccomp call (qemu's user-mode emulation
    // of another architecture): the decoder goes on behind its limits there.
    unsigned action = SECCOMP_RET_KILL_PROCESS;
    if (syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0 || errno != ENOSYS)
        modes.insert(modes.end(), {"open", "socket"});
#endif
    ofDecoderSettings().seconds = 2;
    ofDecoderSettings().programBytes = uint64_t(1) << 30;
    for (const std::string& mode : modes) {
        SCOPED_TRACE(mode);
        ofDecoderSettings().executable = besideTests("monocrop-decode-test");
        setenv("MONOCROP_DECODER_TEST", mode.c_str(), 1);
        const double seconds = open(path);
        expectRefused(path);
        EXPECT_LT(seconds, 3.0);
    }
    unsetenv("MONOCROP_DECODER_TEST");
    {
        SCOPED_TRACE("no decoder beside the program");
        ofDecoderSettings().executable = (dir.path / "monocrop-decode").string();
        open(path);
        expectRefused(path);
    }
    ofDecoderSettings().executable = besideTests("monocrop-decode-test");
    open(path);
    EXPECT_TRUE(logged.lines.empty());
    EXPECT_EQ(app->originalImage.getPixels().size(), 40u * 30u * 3u);
    ofDecoderSettings().executable.clear();
    open(path);
    EXPECT_TRUE(logged.lines.empty());
    EXPECT_EQ(app->ditheredImage.getPixels().size(), 40u * 30u);
}

// A termination signal caught while the decoder works ends the load at once
// (the decoder is killed), as a refusal.
TEST_F(DecoderTest, SignalDuringTheDecodeEndsIt) {
    const std::string path = (dir.path / "p.png").string();
    ASSERT_TRUE(hostile::writePng(path, 40, 30, 8, 2));
    ofDecoderSettings().executable = besideTests("monocrop-decode-test");
    setenv("MONOCROP_DECODER_TEST", "hang", 1);
    ofInstallSignalHandlers();
    const pid_t self = getpid();
    const pid_t killer = fork();
    if (killer == 0) {
        usleep(200000);
        kill(self, SIGHUP);
        _exit(0);
    }
    const double seconds = open(path);
    waitpid(killer, nullptr, 0);
    EXPECT_EQ(ofPendingSignal(), SIGHUP);
    ofInstallSignalHandlers();  // the flag cleared; then the default handling back
    for (int sig : {SIGTERM, SIGQUIT, SIGINT, SIGHUP, SIGABRT}) std::signal(sig, SIG_DFL);
    expectRefused(path);
    EXPECT_LT(seconds, 0.2 + 0.5);
}

// The shapes in small forms from the generators, and the largest
// accepted and smallest refused sizes, with the outcome each must have.
TEST_F(DecoderTest, HostileShapesOpenOrAreRefused) {
    const Bytes png8 = [&] {
        const std::string p = (dir.path / "base.png").string();
        hostile::writePng(p, 8, 8, 8, 2);
        return readAll(p);
    }();
    const Bytes jpeg = pictures::encode(pictures::rgbBitmap(false), FIF_JPEG);
    struct Case {
        const char* name;
        const char* file;
        std::function<Bytes()> bytes;
        bool opens;
    };
    const Case cases[] = {
        {"PNG 8 x 8, 260 zTXt inflating to 7.9 MB each", "ztxt.png",
         [&] { return hostile::withChunks(png8, hostile::compressedTextChunk(false, 7900000), 260); }, false},
        {"PNG 8 x 8, 260 compressed iTXt inflating to 7.9 MB each", "itxt.png",
         [&] { return hostile::withChunks(png8, hostile::compressedTextChunk(true, 7900000), 260); }, false},
        {"PNG 8 x 8, one zTXt of 1 MB", "ztxt1.png",
         [&] { return hostile::withChunks(png8, hostile::compressedTextChunk(false, 1 << 20), 1); }, true},
        {"GIF named .bmp, a comment in 4 million 1-byte sub-blocks", "comment.bmp",
         [] { return hostile::gif(4 << 20, 1); }, true},
        {"GIF named .bmp, a million 1 x 1 frames", "frames.bmp", [] { return hostile::gif(0, 1 << 20); }, true},
        {"JPEG, a million restart markers between its segments", "restarts.jpg",
         [&] { return hostile::withRestartMarkers(jpeg, 1 << 20); }, true},
        {"RLE8 BMP 16,777,216 x 8", "rle-16777216.bmp",
         [] { return hostile::rleBmp(16777216, 8, 8, hostile::endAtOnce()); }, false},
        {"RLE8 BMP 16,777,217 x 1", "rle-16777217.bmp",
         [] { return hostile::rleBmp(16777217, 1, 8, hostile::endAtOnce()); }, false},
        {"RLE8 BMP 67,108,864 x 2", "rle-67108864.bmp",
         [] { return hostile::rleBmp(67108864, 2, 8, hostile::endAtOnce()); }, false},
        {"RLE8 BMP 2^20 + 1 x 8", "rle-wider.bmp",
         [] { return hostile::rleBmp((1 << 20) + 1, 8, 8, hostile::endAtOnce()); }, false},
        {"RLE8 BMP 2^20 x 8", "rle-widest.bmp", [] { return hostile::rleBmp(1 << 20, 8, 8, hostile::endAtOnce()); }, true},
        {"PNG 2^20 + 1 x 1", "wide.png", [] { return pictures::pngHeaderOnly((1 << 20) + 1, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.file, c.bytes());
        const double seconds = open(path);
        if (c.opens) {
            EXPECT_TRUE(logged.lines.empty());
            EXPECT_TRUE(app->ditheredImage.isAllocated());
        } else {
            expectRefused(path);
        }
        EXPECT_LT(seconds, ofDecoderSettings().seconds);
        std::filesystem::remove(path);
    }
}

// The widest picture at the Scale steps: each step resamples to the size of
// single-precision width x Scale, and Scale 1 gives back the picture itself.
TEST_F(DecoderTest, WidestPictureAtScaleSteps) {
    const std::string path = dir.write("wide.bmp", hostile::rleBmp(1 << 20, 8, 8, {4, 1, 2, 9, 0, 1}));
    open(path);
    ASSERT_TRUE(app->originalImage.isAllocated());
    ASSERT_EQ(app->originalImage.getWidth(), float(1 << 20));
    const std::vector<unsigned char> own(app->originalImage.getPixels().getData(),
                                         app->originalImage.getPixels().getData() + app->originalImage.getPixels().size());
    struct Step {
        float scale;
        float width, height;
    };
    for (const Step& s : {Step{0.875f, 917504, 7}, Step{0.5f, 524288, 4}, Step{2.0f, 2097152, 16}, Step{1.0f, 1048576, 8},
                          Step{0.125f, 131072, 1}}) {
        SCOPED_TRACE(s.scale);
        logged.clear();
        app->imgScale.set(s.scale);
        EXPECT_TRUE(logged.lines.empty());
        EXPECT_EQ(app->adjustedImage.getWidth(), s.width);
        EXPECT_EQ(app->adjustedImage.getHeight(), s.height);
        EXPECT_EQ(app->ditheredImage.getWidth(), s.width);
        if (s.scale == 1.0f) {
            const ofPixels& px = app->adjustedImage.getPixels();
            EXPECT_TRUE(std::equal(own.begin(), own.end(), px.getData()));
        }
    }
}

// A decoder waiting for the next load that has died meanwhile (killed from
// outside) is replaced: the load opens, and the program is not ended by the
// request it could not take.
TEST_F(DecoderTest, DeadWaitingDecoderIsReplaced) {
    const std::string path = (dir.path / "p.png").string();
    ASSERT_TRUE(hostile::writePng(path, 40, 30, 8, 2));
    open(path);
    ASSERT_TRUE(app->originalImage.isAllocated());
    std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
    int killed = 0;
    for (pid_t pid; children >> pid; ++killed) kill(pid, SIGKILL);
    ASSERT_GT(killed, 0);
    usleep(100000);
    open(path);
    EXPECT_TRUE(logged.lines.empty());
    EXPECT_TRUE(app->originalImage.isAllocated());
}
