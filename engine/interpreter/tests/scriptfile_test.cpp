// Reading plain and scrambled script files.
#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/scriptfile.h"
#include "engine/interpreter/tests/testsupport.h"

namespace ostrel {
namespace {

using testing::scramble;

TEST(ScriptFile, ScrambledFilesAreReadAsTheirPlainText) {
    testing::ScratchFolder scratch;
    const std::string binary("a\0b\xFF\x80 println('x');\r\n", 22);
    struct Case {
        std::string content;
        std::string read;
    };
    std::string lowermarker(scrambledscriptmarker);
    lowermarker[1] = 'o';
    const Case cases[] = {
        {"println('plain');\n", "println('plain');\n"},
        {scramble("println('hidden');"), "println('hidden');"},
        {scramble(binary), binary},
        {std::string(scrambledscriptmarker), ""},
        {std::string(scrambledscriptmarker.substr(0, 8)),
         std::string(scrambledscriptmarker.substr(0, 8))},
        {lowermarker + "abc", lowermarker + "abc"},
        {"", ""},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testcase.content));
        const std::string path = scratch.write("script.ostrel", testcase.content);
        std::string text = "stale";
        ASSERT_TRUE(readscriptfile(path, text));
        EXPECT_EQ(text, testcase.read);
        EXPECT_EQ(unscramblescript(testcase.content), testcase.read);
    }
    // Scrambling what was read gives the file's bytes again.
    const std::string file = scramble(binary);
    EXPECT_EQ(scramble(unscramblescript(file)), file);
    std::string text = "stale";
    EXPECT_FALSE(readscriptfile(scratch.path("missing.ostrel"), text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(readscriptfile(scratch.folder, text));
}

}  // namespace
}  // namespace ostrel
