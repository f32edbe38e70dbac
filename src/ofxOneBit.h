// The dithering engine: turns an 8-bit greyscale image into a black-and-white
// one (samples 0 or 255) of the same size, by ordered dithering with a Bayer
// index matrix or by Floyd-Steinberg or Atkinson error diffusion.
#pragma once
#include <cstdint>
#include <memory>

#include "ofImage.h"

class ofxOneBit {
public:
    ofxOneBit();
    ~ofxOneBit();

    // Ordered dithering with the index matrix of size n (2, 3, 4 or 8; for any
    // other n every index value is 0).
    void dither_ordered(ofImage& source, ofImage& destination, int n);
    void dither_floyd_steinberg(ofImage& source, ofImage& destination);
    void dither_atkinson(ofImage& source, ofImage& destination);

    // Shared by the three: points sourcePixels at greyscale samples, gives the
    // destination the source's size as a greyscale image, allocates outputPixels.
    void prepImagesForGreyscale(ofImage& source, ofImage& destination);

    uint8_t bayer2[2][2];
    uint8_t bayer3[3][3];
    uint8_t bayer4[4][4];
    uint8_t bayer8[8][8];
    const uint8_t* sourcePixels = nullptr;
    uint8_t* outputPixels = nullptr;

private:
    // Releases the work buffers when an operation returns or throws.
    struct CallScope;
    // Frees outputPixels and the working copy; both pointers become null.
    void release();

    // The greyscale copy of a colour source, alive from the preparation to
    // the hand-over of one call only.
    std::unique_ptr<ofImage> workingCopy;
};
