// Pictures: the process-wide table of pictures that scripts hold by handle, and
// BitmapDIBUncompressed32Bit, the temporary picture of 32 bits per pixel through which they are
// made, loaded and saved. A handle is an integer, never 0, valid from the call that made the
// picture until it is destroyed; every use checks it against the table, so a handle that was
// destroyed or never given out is refused, never followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vivuzaderez {

using PictureHandle = int64_t;

// A picture of four bytes per pixel (blue, green, red and a fourth byte left 0), rows stored
// bottom-up, each exactly width × 4 bytes. Sizes below 1, or above 2^28 bytes of pixels, give a
// picture without pixels.
class BitmapDIBUncompressed32Bit {
public:
    // Empty, to be loaded.
    BitmapDIBUncompressed32Bit() = default;
    // Black, of that size.
    BitmapDIBUncompressed32Bit(int64_t width, int64_t height);
    // A copy of the picture of the handle; without pixels when the handle is not a picture.
    explicit BitmapDIBUncompressed32Bit(PictureHandle handle);
    virtual ~BitmapDIBUncompressed32Bit();

    bool haspixels() const { return !pixels.empty(); }
    int32_t getwidth() const { return width; }
    int32_t getheight() const { return height; }
    // The pixel memory, rows bottom-up.
    const std::vector<uint8_t>& getpixels() const { return pixels; }

    // Any format the codecs read, chosen by the file's content. False for an empty path or a
    // file that does not load, with the picture as it was.
    bool loadfromfile(const std::string& path);
    // A new picture in the table holding these pixels; 0 when there are none.
    PictureHandle createhbitmap();
    // The format name "BMP", "GIF", "EMF", "JPEG", "PNG" or "TIFF", any letter case, chooses
    // the format; any other name lets the path's extension choose. False when the picture has
    // no pixels, the format is EMF or unknown, or the file cannot be written.
    bool savewithformat(const std::string& format, const std::string& path);
    // An uncompressed BMP of 32 bits per pixel: the 54 header bytes, then the pixel memory as
    // it is. False for an empty path, no pixels, or a file that cannot be written.
    bool writebmpfile(const std::string& path) const;
    // Reverses the order of the rows in place; nothing for a null buffer or a height below 2.
    static void fliprows(uint8_t* buffer, int32_t height, int32_t width);
    void releasebitmap();

private:
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// Whether the handle is a picture in the table.
bool ispicture(PictureHandle handle);
// Removes the picture; false when the handle is not one.
bool destroypicture(PictureHandle handle);

// Fills the rectangle from (x, y) to (x + width, y + height), clipped to the picture, with the
// colour (0x00BBGGRR; the fourth byte of each pixel written 0). False when the handle is not a
// picture.
bool fillpicturerect(PictureHandle handle, int64_t x, int64_t y, int64_t width, int64_t height,
                     uint32_t color);

// Draws the text (in the program's code page) in the colour, its characters as tall as the
// rectangle, from the rectangle's top left, a line per CR, LF or CR LF, each line on a white
// box, clipped to the rectangle; an empty text draws nothing, and so does a system without a
// font. False when the handle is not a picture.
bool drawpicturetext(PictureHandle handle, int64_t x, int64_t y, int64_t width, int64_t height,
                     const std::string& text, uint32_t color);

}  // namespace vivuzaderez
