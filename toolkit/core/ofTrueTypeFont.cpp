// Placeholder: replaced by the FreeType implementation.
#include "ofTrueTypeFont.h"
struct ofTrueTypeFont::Impl { bool loaded = false; };
ofTrueTypeFont::ofTrueTypeFont() : impl_(new Impl) {}
ofTrueTypeFont::~ofTrueTypeFont() = default;
void ofTrueTypeFont::setGlobalDpi(int) {}
bool ofTrueTypeFont::load(const std::string&, int, bool, bool, bool, float, int) { return false; }
bool ofTrueTypeFont::isLoaded() const { return impl_->loaded; }
void ofTrueTypeFont::drawString(const std::string&, float, float) {}
float ofTrueTypeFont::stringWidth(const std::string&) const { return 0; }
float ofTrueTypeFont::getLineHeight() const { return 0; }
float ofTrueTypeFont::getAscender() const { return 0; }
