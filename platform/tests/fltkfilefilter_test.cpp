// The file types of the file chooser as FLTK's filter text.
#include "platform/desktop/fltkfilefilter.h"

#include <gtest/gtest.h>

namespace ostrel::platform {
namespace {

TEST(FltkFileFilter, NamesPatternsAndTheEntryForEveryFile) {
    const struct {
        std::vector<FileType> types;
        const char* filter;
    } cases[] = {
        // The chooser adds "(*)" to the name, and no "All Files" of its own after it.
        {{{"All files (*.*)", "*.*"}}, "All files \t*"},
        {{{"Texts", "*.txt"}, {"All files (*.*)", "*.*"}, {"", ""}},
         "Texts \t*.txt\nAll files \t*"},
        {{{"Texts (*.txt;*.md)", "*.txt;*.md"}}, "Texts \t{*.txt,*.md}"},
        {{{"Mixed", "*.txt;*.*;*"}}, "Mixed \t{*.txt,*}"},
        // Parentheses that are not the patterns belong to the name.
        {{{"Pictures (small)", "*.png"}}, "Pictures (small) \t*.png"},
        {{{"", "*.ini"}}, "\t*.ini"},
        {{{"Nothing", ""}}, ""},
    };
    for (const auto& testcase : cases)
        EXPECT_EQ(fltkfilter(testcase.types), testcase.filter) << testcase.filter;
}

}  // namespace
}  // namespace ostrel::platform
