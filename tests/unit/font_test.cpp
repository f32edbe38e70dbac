// Fonts without a window: loading, metrics, kerning and the error lines.
// Run from the build's bin folder, whose data folder holds the Vera fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofTrueTypeFont.h"
#include "test_support.h"

namespace {
struct FontTest : ::testing::Test {
    LogCapture logged;
    void SetUp() override { ofTrueTypeFont::setGlobalDpi(72); }
    void TearDown() override { ofTrueTypeFont::setGlobalDpi(96); }
};
}  // namespace

TEST_F(FontTest, MissingFileLogsItsNameAndStaysUnloaded) {
    ofTrueTypeFont font;
    EXPECT_FALSE(font.load("NoSuchFont.ttf", 24, true, true, false, 0.3f, 0));
    EXPECT_FALSE(font.isLoaded());
    font.drawString("text", 40, 200);
    EXPECT_EQ(logged.errors, (std::vector<std::string>{"ofTrueTypeFont: loadFontFace(): couldn't find font \"NoSuchFont.ttf\"",
                                               "ofTrueTypeFont: drawString(): font not allocated"}));
}

TEST_F(FontTest, SizeAndResolutionGiveTheEm) {
    // At 72 dpi a 24-point font has a 24-pixel em; at 144 dpi (given to
    // load, overriding the global value) it is twice as large.
    ofTrueTypeFont at72, at144;
    ASSERT_TRUE(at72.load("VeraMono.ttf", 24));
    ASSERT_TRUE(at144.load("VeraMono.ttf", 24, true, true, false, 0.3f, 144));
    // Vera Sans Mono advances 1233/2048 of an em per character (hinting
    // rounds it to whole pixels).
    EXPECT_NEAR(at72.stringWidth("m"), 24 * 1233.0 / 2048, 0.5);
    EXPECT_NEAR(at144.stringWidth("m"), 48 * 1233.0 / 2048, 0.5);
    EXPECT_NEAR(at72.getAscender(), 24 * 0.93, 1.5);
    EXPECT_GT(at72.getLineHeight(), at72.getAscender());
    EXPECT_TRUE(logged.errors.empty());
}

TEST_F(FontTest, WidthsFollowAdvancesKerningAndLines) {
    ofTrueTypeFont mono, serif;
    ASSERT_TRUE(mono.load("VeraMono.ttf", 24));
    ASSERT_TRUE(serif.load("VeraSeBd.ttf", 24));
    EXPECT_FLOAT_EQ(mono.stringWidth("Crop image"), 10 * mono.stringWidth("x"));
    EXPECT_FLOAT_EQ(mono.stringWidth("Image\nCrop image"), mono.stringWidth("Crop image")) << "the widest line";
    // The serif face kerns "AV" tighter than its two letters apart.
    EXPECT_LT(serif.stringWidth("AV"), serif.stringWidth("A") + serif.stringWidth("V"));
    // Latin-1 text (not valid UTF-8) and its UTF-8 form measure the same.
    EXPECT_FLOAT_EQ(serif.stringWidth("caf\xe9"), serif.stringWidth("caf\xc3\xa9"));
    EXPECT_GT(serif.stringWidth("\xc3\xa9"), 0.f);
}
