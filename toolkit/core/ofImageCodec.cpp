// Placeholder: replaced by the FreeImage implementation.
#include "ofImageCodec.h"
bool ofDecodeImageFile(const std::string&, ofPixels&) { return false; }
bool ofRescalePixels(const ofPixels&, ofPixels&, int, int) { return false; }
