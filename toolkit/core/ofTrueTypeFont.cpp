// Fonts through FreeType. Loading renders every glyph of the character set
// (codes 32..127, or 32..255 for the full set) into one greyscale atlas and
// reads the kerning pairs; the face and the library are then closed again, so
// a font holds no FreeType state and may outlive the toolkit (a static gui
// font does). The atlas is an ofTexture: uploaded at the first draw.
#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utf8.h>
#include <vector>

#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofPixels.h"
#include "ofTexture.h"

namespace {
// Used by load() whenever it is called with a dpi of 0; changing it does not affect fonts that are
// already loaded.
int globalDpi = 96;
// Glyph codes begin at the space character, so a code's glyph is glyphs[code - firstCode] and
// control codes never have a glyph.
constexpr uint32_t firstCode = 32;
constexpr int atlasWidth = 512;
constexpr int padding = 1;  // between glyphs in the atlas, so nothing bleeds

// Text is UTF-8; anything that is not valid UTF-8 is read as Latin-1.
std::vector<uint32_t> decode(const std::string& text) {
    std::vector<uint32_t> codes;
    // Validity is judged over the whole string, so one stray byte makes every byte Latin-1. A lone
    // 0xE9 and the UTF-8 pair C3 A9 both come out as 233.
    if (utf8::is_valid(text.begin(), text.end())) {
        for (auto it = text.begin(); it != text.end();) codes.push_back(utf8::unchecked::next(it));
    } else {
        for (unsigned char c : text) codes.push_back(c);
    }
    return codes;
}
}  // namespace

struct ofTrueTypeFont::Impl {
    struct Glyph {
        bool present = false;
        // left and top place the bitmap against the pen on the baseline; top counts upward, so
        // drawString subtracts it from y.
        int left = 0, top = 0, width = 0, height = 0;  // bitmap offset from the pen, size
        int atlasX = 0, atlasY = 0;
        float advance = 0;
    };
    bool loaded = false;
    uint32_t lastCode = 0;
    // Holds 96 entries for codes 32..127, or 224 for 32..255.
    std::vector<Glyph> glyphs;                // index: code - firstCode
    // Codes never exceed 255, so both codes of a pair fit in one 32-bit key without overlapping.
    std::unordered_map<uint32_t, float> kerning;  // (left << 16 | right) -> x adjustment
    float lineHeight = 0, ascender = 0;
    // The first channel is always 255 and the second is coverage. Under the texture's GL_MODULATE
    // the current colour tints the text, and its alpha scales the coverage.
    ofPixels atlas;                           // two channels: white, coverage
    ofTexture texture;

    // Returns nullptr for codes outside the loaded range and for codes whose glyph failed to
    // render; callers skip these without moving the pen. An unloaded font has lastCode 0, so every
    // lookup fails.
    const Glyph* glyph(uint32_t code) const {
        if (code < firstCode || code > lastCode) return nullptr;
        const Glyph& g = glyphs[code - firstCode];
        return g.present ? &g : nullptr;
    }
    float kern(uint32_t a, uint32_t b) const {
        if (kerning.empty()) return 0;
        auto it = kerning.find((a << 16) | b);
        return it == kerning.end() ? 0.f : it->second;
    }
    bool build(FT_Face face, bool antialiased);
};

