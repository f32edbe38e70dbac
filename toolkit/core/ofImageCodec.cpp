// FreeImage behind the toolkit's images. Files are read whole, checked by
// ofImageHeaderCheck and decoded from memory, so what was checked is what the
// library reads. Only JPEG, PNG, BMP and GIF are handed over: the other
// readers trust their headers too (fuzzing found a TARGA header that makes
// the library allocate SIZE_MAX bytes and an ICO that overflows a heap
// block), and no check stands in front of them.
#include "ofImageCodec.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <vector>

#include "ofImageHeaderCheck.h"
#include "ofResample.h"

namespace {

// Initialised on first use, shut down with the program's static objects.
struct FreeImageLibrary {
    FreeImageLibrary() { FreeImage_Initialise(FALSE); }
    ~FreeImageLibrary() { FreeImage_DeInitialise(); }
};
void useFreeImage() { static FreeImageLibrary library; }

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

struct MemoryDeleter {
    void operator()(FIMEMORY* m) const { FreeImage_CloseMemory(m); }
};
using Memory = std::unique_ptr<FIMEMORY, MemoryDeleter>;

Memory openMemory(const unsigned char* data, size_t size) {
    return Memory(FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size)));
}

// Reads a regular file whole. O_NONBLOCK keeps a FIFO named like a picture
// from blocking the open; the type test then refuses it.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              uint64_t(st.st_size) <= ofMaxImageFileBytes;
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (r <= 0) break;
            got += size_t(r);
        }
        ok = got == bytes.size();
    }
    ::close(fd);
    return ok;
}

ofPictureKind kindOf(FREE_IMAGE_FORMAT fif) {
    switch (fif) {
        case FIF_JPEG: return ofPictureKind::Jpeg;
        case FIF_PNG: return ofPictureKind::Png;
        case FIF_BMP: return ofPictureKind::Bmp;
        case FIF_GIF: return ofPictureKind::Gif;
        default: return ofPictureKind::Other;
    }
}

// Copies an 8-, 24- or 32-bit bitmap into `channels` samples a pixel, red
// first and top row first (FreeImage keeps rows bottom-up and, on this
// platform, blue first). One channel goes through the palette, so that a
// grey picture stored white-is-zero still reads as grey.
bool copyOut(FIBITMAP* dib, size_t channels, ofPixels& out) {
    const size_t w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
    const size_t bytesPerPixel = FreeImage_GetBPP(dib) / 8;
    if (w == 0 || h == 0 || !FreeImage_HasPixels(dib) || bytesPerPixel != channels) return false;
    std::unique_ptr<unsigned char[]> buf = ofNewSampleBuffer(w * h * channels);
    unsigned char grey[256];
    if (channels == 1) {
        const RGBQUAD* pal = FreeImage_GetPalette(dib);
        for (int i = 0; i < 256; ++i) grey[i] = pal ? pal[i].rgbRed : (unsigned char)i;
    }
    for (size_t y = 0; y < h; ++y) {
        const BYTE* s = FreeImage_GetScanLine(dib, int(h - 1 - y));
        unsigned char* d = buf.get() + y * w * channels;
        if (channels == 1) {
            for (size_t x = 0; x < w; ++x) d[x] = grey[s[x]];
        } else if (channels == 3) {
            for (size_t x = 0; x < w; ++x, s += 3, d += 3) {
                d[0] = s[FI_RGBA_RED];
                d[1] = s[FI_RGBA_GREEN];
                d[2] = s[FI_RGBA_BLUE];
            }
        } else {
            for (size_t x = 0; x < w; ++x, s += 4, d += 4) {
                d[0] = s[FI_RGBA_RED];
                d[1] = s[FI_RGBA_GREEN];
                d[2] = s[FI_RGBA_BLUE];
                d[3] = s[FI_RGBA_ALPHA];
            }
        }
    }
    out.setFromExternalBuffer(std::move(buf), w, h, channels);
    return true;
}

