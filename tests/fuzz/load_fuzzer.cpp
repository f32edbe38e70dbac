// Feeds arbitrary bytes to the picture decoder as a file named .bmp would
// reach it (content decides the format; bytes of no known format still go to
// the BMP reader by the name), then halves the result as the Scale slider
// would. Replaying the saved corpus is part of the test command.
#include <cstddef>
#include <cstdint>

#include "ofImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A smaller pixel bound keeps each run quick; the checks are the same.
    ofPixels pixels;
    if (!ofDecodeImageMemory(data, size, "fuzz.bmp", pixels, uint64_t(1) << 22)) return 0;
    const int w = int(pixels.getWidth()), h = int(pixels.getHeight());
    ofPixels half;
    ofRescalePixels(pixels, half, w > 1 ? w / 2 : 1, h > 1 ? h / 2 : 1);
    return 0;
}
