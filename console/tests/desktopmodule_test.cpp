// The desktop libraries stay out of the program's start: ostrel needs none of them, loads its
// desktop module only when a script uses a desktop facility, and without the module behaves as
// without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

// The libraries named in the program's dynamic section, as readelf lists them.
std::vector<std::string> neededlibraries(const std::string& program) {
    const std::string command = "readelf -d '" + program + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> needed;
    if (!pipe) return needed;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        const std::string text = line;
        const size_t open = text.find("(NEEDED)") != std::string::npos ? text.find('[') : text.npos;
        const size_t close = text.find(']', open);
        if (open != text.npos && close != text.npos) {
            needed.push_back(text.substr(open + 1, close - open - 1));
        }
    }
    return needed;
}

TEST(DesktopModule, ProgramNeedsNoDesktopLibrary) {
    const std::vector<std::string> needed = neededlibraries(OSTREL_PROGRAM);
    // Without libc in the list the dynamic section was not read at all.
    ASSERT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end());
    const char* const desktop[] = {"libfltk", "libX",   "libxcb",  "libasound",   "libpng",
                                   "libjpeg", "libgif", "libtiff", "libfreetype", "libfontconfig"};
    for (const std::string& library : needed) {
        for (const char* prefix : desktop) {
            EXPECT_FALSE(library.starts_with(prefix)) << library;
        }
    }
}

// Saves a picture of one red pixel beside a black one as PNG, reads it back and saves that as
// BMP: the PNG codec is in the module.
const char* const pngroundtrip =
    "var p = picturecreate(2, 1); picturefillrect(p, 1, 0, 1, 1, 255);\n"
    "picturesave(p, 'a.png', 'png');\n"
    "picturesavebpm(pictureload('a.png'), 'b.bmp');\n"
    "println('saved');\n";

TEST(DesktopModule, LoadedOnlyByAScriptThatUsesADesktopFacility) {
    ScratchFolder folder;
    folder.writefile("plain.ostrel", "println(1);\n");
    folder.writefile("picture.ostrel", pngroundtrip);

    // The module is loaded from the descriptor it was judged through, so the loader names it by
    // that; the PNG library comes with it only.
    const ProgramOutcome plain = runprogram(folder, {"plain.ostrel"}, {}, {"LD_DEBUG=files"});
    EXPECT_EQ(plain.output, "1\n");
    EXPECT_EQ(plain.error.find("file=libpng"), std::string::npos);

    const ProgramOutcome picture = runprogram(folder, {"picture.ostrel"}, {}, {"LD_DEBUG=files"});
    EXPECT_EQ(picture.output, "saved\n");
    EXPECT_NE(picture.error.find("file=libpng"), std::string::npos);
    EXPECT_TRUE(folder.readfile("a.png").starts_with("\x89PNG"));
    const std::string bmp = folder.readfile("b.bmp");
    ASSERT_EQ(bmp.size(), 54u + 8u);
    EXPECT_EQ(bmp.substr(54), std::string("\0\0\0\0\0\0\xFF\0", 8));
}

TEST(DesktopModule, WithoutTheModuleTheProgramRunsAsWithoutADisplay) {
    ScratchFolder folder;
    const std::string program = folder.path() + "/bin/ostrel";
    std::filesystem::create_directories(folder.path() + "/bin");
    std::filesystem::copy_file(OSTREL_PROGRAM, program);
    folder.writefile("picture.ostrel", pngroundtrip);
    folder.writefile("bmp.ostrel",
                     "var p = picturecreate(2, 1); picturesavebpm(p, 'c.bmp');\n"
                     "println(messagebox('text', 'title', 0));\n");

    const ProgramOutcome picture = runprogramfile(program, folder, {"picture.ostrel"});
    EXPECT_NE(picture.output.find("picture.ostrel Line 2 Col 1 "
                                  "picturesave(picture,filename,format) failed"),
              std::string::npos)
        << picture.output << picture.error;
    EXPECT_EQ(folder.readfile("a.png"), "");

    const ProgramOutcome headless = runprogramfile(program, folder, {"bmp.ostrel"});
    const ProgramOutcome linked = runprogram(folder, {"bmp.ostrel"});
    EXPECT_EQ(headless.output, linked.output);
    EXPECT_EQ(headless.error, linked.error);
    EXPECT_EQ(headless.exitcode, linked.exitcode);
    EXPECT_EQ(folder.readfile("c.bmp").size(), 54u + 8u);
}

// A module beside a copy of the program in a folder others share may be hers: one another user owns
// or may change is not loaded, the run says so once and goes on as without the module.
TEST(DesktopModule, AModuleAnotherUserControlsIsNotLoaded) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the module to another user";
    ScratchFolder folder;
    const std::string program = folder.path() + "/bin/ostrel";
    const std::string module = folder.path() + "/bin/ostreldesktop.so";
    std::filesystem::create_directories(folder.path() + "/bin");
    std::filesystem::copy_file(OSTREL_PROGRAM, program);
    std::filesystem::copy_file(
        std::filesystem::path(OSTREL_PROGRAM).parent_path() / "ostreldesktop.so", module);
    ASSERT_EQ(::chown(module.c_str(), 4242, 4242), 0);
    folder.writefile("picture.ostrel", pngroundtrip);

    const ProgramOutcome refused = runprogramfile(program, folder, {"picture.ostrel"});
    EXPECT_NE(refused.output.find("picturesave(picture,filename,format) failed"), std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.error, "ostrel: desktop module " + module +
                                 " not loaded: another user owns it or may change it; going on "
                                 "without a display\n");
    EXPECT_EQ(folder.readfile("a.png"), "");

    ASSERT_EQ(::chown(module.c_str(), 0, 0), 0);
    const ProgramOutcome loaded = runprogramfile(program, folder, {"picture.ostrel"});
    EXPECT_EQ(loaded.output, "saved\n");
    EXPECT_EQ(loaded.error, "");
}

}  // namespace
}  // namespace ostrel::testing
