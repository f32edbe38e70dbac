// Our own bicubic resampler, byte for byte what FreeImage_Rescale with
// FILTER_BICUBIC gives for the same samples handed over bottom-up, so
// pictures keep looking the same while the resize takes half the time.
#pragma once
#include "ofPixels.h"

// Mitchell-Netravali (B = C = 1/3) rescale of a 1-, 3- or 4-channel picture
// to width x height, every channel alike. Returns false for another channel
// count, an empty input or a size below 1. out must not be in; its buffer is
// reused when it already has the result's size.
bool ofResampleBicubic(const ofPixels& in, ofPixels& out, int width, int height);

// Frees the picture kept between the passes (sized for the last resize) when
// a new picture makes it useless.
void ofReleaseResampleScratch();
