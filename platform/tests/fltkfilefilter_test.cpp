// The file types of the file chooser as FLTK's filter text.
#include "platform/desktop/fltkfilefilter.h"

#include <gtest/gtest.h>

namespace ostrel::platform {
namespace {

TEST(FltkFileFilter, NamesPatternsAndTheEntryForEveryFile) {
    const struct {
        std::vector<FileType> types;
        const char* filter;
        const char* everyfile;
    } cases[] = {
        // The chooser adds "(*)" to the name; the type for every file is the chooser's own
        // entry for it, so that there is one.
        {{{"All files (*.*)", "*.*"}}, "", "All files (*)"},
        {{{"Texts", "*.txt"}, {"All files (*.*)", "*.*"}, {"", ""}},
         "Texts \t*.txt",
         "All files (*)"},
        {{{"Alle", "*"}, {"Text", "*.txt"}, {"Jede", "*.*"}}, "Text \t*.txt", "Alle (*)"},
        {{{"Texts (*.txt;*.md)", "*.txt;*.md"}}, "Texts \t{*.txt,*.md}", "All Files (*)"},
        {{{"Mixed", "*.txt;*.*;*"}}, "Mixed \t{*.txt,*}", "All Files (*)"},
        // The choosers read the patterns from the first parentheses they show.
        {{{"Textdateien (UTF-8)", "*.txt"}, {"Alle (auch ohne Punkt)", "*.*"}},
         "Textdateien [UTF-8] \t*.txt",
         "Alle [auch ohne Punkt] (*)"},
        {{{"", "*.ini"}, {"", "*"}}, "\t*.ini", "(*)"},
        {{{"Nothing", ""}}, "", "All Files (*)"},
        // FLTK's separators of types and of name and patterns stay out of both.
        {{{"T\tab\nc", "*.d\toc; *.x\ny"}, {"Every\tfile", "*"}},
         "T ab c \t{*.d?oc,*.x?y}",
         "Every file (*)"},
    };
    for (const auto& testcase : cases) {
        const FltkFilter filter = fltkfilter(testcase.types);
        EXPECT_EQ(filter.filter, testcase.filter) << testcase.filter;
        EXPECT_EQ(filter.everyfile, testcase.everyfile) << testcase.filter;
    }
}

TEST(FltkFileFilter, PatternsWithoutTheBlanksAroundThem) {
    const struct {
        const char* patterns;
        std::vector<std::string> split;
    } cases[] = {
        {"*.txt", {"*.txt"}},
        {"*.txt; *.md", {"*.txt", "*.md"}},
        {" *.md ;\t*.txt\t", {"*.md", "*.txt"}},
        {"*.txt;*.md", {"*.txt", "*.md"}},
        // Inside a pattern a blank is part of it.
        {"my file.txt; *.md", {"my file.txt", "*.md"}},
        {"*.txt; *.*", {"*.txt", "*"}},
        {"*.txt; ;*.txt ;", {"*.txt"}},
        {" ", {}},
        {"", {}},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(filepatterns(testcase.patterns), testcase.split) << testcase.patterns;
    }
    // Both choosers get the patterns without the blanks.
    EXPECT_EQ(fltkfilter({{"Docs", "*.txt; *.md"}, {"Alle", " *.* "}}).filter,
              "Docs \t{*.txt,*.md}");
    EXPECT_EQ(fltkfilter({{"Docs", "*.txt; *.md"}, {"Alle", " *.* "}}).everyfile, "Alle (*)");
}

}  // namespace
}  // namespace ostrel::platform
