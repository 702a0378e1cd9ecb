// Pictures over the platform's image files: the table of pictures by handle, the temporary
// picture with its rows bottom-up that loads, saves and makes them, and painting on them.
#include "utility/picture.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include "platform/imagefiles.h"
#include "platform/textencoding.h"
#include "utility/stringbasics.h"
#include "utility/textconversions.h"

namespace vivuzaderez {

namespace platform = ostrel::platform;

namespace {

// Pictures are kept here with their rows top-down, the platform's order.
// BitmapDIBUncompressed32Bit holds the same pixels bottom-up, so each passage between the two
// flips the rows, while painting works on the stored image directly.
struct PictureTable {
    std::map<PictureHandle, platform::PixelImage> pictures;
    // createhbitmap increments this before use, so the first handle is 1 and 0 stays free to mean
    // "no picture".
    PictureHandle lasthandle = 0;
};

// The pictures live until destroyed, whatever runs come and go: one table for the process.
PictureTable& picturetable() {
    static PictureTable table;
    return table;
}

// The pointer leads into the table itself, so painting through it changes the stored picture. It
// stays valid while other pictures are added, but not once destroypicture erases this one.
platform::PixelImage* findpicture(PictureHandle handle) {
    auto found = picturetable().pictures.find(handle);
    return found == picturetable().pictures.end() ? nullptr : &found->second;
}

// Copies between bottom-up and top-down rows: the same operation both ways.
void copyflipped(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, int32_t width,
                 int32_t height) {
    // Four bytes per pixel with no row padding. As a size_t it also makes the row offsets below
    // size_t products instead of 32-bit ones.
    const size_t rowbytes = static_cast<size_t>(width) * 4;
    to.resize(from.size());
    for (int32_t row = 0; row < height; ++row) {
        // With height 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0. The two buffers
        // must be different vectors, and `from` must hold height full rows.
        std::copy_n(from.begin() + row * rowbytes, rowbytes,
                    to.begin() + (height - 1 - row) * rowbytes);
    }
}

platform::PixelImage topdownimage(int32_t width, int32_t height,
                                  const std::vector<uint8_t>& pixels) {
    platform::PixelImage image;
    image.width = width;
    image.height = height;
    copyflipped(pixels, image.pixels, width, height);
    return image;
}

struct NamedFormat {
    std::string_view name;
    platform::ImageFormat format;
};

constexpr NamedFormat formatnames[] = {
    {"BMP", platform::ImageFormat::bmp}, {"GIF", platform::ImageFormat::gif},
    {"EMF", platform::ImageFormat::emf}, {"JPEG", platform::ImageFormat::jpeg},
    {"PNG", platform::ImageFormat::png}, {"TIFF", platform::ImageFormat::tiff},
};

// A listed format name wins over the path's own ending: "PNG" with x.bmp gives PNG. Text not in
// the table, such as "JPG" or an empty one, leaves the choice to the path.
platform::ImageFormat chosenformat(const std::string& format, const std::string& path) {
    for (const NamedFormat& named : formatnames) {
        if (isequalnocase(format, named.name)) return named.format;
    }
    return platform::imageformatofname(path);
}

int64_t saturatedsum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

BitmapDIBUncompressed32Bit::BitmapDIBUncompressed32Bit(int64_t width, int64_t height) {
    platform::PixelImage image;
    // On failure the members keep their initial values. On success the size is read back from the
    // image made, not from the wider arguments.
    if (!platform::makeblackimage(width, height, image)) return;
    this->width = image.width;
    this->height = image.height;
    pixels = std::move(image.pixels);
}

// Takes a copy, so later painting on the handle or destroying it does not reach this object. An
// unknown handle leaves the object as initialised.
BitmapDIBUncompressed32Bit::BitmapDIBUncompressed32Bit(PictureHandle handle) {
    const platform::PixelImage* image = findpicture(handle);
    if (image == nullptr) return;
    width = image->width;
    height = image->height;
    copyflipped(image->pixels, pixels, width, height);
}

BitmapDIBUncompressed32Bit::~BitmapDIBUncompressed32Bit() {
    releasebitmap();
}

bool BitmapDIBUncompressed32Bit::loadfromfile(const std::string& path) {
    platform::PixelImage image;
    // Loading goes into a local image first, so a failed load leaves the picture held so far
    // untouched.
    if (path.empty() || !platform::loadimagefile(path, image)) return false;
    width = image.width;
    height = image.height;
    copyflipped(image.pixels, pixels, width, height);
    return true;
}

// The table receives its own flipped copy, which outlives this object; it stays until
// destroypicture is called with the handle.
PictureHandle BitmapDIBUncompressed32Bit::createhbitmap() {
    if (!haspixels()) return 0;
    PictureTable& table = picturetable();
    // Handles are never given out twice, so a destroyed one stays refused.
    table.pictures.emplace(++table.lasthandle, topdownimage(width, height, pixels));
    return table.lasthandle;
}

bool BitmapDIBUncompressed32Bit::savewithformat(const std::string& format,
                                                const std::string& path) {
    if (path.empty() || !haspixels()) return false;
    return platform::saveimagefile(path, topdownimage(width, height, pixels),
                                   chosenformat(format, path));
}

bool BitmapDIBUncompressed32Bit::writebmpfile(const std::string& path) const {
    if (path.empty() || !haspixels()) return false;
    return platform::saveimagefile(path, topdownimage(width, height, pixels),
                                   platform::ImageFormat::bmp);
}

// Flips in place by swapping rows from both ends inwards: with height 5, rows 0 and 4, then 1 and
// 3, while row 2 stays. Height comes before width here, the reverse of copyflipped.
void BitmapDIBUncompressed32Bit::fliprows(uint8_t* buffer, int32_t height, int32_t width) {
    if (buffer == nullptr || height < 2) return;
    const size_t rowbytes = static_cast<size_t>(width) * 4;
    for (int32_t row = 0; row < height / 2; ++row) {
        std::swap_ranges(buffer + row * rowbytes, buffer + (row + 1) * rowbytes,
                         buffer + (height - 1 - row) * rowbytes);
    }
}

void BitmapDIBUncompressed32Bit::releasebitmap() {
    pixels.clear();
    // clear() alone keeps the capacity; this asks for the memory to be given back as well.
    pixels.shrink_to_fit();
    width = 0;
    height = 0;
}

bool ispicture(PictureHandle handle) {
    return findpicture(handle) != nullptr;
}

// False for a handle that is unknown or already destroyed.
bool destroypicture(PictureHandle handle) {
    return picturetable().pictures.erase(handle) == 1;
}

bool fillpicturerect(PictureHandle handle, int64_t x, int64_t y, int64_t width, int64_t height,
                     uint32_t color) {
    platform::PixelImage* image = findpicture(handle);
    if (image == nullptr) return false;
    // A rectangle given with a negative width or height covers the same area turned round.
    const int64_t otherx = saturatedsum(x, width);
    const int64_t othery = saturatedsum(y, height);
    // Clipping to the image keeps the pixel index in range. With x 50 and width -20, otherx is 30,
    // so columns 30 to 49 are painted. A rectangle wholly outside leaves an empty loop, and the
    // result is still true.
    const int64_t left = std::max<int64_t>(std::min(x, otherx), 0);
    const int64_t right = std::min<int64_t>(std::max(x, otherx), image->width);
    const int64_t top = std::max<int64_t>(std::min(y, othery), 0);
    const int64_t bottom = std::min<int64_t>(std::max(y, othery), image->height);
    // The colour has red in its lowest byte, while a pixel starts with blue: 0x00FF8000 is stored
    // as FF, 80, 00, followed by a zero fourth byte.
    const uint8_t bgra[4] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                             static_cast<uint8_t>(color), 0};
    for (int64_t row = top; row < bottom; ++row) {
        for (int64_t column = left; column < right; ++column) {
            std::copy_n(bgra, 4, &image->pixels[(row * image->width + column) * 4]);
        }
    }
    return true;
}

// True means only that the handle was known. The drawing call takes right and bottom edges instead
// of a size, and unlike in fillpicturerect a negative width or height is not turned round here.
bool drawpicturetext(PictureHandle handle, int64_t x, int64_t y, int64_t width, int64_t height,
                     const std::string& text, uint32_t color) {
    platform::PixelImage* image = findpicture(handle);
    if (image == nullptr) return false;
    const std::u32string codepoints = platform::desktopcharacters(text);
    // Like any failure of the drawing, a missing font is not reported.
    platform::drawtextlines(*image, x, y, saturatedsum(x, width), saturatedsum(y, height),
                            codepoints, color);
    return true;
}

}  // namespace vivuzaderez
