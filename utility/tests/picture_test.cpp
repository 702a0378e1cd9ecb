// Pictures: the BMP file written byte by byte, row flipping, size limits, every file format
// written and read back, the handle table and painting.
#include "utility/picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/tests/scratchfolder.h"

namespace vivuzaderez {
namespace {

using ostrel::testing::filebytes;
using ostrel::testing::FileSizeLimit;
using ostrel::testing::foldernames;
using ostrel::testing::putfile;
using ostrel::testing::ScratchFolder;

// A picture of smooth gradients, each pixel's bytes from its place, made through the table.
BitmapDIBUncompressed32Bit patterned(int32_t width, int32_t height) {
    // The constructor only gives the size. The pixels are set through the handle, so the helper
    // exercises the table and the painting as well.
    const PictureHandle handle = BitmapDIBUncompressed32Bit(width, height).createhbitmap();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The low byte of a fill colour is red and the third byte blue. Up to 40 x 40 nothing
            // wraps (39 * 6 = 234, 78 * 3 = 234), so the gradients stay smooth; from x = 43 on, 43
            // * 6 = 258 would jump back to 2.
            const uint32_t color = uint32_t(x * 6 % 256) | uint32_t(y * 5 % 256) << 8 |
                                   uint32_t((x + y) * 3 % 256) << 16;
            fillpicturerect(handle, x, y, 1, 1, color);
        }
    }
    // The pixels must be taken out before the handle is destroyed, since a picture built from a
    // destroyed handle has none.
    BitmapDIBUncompressed32Bit picture(handle);
    destroypicture(handle);
    return picture;
}

// A picture of pixels without a pattern to compress, so that every format's file is large.
BitmapDIBUncompressed32Bit noise(int32_t width, int32_t height) {
    const PictureHandle handle = BitmapDIBUncompressed32Bit(width, height).createhbitmap();
    // A fixed start value gives the same pixels on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            // The lowest bits of such a generator repeat after a few steps. The shift drops eight
            // of them, and the mask keeps 24 bits of colour with the top byte 0.
            fillpicturerect(handle, x, y, 1, 1, state >> 8 & 0xFFFFFF);
        }
    }
    BitmapDIBUncompressed32Bit picture(handle);
    destroypicture(handle);
    return picture;
}

// Gives the largest distance between two bytes at the same index. Only the length both vectors
// share is compared, and an empty one gives 0, so a small result says nothing about equal sizes.
int32_t largestdifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int32_t largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        largest = std::max(largest, std::abs(int32_t(a[i]) - int32_t(b[i])));
    }
    return largest;
}

// The 54 header bytes of a BMP file: each field little-endian at its offset, the rest 0.
std::string bmpheader(std::initializer_list<std::pair<size_t, int64_t>> fields) {
    std::string header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    for (const auto& [offset, value] : fields) {
        // The plane count at 26 and the bits per pixel at 28 are 16-bit fields; the others that
        // the tests set are 32-bit.
        const size_t size = offset == 26 || offset == 28 ? 2 : 4;
        // Shifting a negative value keeps its sign, so -2 becomes FE FF FF FF, the form a top-down
        // height has in the file.
        for (size_t i = 0; i < size; ++i) header[offset + i] = static_cast<char>(value >> (8 * i));
    }
    return header;
}

TEST(Picture, BlankBmpFile) {
    ScratchFolder scratch;
    const std::string path = scratch.file("blank.bmp");
    ASSERT_TRUE(BitmapDIBUncompressed32Bit(2, 3).writebmpfile(path));
    const std::string bytes = filebytes(path);
    // 78 is the whole file: 54 header bytes and 2 * 3 pixels of 4 bytes. Those 24 pixel bytes are
    // also the image size at offset 34. Rows of 32-bit pixels need no padding.
    const std::string header =
        bmpheader({{2, 78}, {10, 54}, {14, 40}, {18, 2}, {22, 3}, {26, 1}, {28, 32}, {34, 24}});
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes.substr(0, 54), header);
    EXPECT_EQ(bytes.substr(54), std::string(24, '\0'));
    // Both an empty path and a picture without pixels must be reported as failures.
    EXPECT_FALSE(BitmapDIBUncompressed32Bit(2, 3).writebmpfile(""));
    EXPECT_FALSE(BitmapDIBUncompressed32Bit().writebmpfile(path));
}