bool ofTrueTypeFont::Impl::build(FT_Face face, bool antialiased) {
    // Render every glyph once, remembering the bitmaps for packing.
    struct Bitmap { std::vector<unsigned char> coverage; };
    size_t count = lastCode - firstCode + 1;
    glyphs.assign(count, Glyph());
    std::vector<Bitmap> bitmaps(count);
    std::vector<FT_UInt> index(count, 0);
    FT_Int32 flags = FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    for (size_t i = 0; i < count; ++i) {
        index[i] = FT_Get_Char_Index(face, FT_ULong(firstCode + i));
        // A code the face does not map is skipped, except the space, which is still loaded so that
        // it gets an advance.
        if (index[i] == 0 && firstCode + i != ' ') continue;
        if (FT_Load_Glyph(face, index[i], flags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        // Glyphs that FreeType already delivers as bitmaps need no rendering; if rendering fails,
        // the glyph stays absent.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            continue;
        const FT_Bitmap& bm = slot->bitmap;
        Glyph& g = glyphs[i];
        g.present = true;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        // FreeType gives advances in 26.6 fixed point, so 640 means 10 pixels.
        g.advance = float(slot->advance.x) / 64.f;
        std::vector<unsigned char>& cov = bitmaps[i].coverage;
        cov.resize(size_t(g.width) * size_t(g.height));
        for (int y = 0; y < g.height; ++y) {
            // Rows are stepped by pitch, not width, because FreeType may pad each row.
            const unsigned char* src = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                // Mono bitmaps pack eight pixels per byte, most significant bit first. Pixel x = 9
                // is bit 6 of byte 1 and becomes 0 or 255.
                unsigned char v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                                                                      : src[x];
                cov[size_t(y) * size_t(g.width) + size_t(x)] = v;
            }
        }
    }

    // Shelf packing: left to right in rows of the tallest glyph so far.
    int penX = padding, penY = padding, shelf = 0;
    for (Glyph& g : glyphs) {
        // Empty bitmaps such as the space take no atlas room; drawString only advances past them.
        if (!g.present || g.width == 0 || g.height == 0) continue;
        // A glyph that would pass the right edge, with its padding, opens a new shelf. With penX
        // 500, a 12-pixel glyph needs 513 > 512, so it wraps to the next shelf.
        if (penX + g.width + padding > atlasWidth) {
            penX = padding;
            penY += shelf + padding;
            shelf = 0;
        }
        g.atlasX = penX;
        g.atlasY = penY;
        penX += g.width + padding;
        shelf = std::max(shelf, g.height);
    }
    int atlasHeight = penY + shelf + padding;
    atlas.allocate(atlasWidth, size_t(atlasHeight), 2);
    // Zeroed coverage keeps the padding and unused shelf space transparent.
    std::fill(atlas.getData(), atlas.getData() + atlas.size(), 0);
    for (size_t i = 0; i < count; ++i) {
        const Glyph& g = glyphs[i];
        if (!g.present) continue;
        for (int y = 0; y < g.height; ++y) {
            unsigned char* dst = atlas.getData() + (size_t(g.atlasY + y) * atlasWidth + size_t(g.atlasX)) * 2;
            for (int x = 0; x < g.width; ++x) {
                dst[2 * x] = 255;
                dst[2 * x + 1] = bitmaps[i].coverage[size_t(y) * size_t(g.width) + size_t(x)];
            }
        }
    }
    // The new atlas reaches the GPU at the next draw.
    texture.markStale();

    // Every pair of present glyphs is queried, about 50,000 queries for the full set, but only
    // non-zero adjustments are stored, so kern() on a face without kerning skips the lookup.
    if (FT_HAS_KERNING(face)) {
        for (size_t a = 0; a < count; ++a) {
            if (!glyphs[a].present) continue;
            for (size_t b = 0; b < count; ++b) {
                if (!glyphs[b].present) continue;
                FT_Vector k;
                if (FT_Get_Kerning(face, index[a], index[b], FT_KERNING_DEFAULT, &k) == 0 && k.x != 0)
                    kerning[uint32_t((firstCode + a) << 16 | (firstCode + b))] = float(k.x) / 64.f;
            }
        }
    }
    // Metrics are also in 26.6 fixed point.
    lineHeight = float(face->size->metrics.height) / 64.f;
    ascender = float(face->size->metrics.ascender) / 64.f;
    return true;
}

ofTrueTypeFont::ofTrueTypeFont() : impl_(new Impl) {}
ofTrueTypeFont::~ofTrueTypeFont() = default;

void ofTrueTypeFont::setGlobalDpi(int dpi) { globalDpi = dpi; }

bool ofTrueTypeFont::load(const std::string& filename, int fontSize, bool antialiased, bool fullCharacterSet,
                          bool /*makeContours*/, float /*simplifyAmt*/, int dpi) {
    // Starting from a fresh Impl means a reload never mixes in glyphs, kerning or atlas from the
    // previous font.
    impl_.reset(new Impl);
    std::string path = ofToDataPath(filename);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool ok = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0;
    if (ok) {
        FT_UInt resolution = FT_UInt(dpi == 0 ? globalDpi : dpi);
        // The size is passed in 26.6 points, so a 12-point font is given as 768 and scaled to
        // pixels by the resolution.
        ok = fontSize > 0 && FT_Set_Char_Size(face, FT_F26Dot6(fontSize) * 64, FT_F26Dot6(fontSize) * 64, resolution,
                                              resolution) == 0;
    }
    if (ok) {
        impl_->lastCode = fullCharacterSet ? 255 : 127;
        ok = impl_->build(face, antialiased);
    }
    // FreeType is closed on success and failure alike; only the atlas, glyph table and metrics
    // survive.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    if (!ok) {
        impl_.reset(new Impl);
        ofLogError("ofTrueTypeFont") << "loadFontFace(): couldn't find font \"" << filename << "\"";
        return false;
    }
    impl_->loaded = true;
    return true;
}

bool ofTrueTypeFont::isLoaded() const { return impl_->loaded; }

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) {
    const Impl& m = *impl_;
    if (!m.loaded) {
        ofLogError("ofTrueTypeFont") << "drawString(): font not allocated";
        return;
    }
    float penX = x, penY = y;
    uint32_t previous = 0;
    for (uint32_t code : decode(text)) {
        // A newline returns the pen to x, moves down one lineHeight, and forgets the previous code
        // so that no kerning applies across lines.
        if (code == '\n') {
            penX = x;
            penY += m.lineHeight;
            previous = 0;
            continue;
        }
        const Impl::Glyph* g = m.glyph(code);
        if (!g) continue;
        // Kerning between the previous glyph and this one moves the pen before this glyph is
        // placed; previous stays 0 at the start and after newlines.
        if (previous) penX += m.kern(previous, code);
        previous = code;
        if (g->width > 0 && g->height > 0) {
            // Whole pixels, so the atlas maps one to one and stays crisp.
            float gx = std::round(penX) + float(g->left), gy = std::round(penY) - float(g->top);
            impl_->texture.drawSubsection(m.atlas, gx, gy, float(g->width), float(g->height), float(g->atlasX),
                                          float(g->atlasY));
        }
        penX += g->advance;
    }
}

// Follows the same advance and kerning steps as drawString and returns the widest line, but it
// ignores bitmap extents, so overhanging glyph edges are not counted. An unloaded font measures 0.
float ofTrueTypeFont::stringWidth(const std::string& text) const {
    const Impl& m = *impl_;
    float widest = 0, width = 0;
    uint32_t previous = 0;
    for (uint32_t code : decode(text)) {
        if (code == '\n') {
            widest = std::max(widest, width);
            width = 0;
            previous = 0;
            continue;
        }
        const Impl::Glyph* g = m.glyph(code);
        if (!g) continue;
        if (previous) width += m.kern(previous, code);
        previous = code;
        width += g->advance;
    }
    return std::max(widest, width);
}

float ofTrueTypeFont::getLineHeight() const { return impl_->lineHeight; }
float ofTrueTypeFont::getAscender() const { return impl_->ascender; }
