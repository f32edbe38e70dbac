// An axis-aligned rectangle: x, y is the top-left corner; sizes are not negative.
#pragma once
#include <algorithm>

#include "ofVec3f.h"

class ofRectangle {
public:
    float x = 0, y = 0, width = 0, height = 0;

    ofRectangle() = default;
    ofRectangle(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    void set(float x_, float y_, float w, float h) { x = x_; y = y_; width = w; height = h; }
    void setPosition(float x_, float y_) { x = x_; y = y_; }
    void setSize(float w, float h) { width = w; height = h; }
    void translate(const ofVec3f& d) { x += d.x; y += d.y; }
    void translate(float dx, float dy) { x += dx; y += dy; }
    ofRectangle operator+(const ofVec3f& d) const { return {x + d.x, y + d.y, width, height}; }

    float getLeft() const { return x; }
    float getTop() const { return y; }
    float getRight() const { return x + width; }
    float getBottom() const { return y + height; }

    // Inclusive of the top-left edges, exclusive of the bottom-right ones.
    bool inside(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }

    // Overlap of the two rectangles; (0, 0, 0, 0) when they do not meet.
    // Rectangles that only touch give a zero-width (or zero-height) strip on the common edge.
    ofRectangle getIntersection(const ofRectangle& r) const {
        const float left = std::max(x, r.x);
        const float right = std::min(x + width, r.x + r.width);
        if (right - left < 0) return {};
        const float top = std::max(y, r.y);
        const float bottom = std::min(y + height, r.y + r.height);
        if (bottom - top < 0) return {};
        return {left, top, right - left, bottom - top};
    }

    bool operator==(const ofRectangle& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