TEST(Picture, BmpRowsAreBottomUp) {
    ScratchFolder scratch;
    const PictureHandle handle = BitmapDIBUncompressed32Bit(1, 2).createhbitmap();
    fillpicturerect(handle, 0, 0, 1, 1, 0x00332211);  // the top row
    ASSERT_TRUE(BitmapDIBUncompressed32Bit(handle).writebmpfile(scratch.file("a.bmp")));
    destroypicture(handle);
    // The untouched bottom row comes first as four zeros, then the top row as blue 33, green 22,
    // red 11 and 0. The length 8 is given because the zeros would otherwise end the string.
    EXPECT_EQ(filebytes(scratch.file("a.bmp")).substr(54),
              std::string("\0\0\0\0\x33\x22\x11\0", 8));
}

TEST(Picture, FlipRows) {
    std::vector<uint8_t> rows(3 * 8);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> original = rows;
    // The arguments are the row count and the width in pixels: 3 rows of 2 pixels at 4 bytes each
    // fill the 24 bytes. Rows 0 and 2 change places and the middle one stays.
    BitmapDIBUncompressed32Bit::fliprows(rows.data(), 3, 2);
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 8),
              std::vector<uint8_t>(original.begin() + 16, original.end()));
    EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 8, rows.begin() + 16),
              std::vector<uint8_t>(original.begin() + 8, original.begin() + 16));
    // Flipping twice must restore the start.
    BitmapDIBUncompressed32Bit::fliprows(rows.data(), 3, 2);
    EXPECT_EQ(rows, original);
    // A single row of 6 pixels has no partner to swap with, and a null pointer must be tolerated;
    // neither call may change the data.
    BitmapDIBUncompressed32Bit::fliprows(rows.data(), 1, 6);
    BitmapDIBUncompressed32Bit::fliprows(nullptr, 3, 2);
    EXPECT_EQ(rows, original);
}

TEST(Picture, SizesAreCheckedBeforeAnythingIsMade) {
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    // Besides zero and negative sides, the list holds products that mislead when multiplied in 64
    // bits: 2^32 * 2^32 wraps to 0 and huge * huge wraps to 1, so both would look small. For 2^14
    // x 2^14 each side is modest and only the product, 2^28 pixels, is too large.
    const int64_t refused[][2] = {
        {0, 1},
        {1, 0},
        {-1, 5},
        {5, -1},
        {(1 << 26) + 1, 1},
        {1 << 26, 2},
        {1 << 14, 1 << 14},
        {huge, huge},
        {int64_t(1) << 32, int64_t(1) << 32},
        {std::numeric_limits<int64_t>::min(), -1},
    };
    for (const auto& size : refused) {
        BitmapDIBUncompressed32Bit picture(size[0], size[1]);
        EXPECT_FALSE(picture.haspixels()) << size[0] << " x " << size[1];
        // A refused picture is an empty object rather than an exception, and 0 is the handle that
        // stands for no picture.
        EXPECT_EQ(picture.createhbitmap(), 0);
    }
    EXPECT_TRUE(BitmapDIBUncompressed32Bit(1, 1).haspixels());
}

TEST(Picture, EveryFormatReadsBackWhatWasWritten) {
    ScratchFolder scratch;
    BitmapDIBUncompressed32Bit picture = patterned(13, 7);
    struct Case {
        const char* format;
        const char* name;
        const char* signature;
        int32_t tolerance;
    };
    // The format name is matched without regard to case and wins over the extension, as "png" with
    // a.dat shows. An empty or unknown name falls back to the extension, as "xyz" with a.jpg
    // shows. GIF can be exact here because 13 * 7 = 91 pixels fit a palette of 256 colours; JPEG
    // is lossy and gets a tolerance.
    const Case cases[] = {
        {"BMP", "a.bmp", "BM", 0},
        {"png", "a.dat", "\x89PNG", 0},
        {"", "a.gif", "GIF8", 0},
        {"Tiff", "a.tif", "II*", 0},
        {"xyz", "a.jpg", "\xFF\xD8\xFF", 40},
        {"jpeg", "a.jpeg", "\xFF\xD8\xFF", 40},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.file(c.name);
        ASSERT_TRUE(picture.savewithformat(c.format, path)) << c.name;
        EXPECT_TRUE(filebytes(path).starts_with(c.signature)) << c.name;
        BitmapDIBUncompressed32Bit read;
        // Loading cannot depend on the extension, since a.dat holds a PNG.
        ASSERT_TRUE(read.loadfromfile(path)) << c.name;
        EXPECT_EQ(read.getwidth(), 13);
        EXPECT_EQ(read.getheight(), 7);
        // Sizes are asserted first because largestdifference would skip surplus bytes.
        ASSERT_EQ(read.getpixels().size(), picture.getpixels().size());
        EXPECT_LE(largestdifference(read.getpixels(), picture.getpixels()), c.tolerance) << c.name;
    }
}

