// FreeImage behind the toolkit's images. Files are read whole, checked by
// ofImageHeaderCheck and decoded from memory, so what was checked is what the
// library reads. Only JPEG, PNG, BMP and GIF are handed over: the other
// readers trust their headers too (fuzzing found a TARGA header that makes
// the library allocate SIZE_MAX bytes and an ICO that overflows a heap
// block), and no check stands in front of them.
#include "ofImageCodec.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Reads a regular file: whole, or for an uncompressed BMP only as far as its
// header declares rows (a tail past them is never read by the library).
// The caller opens it with O_NONBLOCK, which keeps a FIFO named like a
// picture from blocking the open; the type test then refuses it.
bool readFile(int fd, std::vector<unsigned char>& bytes) {
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              uint64_t(st.st_size) <= ofMaxImageFileBytes;
    size_t got = 0;
    auto readUpTo = [&](size_t want) {
        bytes.resize(want);
        while (got < want) {
            const ssize_t r = ::read(fd, bytes.data() + got, want - got);
            if (r <= 0) break;
            got += size_t(r);
        }
        return got == want;
    };
    if (ok) {
        constexpr size_t kHead = 4096;  // enough for any header the bound is read from
        const size_t size = size_t(st.st_size);
        ok = readUpTo(std::min(size, kHead));
        const uint64_t declared = ok ? ofBmpDeclaredBytes(bytes.data(), bytes.size()) : 0;
        const size_t want = declared > 0 && declared < size ? std::max(size_t(declared), got) : size;
        if (ok && want > got) ok = readUpTo(want);
    }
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
// BMPs of 16 and 32 bits arrive rewritten (ofImageHeaderCheck) as 24 bits,
// or as 32 only when they have alpha.
// A converted bitmap replaces the decoded one before the samples are copied
// out, so that no more than two forms of the picture are alive at once.
bool toPixels(Bitmap dib, ofPixels& out) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib.get());
    const unsigned bpp = FreeImage_GetBPP(dib.get());
    // The library's conversions give 24- or 32-bit pixels, whose size says the channels.
    auto convertedOut = [&](FIBITMAP* converted) {
        dib.reset(converted);
        return dib && copyOut(dib.get(), FreeImage_GetBPP(dib.get()) / 8, out);
    };
    if (type == FIT_BITMAP) {
        if (bpp == 32) return copyOut(dib.get(), 4, out);
        if (bpp == 24) return copyOut(dib.get(), 3, out);
        if (bpp == 8) {  // the colour type of 8 bits tells a grey ramp from a palette
            const FREE_IMAGE_COLOR_TYPE colour = FreeImage_GetColorType(dib.get());
            if (colour == FIC_MINISBLACK || colour == FIC_MINISWHITE) return copyOut(dib.get(), 1, out);
        }
        if (bpp <= 8)  // palettes, and grey below 8 bits
            return convertedOut(FreeImage_IsTransparent(dib.get()) ? FreeImage_ConvertTo32Bits(dib.get())
                                                                   : FreeImage_ConvertTo24Bits(dib.get()));
        return convertedOut(FreeImage_ConvertTo24Bits(dib.get()));  // any other depth
    }
    if (type == FIT_RGBA16) return convertedOut(FreeImage_ConvertTo32Bits(dib.get()));  // the high byte of each sample
    if (type == FIT_RGB16) return convertedOut(FreeImage_ConvertTo24Bits(dib.get()));
    if (type != FIT_UINT16) return false;
    // 16-bit grey: the high byte of each sample, widened to RGB.
    dib.reset(FreeImage_ConvertTo8Bits(dib.get()));
    if (!dib) return false;
    return convertedOut(FreeImage_ConvertTo24Bits(dib.get()));
}

// Decodes data; `owned`, when given, holds those bytes and is emptied as soon
// as the library has decoded them, before the samples are converted.
bool decodeBytes(const unsigned char* data, size_t size, const std::string& nameHint, ofPixels& out,
                 uint64_t maxPixels, std::vector<unsigned char>* owned, bool countPngData = true) {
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
        if (kind == ofPictureKind::Other || !ofCheckPictureBytes(kind, data, size, maxPixels, rewritten, countPngData))
            return false;
        if (!rewritten.empty()) {
            data = rewritten.data();
            size = rewritten.size();
        }
        Bitmap dib;
        {
            Memory mem = openMemory(data, size);
            if (!mem) return false;
            dib.reset(FreeImage_LoadFromMemory(fif, mem.get(), 0));
        }
        std::vector<unsigned char>().swap(rewritten);
        if (owned) std::vector<unsigned char>().swap(*owned);
        if (!dib || !FreeImage_HasPixels(dib.get())) return false;
        const uint64_t w = FreeImage_GetWidth(dib.get()), h = FreeImage_GetHeight(dib.get());
        if (w * h > maxPixels || h > ofMaxImageRows || w > ofMaxImageColumns) return false;
        ofPixels decoded;
        if (!toPixels(std::move(dib), decoded)) return false;
        out.swap(decoded);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool ofDecodeImageMemory(const unsigned char* data, size_t size, const std::string& nameHint, ofPixels& out,
                         uint64_t maxPixels) {
    return decodeBytes(data, size, nameHint, out, maxPixels, nullptr);
}

bool ofDecodeImageFile(const std::string& path, ofPixels& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ofDecodeImageFd(fd, path, out);
    ::close(fd);
    return ok;
}

bool ofDecodeImageFd(int fd, const std::string& nameHint, ofPixels& out, bool countPngData) {
    std::vector<unsigned char> bytes;
    try {
        if (!readFile(fd, bytes)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return decodeBytes(bytes.data(), bytes.size(), nameHint, out, ofMaxImagePixels, &bytes, countPngData);
}

bool ofRescalePixels(const ofPixels& in, ofPixels& out, int width, int height) {
    // The pixel limit is the toolkit's; the resampler refuses what it cannot filter.
    if (width < 1 || height < 1 || uint64_t(width) * uint64_t(height) > ofMaxImagePixels) return false;
    // FreeImage_Rescale's bytes, twice as fast and without the reversed copy.
    return ofResampleBicubic(in, out, width, height);
}