// The channel rule: 8-bit grey gives 1 channel; 32-bit pixels, 16-bit RGBA
// and palettes (or grey below 8 bits) with a transparent entry give 4;
// everything else becomes 8-bit RGB. PNG's 16-bit types keep their high bytes.
bool toPixels(FIBITMAP* dib, ofPixels& out) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const unsigned bpp = FreeImage_GetBPP(dib);
    if (type == FIT_BITMAP) {
        if (bpp == 32) return copyOut(dib, 4, out);
        if (bpp == 24) return copyOut(dib, 3, out);
        if (bpp == 8) {  // the colour type of 8 bits tells a grey ramp from a palette
            const FREE_IMAGE_COLOR_TYPE colour = FreeImage_GetColorType(dib);
            if (colour == FIC_MINISBLACK || colour == FIC_MINISWHITE) return copyOut(dib, 1, out);
        }
        if (bpp <= 8) {  // palettes, and grey below 8 bits
            Bitmap c(FreeImage_IsTransparent(dib) ? FreeImage_ConvertTo32Bits(dib) : FreeImage_ConvertTo24Bits(dib));
            return c && copyOut(c.get(), FreeImage_GetBPP(c.get()) / 8, out);
        }
        Bitmap c(FreeImage_ConvertTo24Bits(dib));  // 16-bit 555 or 565
        return c && copyOut(c.get(), 3, out);
    }
    if (type == FIT_RGBA16) {
        Bitmap c(FreeImage_ConvertTo32Bits(dib));  // the high byte of each sample
        return c && copyOut(c.get(), 4, out);
    }
    if (type == FIT_RGB16) {
        Bitmap c(FreeImage_ConvertTo24Bits(dib));
        return c && copyOut(c.get(), 3, out);
    }
    if (type != FIT_UINT16) return false;
    // 16-bit grey: the high byte of each sample, widened to RGB.
    Bitmap grey(FreeImage_ConvertTo8Bits(dib));
    if (!grey) return false;
    Bitmap c(FreeImage_ConvertTo24Bits(grey.get()));
    return c && copyOut(c.get(), 3, out);
}

}  // namespace

bool ofDecodeImageMemory(const unsigned char* data, size_t size, const std::string& nameHint, ofPixels& out,
                         uint64_t maxPixels) {
    if (data == nullptr || size == 0 || size > ofMaxImageFileBytes) return false;
    useFreeImage();
    try {
        FREE_IMAGE_FORMAT fif;
        {
            Memory mem = openMemory(data, size);
            if (!mem) return false;
            fif = FreeImage_GetFileTypeFromMemory(mem.get(), 0);
        }
        if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(nameHint.c_str());
        if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return false;

        // Only the formats whose headers are checked reach the library.
        const ofPictureKind kind = kindOf(fif);
        std::vector<unsigned char> rewritten;
        if (kind == ofPictureKind::Other || !ofCheckPictureBytes(kind, data, size, maxPixels, rewritten)) return false;
        if (!rewritten.empty()) {
            data = rewritten.data();
            size = rewritten.size();
        }
        Memory mem = openMemory(data, size);
        if (!mem) return false;
        Bitmap dib(FreeImage_LoadFromMemory(fif, mem.get(), 0));
        if (!dib || !FreeImage_HasPixels(dib.get())) return false;
        if (uint64_t(FreeImage_GetWidth(dib.get())) * FreeImage_GetHeight(dib.get()) > maxPixels) return false;
        ofPixels decoded;
        if (!toPixels(dib.get(), decoded)) return false;
        out.swap(decoded);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ofDecodeImageFile(const std::string& path, ofPixels& out) {
    std::vector<unsigned char> bytes;
    try {
        if (!readFile(path, bytes)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ofDecodeImageMemory(bytes.data(), bytes.size(), path, out);
}

bool ofRescalePixels(const ofPixels& in, ofPixels& out, int width, int height) {
    const size_t c = in.getNumChannels();
    if (!in.isAllocated() || (c != 1 && c != 3 && c != 4) || width < 1 || height < 1 ||
        uint64_t(width) * uint64_t(height) > ofMaxImagePixels)
        return false;
    // FreeImage_Rescale's bytes, twice as fast and without the reversed copy.
    return ofResampleBicubic(in, out, width, height);
}
