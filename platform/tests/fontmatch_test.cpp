// The font file fontconfig matches to a family: the configuration's rules and the default style
// (regular, upright) take part, so that the face is the one fc-match names for the same
// configuration.
#include "platform/desktop/fontmatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/tests/scratchfolder.h"

using namespace ostrel::platform;
using namespace ostrel::testing;

namespace {

// What the command printed.
std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) text += static_cast<char>(c);
    pclose(pipe);
    return text;
}

TEST(FontMatch, ArialTakesTheRulesAndTheDefaultStyle) {
    const std::string system = "/usr/share/fonts/truetype/dejavu/";
    // Bold is listed before the regular face of its family, and both before the serif.
    const char* faces[] = {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSerif.ttf"};
    for (const char* face : faces) {
        if (!pathexists(system + face)) GTEST_SKIP() << "no " << system << face;
    }
    const ScratchFolder scratch;
    const std::string fonts = scratch.file("fonts");
    std::filesystem::create_directory(fonts);
    for (const char* face : faces) std::filesystem::copy_file(system + face, fonts + "/" + face);
    const std::string config = scratch.file("fonts.conf");
    const EnvironmentScope configuration("FONTCONFIG_FILE", config.c_str());
    const bool fcmatch = !output("command -v fc-match").empty();

    struct Case {
        const char* rules;
        const char* face;
    };
    const Case cases[] = {
        // No family of the name: any font stands in, in the default style.
        {"", "DejaVuSans.ttf"},
        {"<alias><family>Arial</family><prefer><family>DejaVu Serif</family></prefer></alias>",
         "DejaVuSerif.ttf"},
        {"<match><test name=\"family\"><string>Arial</string></test>"
         "<edit name=\"weight\"><const>bold</const></edit></match>",
         "DejaVuSans-Bold.ttf"},
    };
    for (const Case& test : cases) {
        putfile(config, "<?xml version=\"1.0\"?><fontconfig><dir>" + fonts + "</dir><cachedir>" +
                            scratch.file("cache") + "</cachedir>" + test.rules + "</fontconfig>");
        const std::string expected = fonts + "/" + test.face;
        EXPECT_EQ(matchedfontfile("Arial"), expected) << test.rules;
        if (fcmatch) {
            EXPECT_EQ(output("fc-match -f '%{file}' Arial"), expected) << test.rules;
        }
    }
}

}  // namespace
