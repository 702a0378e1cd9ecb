// Picture files: reading and writing images of 32 bits per pixel in BMP (own code), PNG, JPEG,
// GIF and TIFF (through the system's codec libraries). A format whose library the program was
// built without, or whose desktop module cannot be loaded, neither loads nor saves; EMF is never
// supported. Text drawing onto such an image with the system's fonts is here too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::platform {

// Four bytes per pixel: blue, green, red and a fourth byte, which is 0 in every image read;
// rows top-down, each exactly width × 4 bytes.
struct PixelImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The largest picture, in bytes of pixels: checked before any buffer is made, so that a huge
// size in a script or in a file header is refused and never allocated.
inline constexpr int64_t largestpicturebytes = int64_t(1) << 28;

// Whether an image of that size may be made: both sides at least 1, at most
// largestpicturebytes of pixels.
bool picturesizeallowed(int64_t width, int64_t height);

// A black image of an allowed size (pixels all 0); false otherwise.
bool makeblackimage(int64_t width, int64_t height, PixelImage& image);

enum class ImageFormat { none, bmp, gif, emf, jpeg, png, tiff };

// The format of a file name's extension, any letter case; none when it names no format.
ImageFormat imageformatofname(const std::string& path);

// Reads an image file, choosing the codec by the file's first bytes. False, with the image
// unchanged, when the file cannot be read or decoded, or its picture is too big.
bool loadimagefile(const std::string& path, PixelImage& image);

// Writes the image in the format (none: false). The fourth byte of each pixel is not written:
// every format is saved without transparency.
bool saveimagefile(const std::string& path, const PixelImage& image, ImageFormat format);

// Draws the text in the colour (0x00BBGGRR) with the font that matches "Arial" (a metrically
// equal face or DejaVu Sans), its characters the rectangle's height tall: from the top left of
// the rectangle, a new line at each CR, LF or CR LF, no wrapping, every line on a white box, all
// clipped to the rectangle and the image. The text is in code points. False when no font can be
// found or loaded; the image is then unchanged.
bool drawtextlines(PixelImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
                   const std::u32string& text, uint32_t color);

}  // namespace ostrel::platform
