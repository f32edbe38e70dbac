// Placeholder: replaced by the GL implementation.
#include "ofTexture.h"
struct ofTexture::Impl { bool stale = true; };
ofTexture::ofTexture() : impl_(new Impl) {}
ofTexture::~ofTexture() = default;
ofTexture::ofTexture(ofTexture&& o) noexcept : impl_(std::move(o.impl_)) { o.impl_.reset(new Impl); }
ofTexture& ofTexture::operator=(ofTexture&& o) noexcept { impl_.swap(o.impl_); return *this; }
void ofTexture::markStale() { impl_->stale = true; }
void ofTexture::clear() { impl_->stale = true; }
bool ofTexture::isStale() const { return impl_->stale; }
void ofTexture::drawSubsection(const ofPixels&, float, float, float, float, float, float) {}
