// The image is held on the GPU as a grid of tiles no larger than tileLimit
// (and the GPU's own limit), so pictures wider or taller than
// GL_MAX_TEXTURE_SIZE still draw, and a change to a large picture costs only
// the upload of the tiles that are actually drawn. Each tile remembers which
// version of the pixels it holds; a draw uploads the stale tiles it touches.
#include "ofTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ofGraphics.h"

namespace {
constexpr int tileLimit = 512;

int maxTextureSize() {
    static GLint size = 0;
    if (size == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 64;
}

GLenum formatFor(size_t channels) {
    switch (channels) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}
}  // namespace

struct ofTexture::Impl {
    struct Tile {
        GLuint name = 0;
        uint64_t version = 0;  // the pixels' version it holds; 0 none
    };
    uint64_t version = 1;      // bumped by markStale
    size_t width = 0, height = 0, channels = 0;
    int tileSize = 0, columns = 0, rows = 0;
    std::vector<Tile> tiles;

    ~Impl() { release(); }

    // GL names can only be freed while the context exists; after it has gone
    // they are simply forgotten.
    void release() {
        if (ofIsGLAvailable()) {
            for (Tile& t : tiles)
                if (t.name) glDeleteTextures(1, &t.name);
        }
        tiles.clear();
        width = height = channels = 0;
        columns = rows = 0;
    }

    void fit(const ofPixels& px) {
        if (px.getWidth() == width && px.getHeight() == height && px.getNumChannels() == channels && !tiles.empty())
            return;
        release();
        width = px.getWidth();
        height = px.getHeight();
        channels = px.getNumChannels();
        tileSize = std::min(tileLimit, maxTextureSize());
        columns = int((width + tileSize - 1) / tileSize);
        rows = int((height + tileSize - 1) / tileSize);
        tiles.resize(size_t(columns) * size_t(rows));
    }

    void upload(Tile& t, const ofPixels& px, int col, int row) {
        int x0 = col * tileSize, y0 = row * tileSize;
        int w = std::min(tileSize, int(width) - x0), h = std::min(tileSize, int(height) - y0);
        bool fresh = t.name == 0;
        if (fresh) glGenTextures(1, &t.name);
        glBindTexture(GL_TEXTURE_2D, t.name);
        if (fresh) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        // Read the tile straight out of the whole picture's rows.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(width));
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
        GLenum format = formatFor(channels);
        if (fresh) glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, GL_UNSIGNED_BYTE, px.getData());
        else glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE, px.getData());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        t.version = version;
    }
};

ofTexture::ofTexture() : impl_(new Impl) {}
ofTexture::~ofTexture() = default;
ofTexture::ofTexture(ofTexture&& other) noexcept : impl_(std::move(other.impl_)) { other.impl_.reset(new Impl); }
ofTexture& ofTexture::operator=(ofTexture&& other) noexcept {
    impl_.swap(other.impl_);
    return *this;
}

void ofTexture::markStale() { ++impl_->version; }

void ofTexture::clear() {
    impl_->release();
    ++impl_->version;
}

void ofTexture::drawSubsection(const ofPixels& px, float x, float y, float w, float h, float sx, float sy) {
    if (!ofIsGLAvailable() || !px.isAllocated() || !(w > 0) || !(h > 0)) return;
    Impl& m = *impl_;
    m.fit(px);

    // The source region, kept inside the picture; the destination moves along.
    float left = std::max(sx, 0.f), top = std::max(sy, 0.f);
    float right = std::min(sx + w, float(m.width)), bottom = std::min(sy + h, float(m.height));
    if (!(right > left) || !(bottom > top)) return;
    float dx = x - sx, dy = y - sy;  // window point = source point + (dx, dy)

    int ts = m.tileSize;
    int c0 = int(left) / ts, c1 = std::min(m.columns - 1, int(std::ceil(right)) / ts);
    int r0 = int(top) / ts, r1 = std::min(m.rows - 1, int(std::ceil(bottom)) / ts);

    ofColor c = ofGetCurrentColor();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4ub(c.r, c.g, c.b, c.a);
    for (int row = r0; row <= r1; ++row) {
        for (int col = c0; col <= c1; ++col) {
            float tx = float(col * ts), ty = float(row * ts);
            float tw = float(std::min(ts, int(m.width) - col * ts)), th = float(std::min(ts, int(m.height) - row * ts));
            float ax = std::max(left, tx), bx = std::min(right, tx + tw);
            float ay = std::max(top, ty), by = std::min(bottom, ty + th);
            if (!(bx > ax) || !(by > ay)) continue;
            Impl::Tile& t = m.tiles[size_t(row) * size_t(m.columns) + size_t(col)];
            if (t.version != m.version) m.upload(t, px, col, row);
            else glBindTexture(GL_TEXTURE_2D, t.name);
            float u0 = (ax - tx) / tw, u1 = (bx - tx) / tw, v0 = (ay - ty) / th, v1 = (by - ty) / th;
            glBegin(GL_QUADS);
            glTexCoord2f(u0, v0); glVertex2f(ax + dx, ay + dy);
            glTexCoord2f(u1, v0); glVertex2f(bx + dx, ay + dy);
            glTexCoord2f(u1, v1); glVertex2f(bx + dx, by + dy);
            glTexCoord2f(u0, v1); glVertex2f(ax + dx, by + dy);
            glEnd();
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}