TEST(Picture, GifOfManyColoursIsNear) {
    ScratchFolder scratch;
    // The 1600 pixels all differ in colour, far more than the 256 a GIF palette holds, so the save
    // has to approximate.
    BitmapDIBUncompressed32Bit picture = patterned(40, 40);
    ASSERT_TRUE(picture.savewithformat("GIF", scratch.file("many.gif")));
    BitmapDIBUncompressed32Bit read;
    ASSERT_TRUE(read.loadfromfile(scratch.file("many.gif")));
    // The nearest colour of the cube is at most half a step away.
    EXPECT_LE(largestdifference(read.getpixels(), picture.getpixels()), 26);
}

TEST(Picture, FormatsThatCannotBeSaved) {
    ScratchFolder scratch;
    BitmapDIBUncompressed32Bit picture(2, 2);
    // EMF is refused even though the path ends in .png: unlike the unknown name "xyz", it does not
    // fall back to the extension.
    EXPECT_FALSE(picture.savewithformat("EMF", scratch.file("a.png")));
    EXPECT_FALSE(picture.savewithformat("", scratch.file("a.emf")));
    EXPECT_FALSE(picture.savewithformat("", scratch.file("a.unknown")));
    // A missing folder is not created by a save.
    EXPECT_FALSE(picture.savewithformat("png", scratch.file("missing/a.png")));
    EXPECT_FALSE(picture.savewithformat("png", ""));
    EXPECT_FALSE(BitmapDIBUncompressed32Bit().savewithformat("png", scratch.file("b.png")));
}

const char* const savedformats[] = {"BMP", "PNG", "GIF", "TIFF", "JPEG"};

TEST(Picture, EveryFormatIsSavedWithTheSameMode) {
    ScratchFolder scratch;
    BitmapDIBUncompressed32Bit picture = patterned(4, 3);
    // The mask belongs to the whole process, so it is fixed for the test and put back afterwards.
    // With 022, an ordinary new file of mode 0666 ends up as 0644.
    const mode_t mask = ::umask(022);
    for (const char* format : savedformats) {
        const std::string path = scratch.file(std::string("new.") + format);
        EXPECT_TRUE(picture.savewithformat(format, path)) << format;
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0) << format;
        // A save that goes through a private temporary file of mode 0600 must still end with the
        // ordinary mode. The & 0777 removes the file type bits.
        EXPECT_EQ(status.st_mode & 0777, 0644u) << format;
    }
    ::umask(mask);
}

