// The picture and colour functions: colour arithmetic at its byte boundaries, the texts of every
// failure, handles that are not pictures, and pictures saved and loaded through scripts.
#include <gtest/gtest.h>

#include <string>

#include "engine/testsupport/scriptrun.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel {
namespace {

using testing::CapturingContext;
using testing::filebytes;
using testing::runtestscript;

// Red sits in the low byte, then green, blue and alpha, so getcolor24(0, 0, 255) is 255 * 65536 =
// 16711680. Only red is cut to its byte: 256 gives 0, while green 256 spills into blue as 65536
// and green -1 fills every bit above red, 0xFFFFFF00. Alpha 256 is shifted out of the 32 bits
// altogether. 287454020 is 0x11223344, which makes red 0x44 = 68 and alpha 0x11 = 17.
TEST(PictureFunctions, Colours) {
    testing::expectscripts({
        {"t", "getcolor24(255, 0, 0)", "255"},
        {"t", "getcolor24(0, 0, 255)", "16711680"},
        {"t", "getcolor32(255, 1, 2, 3)", "4278387201"},
        {"t", "getcolor24(256, 0, 0)", "0"},
        {"t", "getcolor24(257, 0, 0)", "1"},
        {"t", "getcolor24(0, 256, 0)", "65536"},
        {"t", "getcolor24(-1, 0, 0)", "255"},
        {"t", "getcolor24(0, -1, 0)", "4294967040"},
        {"t", "getcolor32(256, 0, 0, 0)", "0"},
        {"t", "getcolor32(0, 0, 0, 256)", "16777216"},
        {"t",
         "getred(287454020) + ',' + getgreen(287454020) + ',' + getblue(287454020) + ',' + "
         "getalpha(287454020)",
         "68,51,34,17"},
        // Only the low 32 bits count.
        {"t", "getalpha(4294967296 + 287454020) + ',' + getred(-1)", "17,255"},
        {"t", "getred('x')", "<error> t Line 1 Col 1 long value expected"},
    });
}

// A handle is refused when it is 0, negative, never given out or already destroyed, yet
// picturedestroy accepts all but the negative one here without an error. In the row with the two
// largest 64-bit sizes the product wraps round to 1, so a check of the multiplied size alone would
// let it through. Columns point at the failing call: 49 is where picturesavebpm starts.
TEST(PictureFunctions, WhatIsNotAPictureIsRefused) {
    testing::expectscripts({
        {"t", "picturesave(0, 'x.png')",
         "<error> t Line 1 Col 1 picturesave(picture,filename) requires a picture object as "
         "first argument"},
        {"t", "var p = picturecreate(2, 2); picturedestroy(p); picturesavebpm(p, 'x.bmp')",
         "<error> t Line 1 Col 49 picturesave(picture,filename) requires a picture object as "
         "first argument"},
        {"t", "picturefillrect(12345, 0, 0, 1, 1, 0)",
         "<error> t Line 1 Col 1 picturefillrect(picture,x,y,width,height,color) requires a "
         "picture object as first argument"},
        {"t", "picturedrawtext(-1, 0, 0, 1, 1, 'x', 0)",
         "<error> t Line 1 Col 1 picturedrawtext(picture,x,y,width,height,text,color) requires "
         "a picture object as first argument"},
        {"t",
         "var p = picturecreate(2, 2); picturedestroy(p); picturedestroy(p); picturedestroy(0);"
         "picturedestroy(99999)",
         ""},
        {"t", "picturecreate(0, 5)", "<error> t Line 1 Col 1 failed creating picture"},
        {"t", "picturecreate(5, -1)", "<error> t Line 1 Col 1 failed creating picture"},
        {"t", "picturecreate(100000, 100000)", "<error> t Line 1 Col 1 failed creating picture"},
        {"t", "picturecreate(9223372036854775807, 9223372036854775807)",
         "<error> t Line 1 Col 1 failed creating picture"},
        {"t",
         "var p = picturecreate(3, 2); var q = picturecreate(1, 1); var r = p != 0 && q != p;"
         "picturedestroy(p); picturedestroy(q); r",
         "1"},
    });
}

class PictureFiles : public ::testing::Test {
protected:
    // The definition of D stands on the same line as the script and so shifts its columns: 9
    // characters before the path and 4 after it put the script's first character at column path
    // length + 14.
    std::string run(const std::string& script) {
        return runtestscript("var D = '" + scratch.path() + "/'; " + script).result;
    }
    testing::ScratchFolder scratch;
};

// The three ways to choose a format are covered: named and matching the extension (a.png), taken
// from the extension alone (b.jpg), and named against the extension (c.dat as TIFF). The empty
// text is drawn over the painted picture and must leave its pixels as they are.
TEST_F(PictureFiles, SaveAndLoad) {
    // Painting and saving return the picture value itself: the chained calls act on p.
    EXPECT_EQ(run("var p = picturecreate(4, 3); picturefillrect(p, 1, 1, 2, 1, 255);"
                  "picturedrawtext(p, 0, 0, 100, 20, '', 255);"
                  "picturesave(picturesave(p, D + 'a.png', 'png'), D + 'b.jpg');"
                  "picturesavebpm(picturesave(p, D + 'c.dat', 'TIFF'), D + 'd.bmp');"
                  "var q = pictureload(D + 'a.png'); picturesavebpm(q, D + 'e.bmp');"
                  "picturedestroy(q); picturedestroy(p); 'done'"),
              "done");
    // The leading bytes show which encoder really ran, which the file name cannot.
    EXPECT_TRUE(filebytes(scratch.file("a.png")).starts_with("\x89PNG"));
    EXPECT_TRUE(filebytes(scratch.file("b.jpg")).starts_with("\xFF\xD8\xFF"));
    // TIFF allows both byte orders, marked MM or II, so either one is right.
    EXPECT_TRUE(filebytes(scratch.file("c.dat")).starts_with("MM") ||
                filebytes(scratch.file("c.dat")).starts_with("II"));
    const std::string bmp = filebytes(scratch.file("d.bmp"));
    // 14 bytes of file header and 40 of info header, then 3 rows of 4 pixels at 4 bytes each.
    // Pixels are stored blue, green, red, so colour 255 shows as 0xFF in the third byte. The size
    // has to be asserted first, because substr throws when it starts past the end.
    ASSERT_EQ(bmp.size(), 54u + 48u);
    // Row 1 from the top is the middle one of three either way up: red in x 1 and 2.
    EXPECT_EQ(bmp.substr(54 + 16, 16), std::string("\0\0\0\0\0\0\xFF\0\0\0\xFF\0\0\0\0\0", 16));
    // Equal bytes mean the trip through PNG changed neither size nor pixels.
    EXPECT_EQ(filebytes(scratch.file("e.bmp")), bmp);
}

TEST_F(PictureFiles, LoadAndSaveFailures) {
    // The file exists, so loading it gets past the "file not found" check and fails on the
    // content.
    testing::putfile(scratch.file("text.png"), "not a picture");
    const std::string folder = scratch.path();
    // D ends in a slash and folder does not, hence the slash added to the expected text. A folder
    // counts as a file not found.
    EXPECT_EQ(run("pictureload(D)"), "<error> t Line 1 Col " + std::to_string(folder.size() + 14) +
                                         " pictureload(filename) file not found: " + folder + "/");
    EXPECT_EQ(run("pictureload('')"), "<error> t Line 1 Col " + std::to_string(folder.size() + 14) +
                                          " pictureload(filename) file not found: ");
    EXPECT_EQ(run("pictureload(D + 'text.png')"),
              "<error> t Line 1 Col " + std::to_string(folder.size() + 14) +
                  " failed loading picture " + folder + "/text.png");
    // The 29 characters of "var p = picturecreate(1, 1); " come before the saving call: 14 + 29 =
    // 43.
    const std::string column = std::to_string(folder.size() + 43);
    EXPECT_EQ(run("var p = picturecreate(1, 1); picturesave(p, D + 'a.emf')"),
              "<error> t Line 1 Col " + column + " picturesave(picture,filename,format) failed");
    // The named format wins over the extension, so a .png name does not rescue the save.
    EXPECT_EQ(run("var p = picturecreate(1, 1); picturesave(p, D + 'a.png', 'EMF')"),
              "<error> t Line 1 Col " + column + " picturesave(picture,filename,format) failed");
    EXPECT_EQ(run("var p = picturecreate(1, 1); picturesavebpm(p, D + 'no/a.bmp')"),
              "<error> t Line 1 Col " + column + " picturesave(picture,filename) failed");
}

// Refuses every read and write.
class ClosedContext : public CapturingContext {
public:
    bool checkfileaccess(const std::string&, char) override { return false; }
};

// These scripts bypass run(), so no D shifts their columns. a.bmp is never created, yet the load
// reports the missing permission and not a missing file: permission is asked first.
TEST_F(PictureFiles, FilesNeedPermission) {
    ClosedContext closed;
    const std::string path = scratch.file("a.bmp");
    EXPECT_EQ(runtestscript(closed, "pictureload('" + path + "')").result,
              "<error> t Line 1 Col 1 no permission to read file: " + path);
    EXPECT_EQ(
        runtestscript(closed, "var p = picturecreate(1, 1); picturesavebpm(p, '" + path + "')")
            .result,
        "<error> t Line 1 Col 30 no permission to write file: " + path);
    EXPECT_EQ(
        runtestscript(closed, "var q = picturecreate(1, 1); picturesave(q, '" + path + "')").result,
        "<error> t Line 1 Col 30 no permission to write file: " + path);
    // A refused save must not leave even an empty file behind.
    EXPECT_FALSE(testing::pathexists(path));
}

}  // namespace
}  // namespace ostrel
