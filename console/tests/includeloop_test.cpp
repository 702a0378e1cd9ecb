// A script that includes the same file again and again, as a long-running loop does, keeps its
// memory: the file's statements run each time and its function is there, but what the include
// made is made once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

// The resident memory, in kB, on the line of the output that starts with the label.
long residentkilobytes(const std::string& output, const std::string& label) {
    const size_t at = output.find(label + " VmRSS:");
    if (at == std::string::npos) return -1;
    return std::strtol(output.c_str() + at + label.size() + 7, nullptr, 10);
}

TEST(IncludeLoop, AHundredThousandIncludesOfOneFileKeepTheMemoryFlat) {
    ScratchFolder folder;
    folder.writefile("counted.ostrel",
                     "function twice(x) {\n"
                     "    var y = x * 2;\n"
                     "    return y;\n"
                     "}\n"
                     "runs = runs + 1;\n");
    folder.writefile("loop.ostrel",
                     "function resident() {\n"
                     "    var lines = closedfilereadlines('/proc/self/status');\n"
                     "    for (var i = 0; i < size(lines); i++) {\n"
                     "        if (left(lines[i], 6) == 'VmRSS:') return lines[i];\n"
                     "    }\n"
                     "    return 'VmRSS: unknown';\n"
                     "}\n"
                     "var runs = 0;\n"
                     "for (var i = 0; i < 10000; i++) include('counted.ostrel');\n"
                     "println('first ', resident());\n"
                     "for (var i = 0; i < 90000; i++) include('counted.ostrel');\n"
                     "println('last ', resident());\n"
                     "println(runs, ' ', twice(21));\n");
    // The sanitizer's build holds freed memory back for a while, which would grow as anything does.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer =
        std::string("ASAN_OPTIONS=") + (given ? given : "") + ":quarantine_size_mb=0";
    const ProgramOutcome outcome =
        runprogram(folder, {"-maxloopcount=100000", "loop.ostrel"}, {}, {sanitizer});
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.exitcode, 0);
    EXPECT_NE(outcome.output.find("\n100000 42\n"), std::string::npos) << outcome.output;
    const long first = residentkilobytes(outcome.output, "first");
    const long last = residentkilobytes(outcome.output, "last");
    ASSERT_GT(first, 0) << outcome.output;
    // 90,000 includes more may not hold 4 MB more (they held 30 MB and more).
    EXPECT_LT(last - first, 4096) << outcome.output;
}

}  // namespace
}  // namespace ostrel::testing