TEST(Picture, AFailedSaveLeavesWhatThePathNamed) {
    ScratchFolder scratch;
    // Noise keeps even the compressed formats above the 4096 bytes allowed below, so each save
    // fails partway through writing.
    BitmapDIBUncompressed32Bit picture = noise(100, 100);
    const std::string target = scratch.file("old.pic");
    putfile(target, "old picture");
    for (const char* format : savedformats) {
        {
            // The limit lives only in this inner block, so it is gone before the results are
            // examined.
            FileSizeLimit limit(4096);
            EXPECT_FALSE(picture.savewithformat(format, target)) << format;
        }
        const std::string content = filebytes(target);
        // Comparing inside EXPECT_TRUE keeps a failure from printing binary picture data; the size
        // is printed instead.
        EXPECT_TRUE(content == "old picture") << format << ": " << content.size() << " bytes";
        // The old file must be the only name in the folder, so a failed save may leave no
        // temporary file behind.
        EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"old.pic"}) << format;
    }
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(picture.writebmpfile(target));
    }
    EXPECT_TRUE(filebytes(target) == "old picture");

    // A device that takes no byte (a node of /dev/full, where one can be made) stays.
    const std::string full = scratch.file("full");
    // Device 1, 7 is /dev/full on Linux, where writes fail for lack of space. Making the node
    // needs privileges; without them the test ends here, with the checks above already done.
    if (::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) return;
    for (const char* format : savedformats) {
        EXPECT_FALSE(picture.savewithformat(format, full)) << format;
        struct stat status;
        // Replacing the path by a new file would turn the node into a regular file. lstat looks at
        // the name itself and does not follow a link.
        ASSERT_EQ(::lstat(full.c_str(), &status), 0) << format;
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << format;
    }
}

