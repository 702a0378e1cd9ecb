// Text onto pictures through FreeType, with the face that fontconfig matches to "Arial": each
// line gets a white box as tall as the font's line and as wide as its advance, then its glyphs
// are blended in the text colour by their coverage, everything clipped to the rectangle.
#include "platform/desktop/textdrawing.h"

#include "platform/desktop/fontmatch.h"

#if defined(OSTREL_HAVE_FREETYPE)
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/gate.h"
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_FREETYPE)

namespace {

// Glyphs of this many pixels and more would need bitmaps of many megabytes each; such text is
// not drawn.
constexpr int64_t tallestfont = 4096;

// The font file fontconfig gives for "Arial", asked once per process; empty when there is none.
const std::string& arialfontfile() {
    static const std::string path = matchedfontfile("Arial");
    return path;
}

// The font file's bytes at offset, as FreeType asks for them; a count of 0 only moves (0 is then
// success).
unsigned long readfontbytes(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;
    unsigned long done = 0;
    while (done < count) {
        const ssize_t got = ::pread(static_cast<int>(stream->descriptor.value), buffer + done,
                                    count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

void closefont(FT_Stream) {}

struct FontFace {
    ~FontFace() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
        if (fd >= 0) ::close(fd);
    }
    // The file is opened through the gate and read through this stream, which outlives the face.
    FT_StreamRec stream{};
    int fd = -1;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

bool openfontfile(FontFace& font, const std::string& file) {
    font.fd = gate::openforreading(file, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (font.fd < 0 || ::fstat(font.fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    font.stream.size = static_cast<unsigned long>(status.st_size);
    font.stream.descriptor.value = font.fd;
    font.stream.read = readfontbytes;
    font.stream.close = closefont;
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = &font.stream;
    return FT_Open_Face(font.library, &arguments, 0, &font.face) == 0;
}

bool openface(FontFace& font, int64_t height) {
    const std::string& file = arialfontfile();
    return !file.empty() && FT_Init_FreeType(&font.library) == 0 && openfontfile(font, file) &&
           FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(height)) == 0;
}

// The area drawn on: the rectangle within the image.
struct Clip {
    int64_t left, top, right, bottom;
    bool contains(int64_t x, int64_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

void fillwhite(PixelImage& image, const Clip& clip, int64_t left, int64_t top, int64_t right,
               int64_t bottom) {
    for (int64_t y = std::max(top, clip.top); y < std::min(bottom, clip.bottom); ++y) {
        for (int64_t x = std::max(left, clip.left); x < std::min(right, clip.right); ++x) {
            uint8_t* pixel = &image.pixels[(y * image.width + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;
        }
    }
}

uint8_t blend(uint8_t under, uint8_t over, uint8_t coverage) {
    return static_cast<uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
}

void blendglyph(PixelImage& image, const Clip& clip, const FT_Bitmap& bitmap, int64_t left,
                int64_t top, uint32_t color) {
    const uint8_t bgr[3] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                            static_cast<uint8_t>(color)};
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int64_t x = left + column;
            const int64_t y = top + row;
            const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + column];
            if (coverage == 0 || !clip.contains(x, y)) continue;
            uint8_t* pixel = &image.pixels[(y * image.width + x) * 4];
            for (int i = 0; i < 3; ++i) pixel[i] = blend(pixel[i], bgr[i], coverage);
        }
    }
}

int64_t lineadvance(FT_Face face, std::u32string_view line) {
    int64_t advance = 0;
    for (char32_t c : line) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x >> 6;
    }
    return advance;
}

void drawline(PixelImage& image, const Clip& clip, FT_Face face, std::u32string_view line,
              int64_t left, int64_t top, uint32_t color) {
    const int64_t lineheight = face->size->metrics.height >> 6;
    fillwhite(image, clip, left, top, left + lineadvance(face, line), top + lineheight);
    const int64_t baseline = top + (face->size->metrics.ascender >> 6);
    int64_t x = left;
    for (char32_t c : line) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        if (glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            blendglyph(image, clip, glyph->bitmap, x + glyph->bitmap_left,
                       baseline - glyph->bitmap_top, color);
        }
        x += glyph->advance.x >> 6;
        if (x >= clip.right) break;
    }
}

}  // namespace

bool drawtextwithfont(PixelImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
                      const std::u32string& text, uint32_t color) {
    const Clip clip{std::max<int64_t>(left, 0), std::max<int64_t>(top, 0),
                    std::min<int64_t>(right, image.width), std::min<int64_t>(bottom, image.height)};
    int64_t height = 0;
    if (__builtin_sub_overflow(bottom, top, &height) || text.empty() || clip.left >= clip.right ||
        clip.top >= clip.bottom || height < 1 || height >= tallestfont) {
        return true;
    }
    FontFace font;
    if (!openface(font, height)) return false;
    const int64_t lineheight = std::max<int64_t>(font.face->size->metrics.height >> 6, 1);
    int64_t y = top;
    size_t start = 0;
    while (start <= text.size() && y < clip.bottom) {
        size_t end = text.find_first_of(U"\r\n", start);
        if (end == std::u32string::npos) end = text.size();
        drawline(image, clip, font.face, std::u32string_view(text).substr(start, end - start), left,
                 y, color);
        if (end == text.size()) break;
        start = end + (text.compare(end, 2, U"\r\n") == 0 ? 2 : 1);
        y += lineheight;
    }
    return true;
}

#else

bool drawtextwithfont(PixelImage&, int64_t, int64_t, int64_t, int64_t, const std::u32string&,
                      uint32_t) {
    return false;
}

#endif

}  // namespace ostrel::platform
