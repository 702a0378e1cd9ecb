// GIF files through giflib: the first image of a file, placed on its logical screen filled with
// the background colour, each size checked before its buffer is made; written as one image with a palette, exact when the picture has at most
// 256 colours, else a fixed colour cube with each pixel's nearest colour.
#include "platform/imagecodecs.h"

#if defined(OSTREL_HAVE_GIF)
#include <gif_lib.h>
#include <unistd.h>

#include <map>
#include <memory>
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_GIF)

namespace {

struct GifReader {
    ~GifReader() {
        int ignored = 0;
        if (file != nullptr) DGifCloseFile(file, &ignored);
    }
    GifFileType* file = nullptr;
};

void paintcolor(uint8_t* pixel, const GifColorType& color) {
    pixel[0] = color.Blue;
    pixel[1] = color.Green;
    pixel[2] = color.Red;
}

bool skipextension(GifFileType* file) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return false;
    while (block != nullptr) {
        if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return false;
    }
    return true;
}

// The colour indexes of the image whose description was just read, rows in their order on the
// screen; its size is checked before anything is made.
bool readraster(GifFileType* file, std::vector<GifPixelType>& raster) {
    const GifImageDesc& place = file->Image;
    if (!picturesizeallowed(place.Width, place.Height)) return false;
    raster.resize(static_cast<size_t>(place.Width) * place.Height);
    // An interlaced image comes in four passes over every 8th, 8th, 4th and 2nd row.
    constexpr int firstrows[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    const int passes = place.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int first = place.Interlace ? firstrows[pass] : 0;
        const int step = place.Interlace ? steps[pass] : 1;
        for (int row = first; row < place.Height; row += step) {
            GifPixelType* line = &raster[static_cast<size_t>(row) * place.Width];
            if (DGifGetLine(file, line, place.Width) == GIF_ERROR) return false;
        }
    }
    return true;
}

// Puts the image on the screen; colour indexes outside the palette are left as they are.
void paintframe(const GifImageDesc& place, const std::vector<GifPixelType>& raster,
                const ColorMapObject& palette, PixelImage& screen) {
    for (int y = 0; y < place.Height; ++y) {
        const int64_t screeny = int64_t(place.Top) + y;
        if (screeny < 0 || screeny >= screen.height) continue;
        for (int x = 0; x < place.Width; ++x) {
            const int64_t screenx = int64_t(place.Left) + x;
            const int index = raster[static_cast<size_t>(y) * place.Width + x];
            if (screenx < 0 || screenx >= screen.width || index >= palette.ColorCount) continue;
            paintcolor(&screen.pixels[(screeny * screen.width + screenx) * 4],
                       palette.Colors[index]);
        }
    }
}

}  // namespace

bool loadgiffile(const std::string& path, PixelImage& image) {
    GifReader reader;
    int error = 0;
    // The library closes the descriptor, also where it fails to open the file with it.
    const int fd = openpicturefile(path);
    if (fd < 0) return false;
    reader.file = DGifOpenFileHandle(fd, &error);
    if (reader.file == nullptr) return false;
    GifFileType* file = reader.file;
    PixelImage screen;
    if (!makeblackimage(file->SWidth, file->SHeight, screen)) return false;
    if (file->SColorMap != nullptr && file->SBackGroundColor < file->SColorMap->ColorCount) {
        for (size_t i = 0; i < screen.pixels.size(); i += 4) {
            paintcolor(&screen.pixels[i], file->SColorMap->Colors[file->SBackGroundColor]);
        }
    }
    // Only the first image counts; extensions before it are passed over.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) {
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            if (!skipextension(file)) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(file) == GIF_ERROR) return false;
        std::vector<GifPixelType> raster;
        const ColorMapObject* palette =
            file->Image.ColorMap != nullptr ? file->Image.ColorMap : file->SColorMap;
        if (palette == nullptr || !readraster(file, raster)) return false;
        paintframe(file->Image, raster, *palette, screen);
        image = std::move(screen);
        return true;
    }
}

