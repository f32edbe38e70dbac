#include "ofxSlider.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace {
// Where v lies in [lo, hi], clamped to 0..1; 0 for an empty range.
float fraction(float v, float lo, float hi) {
    if (!(hi != lo)) return 0;
    float t = (v - lo) / (hi - lo);
    if (!(t > 0)) return 0;  // also NaN
    return t < 1 ? t : 1;
}

std::string valueText(float v) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", double(v));
    return text;
}
std::string valueText(int v) { return std::to_string(v); }
}  // namespace

template <class T> ofxSlider<T>::ofxSlider(ofParameter<T> v, float w, float h) { setup(v, w, h); }

template <class T> ofxSlider<T>* ofxSlider<T>::setup(ofParameter<T> v, float w, float h) {
    value = v;  // shares the storage; the range is read from it at each use
    b.setSize(w, h);
    return this;
}

template <class T> bool ofxSlider<T>::mouseMoved(ofMouseEventArgs& a) { return b.inside(a.x, a.y); }

template <class T> bool ofxSlider<T>::mousePressed(ofMouseEventArgs& a) {
    dragging = setValue(a.x, a.y, true);
    return dragging;
}

template <class T> bool ofxSlider<T>::mouseDragged(ofMouseEventArgs& a) {
    if (!dragging) return false;
    setValue(a.x, a.y, false);
    return true;
}

template <class T> bool ofxSlider<T>::mouseReleased(ofMouseEventArgs& a) {
    if (!dragging) return false;
    setValue(a.x, a.y, false);
    dragging = false;
    return true;
}

template <class T> bool ofxSlider<T>::setValue(float mx, float my, bool bCheckBounds) {
    if (bCheckBounds && !b.inside(mx, my)) return false;
    float t = b.width > 0 ? (mx - b.x) / b.width : 0.f;
    if (!(t > 0)) t = 0;  // also NaN
    if (t > 1) t = 1;
    const float lo = float(value.getMin()), hi = float(value.getMax());
    const float v = std::clamp(lo + (hi - lo) * t, std::min(lo, hi), std::max(lo, hi));
    if constexpr (std::is_integral_v<T>) {
        // Truncation toward zero; the top end of a huge range would not fit.
        value = v >= float(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max() : static_cast<T>(v);
    } else {
        value = v;
    }
    return true;
}

template <class T> void ofxSlider<T>::render() {
    const float x = b.x + 1, y = b.y + 1, w = b.width - 2, h = b.height - 2;
    fillRect(Style::track, x, y, w, h);
    // A value loaded from a file may lie outside the range: the bar stops at its ends.
    const float t = fraction(float(value.get()), float(value.getMin()), float(value.getMax()));
    if (t > 0) fillRect(Style::fill, x, y, w * t, h);
    drawLabel(value.getName(), Style::text, b.x + 4, baseline(b.y));
    drawLabelRight(valueText(value.get()), Style::text, b.x + b.width - 4, baseline(b.y));
}

template class ofxSlider<float>;
template class ofxSlider<int>;
