// TIFF files through libtiff: read in any form the library turns into RGBA; written as 8-bit RGB,
// LZW-compressed. The library's warnings and errors stay off standard error.
#include "platform/imagecodecs.h"

#if defined(OSTREL_HAVE_TIFF)
#include <tiffio.h>
#include <unistd.h>
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_TIFF)

namespace {

// Owns the open handle, so every return after opening closes it, and with it the descriptor
// libtiff took. Copying is deleted because two owners would close the same handle twice.
struct Tiff {
    explicit Tiff(TIFF* file) : file(file) {}
    ~Tiff() {
        if (file != nullptr) TIFFClose(file);
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;
    TIFF* file;
};

// libtiff keeps these handlers for the whole process, not per file. With both null, a failure
// shows only in the return values checked below.
void silencelibrary() {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

}  // namespace

// Decodes into a local picture and moves it out last, so the caller's image is unchanged on
// failure.
bool loadtifffile(const std::string& path, PixelImage& image) {
    silencelibrary();
    const int fd = openpicturefile(path);
    if (fd < 0) return false;
    Tiff tiff(TIFFFdOpen(fd, "picture", "r"));
    // A failed open leaves the descriptor with the caller, so it is closed here; the destructor
    // skips a null handle.
    if (tiff.file == nullptr) {
        ::close(fd);
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff.file, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.file, TIFFTAG_IMAGELENGTH, &height);
    PixelImage read;
    if (!makeblackimage(width, height, read)) return false;
    // The raster is as big as the picture: each pixel one 32-bit word, red in the low byte.
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    if (!TIFFReadRGBAImageOriented(tiff.file, width, height, raster.data(), ORIENTATION_TOPLEFT,
                                   0)) {
        return false;
    }
    // The word 0xFF332211 holds red 0x11, green 0x22 and blue 0x33, and is stored as the bytes 33
    // 22 11. The fourth byte stays as makeblackimage left it.
    for (size_t i = 0; i < raster.size(); ++i) {
        read.pixels[i * 4] = static_cast<uint8_t>(TIFFGetB(raster[i]));
        read.pixels[i * 4 + 1] = static_cast<uint8_t>(TIFFGetG(raster[i]));
        read.pixels[i * 4 + 2] = static_cast<uint8_t>(TIFFGetR(raster[i]));
    }
    image = std::move(read);
    return true;
}

// Works on a duplicate of the descriptor, so the caller's own stays open.
bool savetifffile(int fd, const PixelImage& image) {
    silencelibrary();
    // The library closes the descriptor it is given, once it has taken it.
    const int copy = ::dup(fd);
    if (copy < 0) return false;
    Tiff tiff(TIFFFdOpen(copy, "picture", "w"));
    if (tiff.file == nullptr) {
        ::close(copy);
        return false;
    }
    TIFFSetField(tiff.file, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
    TIFFSetField(tiff.file, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
    TIFFSetField(tiff.file, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff.file, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.file, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff.file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff.file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff.file, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The default strip size is worked out from the width, samples and bits, so those fields must
    // be set first.
    TIFFSetField(tiff.file, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.file, 0));
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* source = &image.pixels[static_cast<size_t>(y) * image.width * 4];
        for (int32_t x = 0; x < image.width; ++x) {
            row[x * 3] = source[x * 4 + 2];
            row[x * 3 + 1] = source[x * 4 + 1];
            row[x * 3 + 2] = source[x * 4];
        }
        if (TIFFWriteScanline(tiff.file, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
    }
    // Flushing here lets a late write error reach the caller; the close in the destructor reports
    // nothing.
    return TIFFFlush(tiff.file) == 1;
}

#else

bool loadtifffile(const std::string&, PixelImage&) {
    return false;
}

bool savetifffile(int, const PixelImage&) {
    return false;
}

#endif

}  // namespace ostrel::platform