namespace {

constexpr int palettesize = 256;
// The cube for pictures of more colours: 6 levels of red, 7 of green, 6 of blue.
constexpr int redlevels = 6;
constexpr int greenlevels = 7;
constexpr int bluelevels = 6;

uint32_t colorkey(const uint8_t* pixel) {
    return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

int level(uint8_t value, int levels) {
    return (value * (levels - 1) + 127) / 255;
}

uint8_t levelvalue(int index, int levels) {
    return static_cast<uint8_t>(index * 255 / (levels - 1));
}

struct Palette {
    std::vector<GifColorType> colors;
    std::vector<GifByteType> indexes;  // one per pixel
};

// The picture's own colours when there are few enough; false otherwise.
bool exactpalette(const PixelImage& image, Palette& palette) {
    std::map<uint32_t, GifByteType> seen;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const uint32_t key = colorkey(&image.pixels[i]);
        auto found = seen.find(key);
        if (found == seen.end()) {
            if (seen.size() == palettesize) return false;
            found = seen.emplace(key, static_cast<GifByteType>(seen.size())).first;
            palette.colors.push_back({image.pixels[i + 2], image.pixels[i + 1], image.pixels[i]});
        }
        palette.indexes.push_back(found->second);
    }
    return true;
}

void cubepalette(const PixelImage& image, Palette& palette) {
    palette.colors.clear();
    palette.indexes.clear();
    for (int r = 0; r < redlevels; ++r) {
        for (int g = 0; g < greenlevels; ++g) {
            for (int b = 0; b < bluelevels; ++b) {
                palette.colors.push_back({levelvalue(r, redlevels), levelvalue(g, greenlevels),
                                          levelvalue(b, bluelevels)});
            }
        }
    }
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const int r = level(image.pixels[i + 2], redlevels);
        const int g = level(image.pixels[i + 1], greenlevels);
        const int b = level(image.pixels[i], bluelevels);
        palette.indexes.push_back(static_cast<GifByteType>((r * greenlevels + g) * bluelevels + b));
    }
}

struct ColorMap {
    ~ColorMap() { GifFreeMapObject(map); }
    ColorMapObject* map = nullptr;
};

bool writegif(GifFileType* file, const PixelImage& image, const Palette& palette) {
    ColorMap colormap;
    colormap.map = GifMakeMapObject(palettesize, nullptr);
    if (colormap.map == nullptr) return false;
    for (size_t i = 0; i < palette.colors.size(); ++i) colormap.map->Colors[i] = palette.colors[i];
    if (EGifPutScreenDesc(file, image.width, image.height, 8, 0, colormap.map) != GIF_OK ||
        EGifPutImageDesc(file, 0, 0, image.width, image.height, false, nullptr) != GIF_OK) {
        return false;
    }
    for (int32_t y = 0; y < image.height; ++y) {
        GifByteType* row = const_cast<GifByteType*>(&palette.indexes[size_t(y) * image.width]);
        if (EGifPutLine(file, row, image.width) != GIF_OK) return false;
    }
    return true;
}

}  // namespace

bool savegiffile(int fd, const PixelImage& image) {
    // GIF sizes are 16-bit.
    if (image.width > 0xFFFF || image.height > 0xFFFF) return false;
    Palette palette;
    if (!exactpalette(image, palette)) cubepalette(image, palette);
    int error = 0;
    // The library closes the descriptor it is given.
    const int copy = ::dup(fd);
    if (copy < 0) return false;
    GifFileType* file = EGifOpenFileHandle(copy, &error);
    if (file == nullptr) {
        ::close(copy);
        return false;
    }
    const bool written = writegif(file, image, palette);
    return EGifCloseFile(file, &error) == GIF_OK && written;
}

#else

bool loadgiffile(const std::string&, PixelImage&) {
    return false;
}

bool savegiffile(int, const PixelImage&) {
    return false;
}

#endif

}  // namespace ostrel::platform
