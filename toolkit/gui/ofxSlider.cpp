// Placeholder: replaced by the panel implementation.
#include "ofxSlider.h"
template <class T> ofxSlider<T>::ofxSlider(ofParameter<T> v, float w, float h) { setup(v, w, h); }
template <class T> ofxSlider<T>* ofxSlider<T>::setup(ofParameter<T> v, float w, float h) { value = v; b.setSize(w, h); return this; }
template <class T> bool ofxSlider<T>::mouseMoved(ofMouseEventArgs&) { return false; }
template <class T> bool ofxSlider<T>::mousePressed(ofMouseEventArgs&) { return false; }
template <class T> bool ofxSlider<T>::mouseDragged(ofMouseEventArgs&) { return false; }
template <class T> bool ofxSlider<T>::mouseReleased(ofMouseEventArgs&) { return false; }
template <class T> void ofxSlider<T>::render() {}
template <class T> bool ofxSlider<T>::setValue(float, float, bool) { return false; }
template class ofxSlider<float>;
template class ofxSlider<int>;
