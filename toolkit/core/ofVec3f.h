// A three-component float vector.
#pragma once

class ofVec3f {
public:
    float x = 0, y = 0, z = 0;
    ofVec3f() = default;
    // The third coordinate defaults to zero, so ofVec3f(1, 2) gives the planar point (1, 2, 0);
    // set on the next line does the same.
    ofVec3f(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    void set(float x_, float y_, float z_ = 0) { x = x_; y = y_; z = z_; }
    ofVec3f operator+(const ofVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ofVec3f operator-(const ofVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    // Components are compared exactly, with no tolerance.
    bool operator==(const ofVec3f& o) const { return x == o.x && y == o.y && z == o.z; }
};
using ofPoint = ofVec3f;
