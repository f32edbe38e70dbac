// Loads and resizes that run out of memory part way: the global allocator is
// replaced so that an allocation fails on demand. A binary of its own, so that
// the replacement (which pairs malloc with free) hides no new/delete mismatch
// from AddressSanitizer in the other tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app_fixture.h"
#include "hostile_pictures.h"
#include "test_support.h"

// --- allocations that fail on demand --------------------------------------------
namespace {
// Only buffers of picture size count; the small ones (strings, log lines) never fail.
constexpr size_t kLarge = 16 * 1024;
std::atomic<long> failFrom{-1}, largeSeen{0};
std::atomic<bool> failOnce{false};

bool failsNow() {
    const long from = failFrom.load();
    if (from < 0) return false;
    const long n = largeSeen++;
    return failOnce ? n == from : n >= from;
}
}  // namespace

// The replacements pair malloc with free, as replacements may.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Every form is replaced, so that whatever new gave, delete takes back (the
// image library uses the nothrow ones).
namespace {
void* allocate(size_t size) noexcept { return size >= kLarge && failsNow() ? nullptr : std::malloc(size ? size : 1); }
void* allocateOrThrow(size_t size) {
    void* p = allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace
void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// While alive, the n-th picture-sized allocation (from 0) throws
// std::bad_alloc: that one only, or (memory gone) every one from it on.
struct FailingAllocation {
    FailingAllocation(long n, bool once) {
        largeSeen = 0;
        failOnce = once;
        failFrom = n;
    }
    ~FailingAllocation() { failFrom = -1; }
    bool fired() const { return largeSeen.load() > failFrom.load(); }
};

}  // namespace

// Every picture-sized allocation of a load, made to fail in turn (alone, or
// with all after it): the load is then refused with its error line and
// leaves no images, or the picture opens whole; nothing escapes.
TEST_F(AppTest, LoadOutOfMemoryAnywhereIsRefusedOrWhole) {
    TempDir dir;
    const std::string path = (dir.path / "p.png").string();
    ASSERT_TRUE(hostile::writePng(path, 400, 300, 8, 2));
    const ofFileDialogResult result = chosenFile(path);
    const std::string refused = "ofImage: loadImage(): couldn't load image from \"" + path + "\"";
    for (bool once : {true, false}) {
        int refusals = 0;
        for (long k = 0;; ++k) {
            ASSERT_LT(k, 100);
            SCOPED_TRACE(testing::Message() << (once ? "only allocation " : "allocations from ") << k);
            logged.clear();
            bool fired;
            {
                FailingAllocation fail(k, once);
                ASSERT_NO_THROW(app->processOpenFileSelection(result));
                fired = fail.fired();
            }
            if (app->originalImage.isAllocated()) {
                EXPECT_TRUE(logged.lines.empty());
                EXPECT_EQ(app->adjustedImage.getPixels().size(), 400u * 300u * 3u);
                EXPECT_EQ(app->greyImage.getPixels().size(), 400u * 300u);
                EXPECT_EQ(app->ditheredImage.getPixels().size(), 400u * 300u);
            } else {
                ++refusals;
                EXPECT_EQ(logged.lines, std::vector<std::string>{refused});
                EXPECT_FALSE(app->adjustedImage.isAllocated());
                EXPECT_FALSE(app->greyImage.isAllocated());
                EXPECT_FALSE(app->ditheredImage.isAllocated());
            }
            if (!fired) break;
        }
        EXPECT_GT(refusals, 0);
    }
}

// The same for a resize by Scale: refused with its line, the run going on
// at the picture's own size, or (no memory even for that) the picture
// dropped as after a failed load; else whole. The dither step on its own
// leaves the picture undithered.
TEST_F(AppTest, ResizeOutOfMemoryIsRefusedWithItsLine) {
    const std::vector<std::string> refused = {"ofImage: putBmpIntoPixels(): unable to set ofPixels from FIBITMAP"};
    for (bool once : {true, false}) {
        int refusals = 0;
        for (long k = 0;; ++k) {
            ASSERT_LT(k, 100);
            SCOPED_TRACE(testing::Message() << (once ? "only allocation " : "allocations from ") << k);
            loadUniform(400, 300, 100);
            logged.clear();
            bool fired;
            {
                FailingAllocation fail(k, once);
                ASSERT_NO_THROW(app->imgScale.set(2.0f));
                fired = fail.fired();
            }
            if (app->adjustedImage.getWidth() == 800.0f) {
                EXPECT_TRUE(logged.lines.empty());
                EXPECT_EQ(app->ditheredImage.getPixels().size(), 800u * 600u);
            } else {
                ++refusals;
                EXPECT_EQ(logged.lines, refused);
                const size_t own = once ? 400u * 300u : 0u;
                EXPECT_EQ(app->originalImage.getPixels().size(), own);
                EXPECT_EQ(app->adjustedImage.getPixels().size(), own);
                EXPECT_EQ(app->ditheredImage.getPixels().size(), own);
            }
            if (!fired) break;
        }
        EXPECT_GT(refusals, 0);
    }
    loadUniform(400, 300, 100);
    {
        FailingAllocation fail(0, false);
        ASSERT_NO_THROW(app->ditherFloyd.set(true));
    }
    EXPECT_TRUE(app->greyImage.isAllocated());
    EXPECT_FALSE(app->ditheredImage.isAllocated());
}
