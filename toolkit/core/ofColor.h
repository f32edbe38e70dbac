// An 8-bit RGBA colour.
#pragma once

template <class T> class ofColor_ {
public:
    T r = 0, g = 0, b = 0, a = 255;
    ofColor_() = default;
    ofColor_(T r_, T g_, T b_, T a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    // red * 65536 + green * 256 + blue; alpha does not count.
    int getHex() const { return (int(r) << 16) | (int(g) << 8) | int(b); }
    bool operator==(const ofColor_& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
using ofColor = ofColor_<unsigned char>;
