// PNG files through libpng's simplified interface: read as blue, green, red and alpha; written as
// 8-bit RGB without transparency.
#include "platform/imagecodecs.h"

#if defined(OSTREL_HAVE_PNG)
#include <png.h>

#include <cstring>
#include <memory>
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_PNG)

namespace {

// The reader's or writer's state, freed however the call ends.
struct PngImage {
    PngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    png_image image;
};

}  // namespace

bool loadpngfile(const std::string& path, PixelImage& image) {
    // Declared first, so that it outlives the reader, which reads from it until it is freed.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(openreadstream(path),
                                                                  &std::fclose);
    if (!file) return false;
    PngImage png;
    if (!png_image_begin_read_from_stdio(&png.image, file.get())) return false;
    png.image.format = PNG_FORMAT_BGRA;
    PixelImage read;
    if (!makeblackimage(png.image.width, png.image.height, read)) return false;
    if (!png_image_finish_read(&png.image, nullptr, read.pixels.data(), 0, nullptr)) return false;
    image = std::move(read);
    return true;
}

bool savepngfile(int fd, const PixelImage& image) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(openwritestream(fd), &std::fclose);
    if (!file) return false;
    PngImage png;
    png.image.width = static_cast<png_uint_32>(image.width);
    png.image.height = static_cast<png_uint_32>(image.height);
    png.image.format = PNG_FORMAT_BGR;
    const std::vector<uint8_t> bgr = bgrpixels(image);
    const bool written =
        png_image_write_to_stdio(&png.image, file.get(), 0, bgr.data(), 0, nullptr) != 0;
    return std::fclose(file.release()) == 0 && written;
}

#else

bool loadpngfile(const std::string&, PixelImage&) {
    return false;
}

bool savepngfile(int, const PixelImage&) {
    return false;
}

#endif

}  // namespace ostrel::platform