TEST(Picture, AFailedLoadLeavesThePicture) {
    ScratchFolder scratch;
    BitmapDIBUncompressed32Bit picture(3, 2);
    putfile(scratch.file("text.png"), "not a picture");
    // These eight bytes are the complete PNG signature with nothing after it, so the file is
    // recognised and then fails.
    putfile(scratch.file("cut.png"), "\x89PNG\r\n\x1a\n");
    // A BMP header that claims a picture far bigger than allowed, and no pixels.
    BitmapDIBUncompressed32Bit(1, 1).writebmpfile(scratch.file("huge.bmp"));
    std::string huge = filebytes(scratch.file("huge.bmp"));
    // Width and height are the two 4-byte fields from offset 18. Both become 65535, about 4.3
    // billion pixels, in a file of 58 bytes.
    huge.replace(18, 8, std::string("\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 8));
    putfile(scratch.file("huge.bmp"), huge);
    // A GIF of one pixel whose first image claims 65535 x 65535 pixels.
    putfile(scratch.file("huge.gif"), std::string("GIF89a\x01\0\x01\0\0\0\0"
                                                  "\x2C\0\0\0\0\xFF\xFF\xFF\xFF\x80"
                                                  "\0\0\0\xFF\xFF\xFF\x02\x02\x44\x01\0\x3B",
                                                  35));
    for (const char* name : {"", "text.png", "cut.png", "huge.bmp", "huge.gif", "missing.png"}) {
        // The empty name is passed on as an empty path, not as a path inside the scratch folder.
        EXPECT_FALSE(picture.loadfromfile(*name ? scratch.file(name) : "")) << name;
        EXPECT_EQ(picture.getwidth(), 3);
        // 3 * 2 pixels of 4 bytes make 24. The same picture goes through all the failures, so
        // damage from one would show here.
        EXPECT_EQ(picture.getpixels().size(), 24u);
    }
}

TEST(Picture, ReadsTopDownBmpOf24Bits) {
    ScratchFolder scratch;
    // 2 x 2, height -2 (top-down), 24 bits, rows padded to 8 bytes.
    std::string file = bmpheader({{10, 54}, {14, 40}, {18, 2}, {22, -2}, {26, 1}, {28, 24}});
    // The last two bytes of each row are padding and must not reach the picture. Each pixel gains
    // a fourth byte, 0, when widened to 32 bits.
    file += std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16);
    putfile(scratch.file("td.bmp"), file);
    BitmapDIBUncompressed32Bit picture;
    ASSERT_TRUE(picture.loadfromfile(scratch.file("td.bmp")));
    // Kept bottom-up: the file's second row comes first.
    EXPECT_EQ(picture.getpixels(),
              (std::vector<uint8_t>{7, 8, 9, 0, 10, 11, 12, 0, 1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(Picture, HandlesAreCheckedOnEveryUse) {
    const PictureHandle handle = BitmapDIBUncompressed32Bit(2, 2).createhbitmap();
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(ispicture(handle));
    EXPECT_FALSE(ispicture(0));
    // A number that was not handed out is refused just like 0.
    EXPECT_FALSE(ispicture(handle + 1));
    EXPECT_TRUE(destroypicture(handle));
    EXPECT_FALSE(ispicture(handle));
    EXPECT_FALSE(destroypicture(handle));
    EXPECT_FALSE(fillpicturerect(handle, 0, 0, 1, 1, 0));
    EXPECT_FALSE(drawpicturetext(handle, 0, 0, 1, 1, "x", 0));
    // Building from a destroyed handle gives an empty picture.
    EXPECT_FALSE(BitmapDIBUncompressed32Bit(handle).haspixels());
    // A new picture never gets a handle given out before.
    const PictureHandle next = BitmapDIBUncompressed32Bit(2, 2).createhbitmap();
    // If numbers were reused, code still holding the old handle would paint on or destroy somebody
    // else's picture.
    EXPECT_NE(next, handle);
    destroypicture(next);
}

// The pixel at (x, y) from the top, as 0x00RRGGBB... read from the bottom-up memory.
uint32_t pixelat(const BitmapDIBUncompressed32Bit& picture, int32_t x, int32_t y) {
    // Row y from the top is row height - 1 - y in memory: in a 4 x 3 picture, (0, 0) starts at
    // byte 2 * 4 * 4 = 32. The coordinates are not checked, so callers must stay inside the
    // picture.
    const size_t offset =
        (static_cast<size_t>(picture.getheight() - 1 - y) * picture.getwidth() + x) * 4;
    const std::vector<uint8_t>& pixels = picture.getpixels();
    return uint32_t(pixels[offset + 3]) << 24 | uint32_t(pixels[offset + 2]) << 16 |
           uint32_t(pixels[offset + 1]) << 8 | pixels[offset];
}

TEST(Picture, FillIsClippedAndTurnsNegativeSizesRound) {
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    const PictureHandle handle = BitmapDIBUncompressed32Bit(4, 3).createhbitmap();
    // A negative size reaches back from the given corner, which itself is left out: x 3 with width
    // -2 covers 1 and 2.
    EXPECT_TRUE(fillpicturerect(handle, 3, 2, -2, -1, 0xFF0000FF));  // x 1..2, y 1
    EXPECT_TRUE(fillpicturerect(handle, -5, -5, 6, 6, 0x00FF00));    // x 0, y 0
    // 3 + huge does not fit in 64 bits, so the right edge has to be clipped without overflowing.
    EXPECT_TRUE(fillpicturerect(handle, 3, 0, huge, 1, 0x0000FF));   // x 3, y 0
    // A rectangle wholly outside still counts as success and paints nothing. The same holds for
    // the next call, whose far edge would overflow downwards.
    EXPECT_TRUE(fillpicturerect(handle, 9, 9, 1, 1, 0xFFFFFF));
    EXPECT_TRUE(fillpicturerect(handle, -huge, 2, -huge, 1, 0xFFFFFF));
    const BitmapDIBUncompressed32Bit picture(handle);
    destroypicture(handle);
    // The table is written as 0x00RRGGBB while fill colours have red lowest, so a fill with
    // 0x0000FF appears as 0x00FF0000.
    const uint32_t expected[3][4] = {{0x0000FF00, 0, 0, 0x00FF0000},
                                     {0, 0x00FF0000, 0x00FF0000, 0},  // red, the alpha byte 0
                                     {0, 0, 0, 0}};
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixelat(picture, x, y), expected[y][x]) << x << "," << y;
    }
}

TEST(Picture, TextChangesPixelsInsideItsRectangleOnly) {
    const PictureHandle handle = BitmapDIBUncompressed32Bit(60, 40).createhbitmap();
    ASSERT_TRUE(drawpicturetext(handle, 10, 8, 30, 16, "Hg\r\nW", 0x0000FF));
    // Empty text succeeds but must not lay down its white box; over this full-size rectangle that
    // would whiten the pixels expected to be 0.
    ASSERT_TRUE(drawpicturetext(handle, 0, 0, 60, 40, "", 0x0000FF));
    const BitmapDIBUncompressed32Bit picture(handle);
    destroypicture(handle);
    int32_t white = 0;
    int32_t reddish = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
            const uint32_t pixel = pixelat(picture, x, y);
            const bool inside = x >= 10 && x < 40 && y >= 8 && y < 24;
            if (!inside) {
                EXPECT_EQ(pixel, 0u) << x << "," << y;
                continue;
            }
            white += pixel == 0x00FFFFFF;
            // Blending red over white lowers green and blue equally, so equal values there mark a
            // glyph pixel. Pure red counts too; white and untouched black do not.
            reddish += pixel != 0x00FFFFFF && pixel != 0 && (pixel & 0xFF) == (pixel >> 8 & 0xFF);
        }
    }
    // A white box behind the text and glyph pixels between white and red.
    EXPECT_GT(white, 50);
    EXPECT_GT(reddish, 10);
}

// The pixels of a white-backed picture with the text drawn on it.
std::vector<uint8_t> drawn(const std::string& text) {
    const PictureHandle handle = BitmapDIBUncompressed32Bit(80, 20).createhbitmap();
    EXPECT_TRUE(drawpicturetext(handle, 0, 0, 80, 20, text, 0));
    const BitmapDIBUncompressed32Bit picture(handle);
    destroypicture(handle);
    return picture.getpixels();
}

TEST(Picture, TextInUtf8DrawsAsTheSameTextInWindows1252) {
    // In Windows-1252, C4 is Ä and 80 is the euro sign; the next line spells the same two
    // characters in UTF-8.
    const std::vector<uint8_t> windows1252 = drawn("\xC4rger \x80");
    EXPECT_EQ(drawn("\xC3\x84rger \xE2\x82\xAC"), windows1252);
    // Not well-formed as a whole: every byte is a Windows-1252 character.
    EXPECT_EQ(drawn("\xC3\x84rger \x80"), drawn("\xC3\x83\xE2\x80\x9Erger \xE2\x82\xAC"));
    // The two readings must also look different, or the comparison above would pass even if
    // nothing were drawn.
    EXPECT_NE(drawn("\xC3\x84rger \x80"), windows1252);
}

// An interlaced GIF of 4 x 8 pixels: its rows come in the order 0, 4, 2, 6, 1, 3, 5, 7, and row
// r has colour r % 4. The codes are 3 bits wide, a clear code before every two pixels keeps
// them from growing.
std::string interlacedgif() {
    // The low bits of 0x91 announce a table of four colours, which follows as black, red, green
    // and blue.
    std::string file("GIF89a\x04\0\x08\0\x91\0\0", 13);
    file += std::string("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
    // The flag 0x40 marks the rows as interlaced. The final 2 is the minimum code size, which
    // makes 4 the clear code, 5 the end code and the first codes 3 bits wide.
    file += std::string("\x2C\0\0\0\0\x04\0\x08\0\x40\x02", 11);
    std::vector<int> codes;
    for (int row : {0, 4, 2, 6, 1, 3, 5, 7}) {
        for (int pair = 0; pair < 2; ++pair) codes.insert(codes.end(), {4, row % 4, row % 4});
    }
    codes.push_back(5);
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        // Codes are packed from the lowest bit up. After 4, 0, 0 there are 9 bits: the byte 04
        // goes out and one bit waits for the next code.
        bits |= uint32_t(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8) data += static_cast<char>(bits);
    }
    // 49 codes of 3 bits are 147 bits, so 18 bytes are full and the last 3 bits need a byte of
    // their own.
    if (count > 0) data += static_cast<char>(bits);
    // The length byte allows 255 data bytes per block; the 19 here fit in one. A zero ends the
    // blocks and 3B ends the file.
    file += static_cast<char>(data.size()) + data + std::string("\0\x3B", 2);
    return file;
}

TEST(Picture, InterlacedGifRowsLandInTheirPlaces) {
    ScratchFolder scratch;
    putfile(scratch.file("interlaced.gif"), interlacedgif());
    BitmapDIBUncompressed32Bit picture(1, 1);
    ASSERT_TRUE(picture.loadfromfile(scratch.file("interlaced.gif")));
    ASSERT_EQ(picture.getwidth(), 4);
    ASSERT_EQ(picture.getheight(), 8);
    constexpr uint32_t colours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // Rows left in file order would put row 4, black, at y = 1, where red is expected. The
            // mask ignores the fourth byte.
            EXPECT_EQ(pixelat(picture, x, y) & 0xFFFFFF, colours[y % 4]) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace vivuzaderez
