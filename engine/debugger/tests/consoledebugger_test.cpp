// The console front end of the debugger on given streams: the stop line, the prompt and the
// reading of command lines, printing, and listing cached source lines.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "engine/debugger/consoledebugger.h"
#include "engine/interpreter/contextbase.h"

namespace ostrel {
namespace {

// An output buffer that remembers what had been written when it was last flushed.
class FlushRecorder : public std::stringbuf {
public:
    std::string flushed;

protected:
    int sync() override {
        flushed = str();
        return 0;
    }
};

TEST(ConsoleDebugger, ShowsTheStopPosition) {
    const struct {
        ScriptPosition position;
        const char* source;
        const char* line;
    } cases[] = {
        {{7, 3, 55, "sub/t.ostrel"}, "x = 1;", "at sub/t.ostrel L007C003 x = 1;\n"},
        {{7, 3, 55, ""}, "x = 1;", "at L007C003 x = 1;\n"},
        {{1234, 10001, 0, "t.ostrel"}, "y", "at t.ostrel L1234C10001 y\n"},
        {{12, 40, 0, "t.ostrel"}, "", "at t.ostrel L012C040 \n"},
    };
    std::istringstream input;
    std::ostringstream output, error;
    OstrelConsoleDebugger debugger(input, output, error);
    OstrelContextBase context;
    for (const auto& c : cases) {
        output.str("");
        debugger.showposition(c.position, c.source, context);
        EXPECT_EQ(output.str(), c.line);
    }
    EXPECT_EQ(error.str(), "");
}

TEST(ConsoleDebugger, ReadsLinesAfterAFlushedPromptAndQuitsAtTheEnd) {
    std::istringstream input("s\nb 12 x > 3\r\n\n" + std::string(1200, 'p') + "\nlast");
    FlushRecorder recorder;
    std::ostream output(&recorder);
    std::ostringstream error;
    OstrelConsoleDebugger debugger(input, output, error);
    OstrelContextBase context;
    std::string command = "old";
    debugger.readcommand(command, context);
    EXPECT_EQ(command, "s");
    EXPECT_EQ(recorder.flushed, ">> ");
    const std::string expected[] = {"b 12 x > 3", "", std::string(999, 'p'), "last", "q", "q"};
    for (const std::string& line : expected) {
        debugger.readcommand(command, context);
        EXPECT_EQ(command, line);
    }
    EXPECT_EQ(recorder.str(), ">> >> >> >> >> >> >> ");
    EXPECT_EQ(error.str(), "");
}

TEST(ConsoleDebugger, PrintsTextsOnLinesOfTheirOwn) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"invalid command", "invalid command\n"},
        {"Scope[1] ::\n", "Scope[1] ::\n"},
        {"", "\n"},
        {"a\nb", "a\nb\n"},
        {"\n\n", "\n\n"},
    };
    std::istringstream input;
    std::ostringstream output, error;
    OstrelConsoleDebugger debugger(input, output, error);
    for (const auto& c : cases) {
        output.str("");
        debugger.printtext(c.text);
        EXPECT_EQ(output.str(), c.shown) << c.text;
    }
}

TEST(ConsoleDebugger, ListsSourceLines) {
    OstrelContextBase context;
    ScriptSource eleven{"src/eleven.ostrel", nullptr};
    std::string text;
    for (int32_t line = 1; line <= 11; ++line) {
        text += "line" + std::to_string(line) + (line == 11 ? "" : line == 10 ? "\r\n" : "\n");
    }
    eleven.settext(text);
    context.addsourcetocache(eleven);
    ScriptSource long_{"long.ostrel", nullptr};
    long_.settext(std::string(999, '\n') + "a\nb\n");
    context.addsourcetocache(long_);

    const struct {
        const char* file;
        int32_t first;
        int32_t last;
        std::string shown;
        const char* errors;
    } cases[] = {
        {"src/eleven.ostrel", 9, 11, "9   line9\n10  line10\r\n11  line11", ""},
        {"src/eleven.ostrel", 1, 2, "1   line1\n2   line2\n", ""},
        {"src/eleven.ostrel", 3, 0, "3   line3\n", ""},
        {"src/eleven.ostrel", 4, -2, "4   line4\n", ""},
        {"src/eleven.ostrel", 11, INT_MAX, "11  line11", ""},
        {"src/eleven.ostrel", 6, 5, "", ""},
        {"src/eleven.ostrel", 12, 20, "", ""},
        {"src/eleven.ostrel", 0, 5, "", "line numbers invalid : 0\n"},
        {"src/eleven.ostrel", -3, 5, "", "line numbers invalid : -3\n"},
        {"other.ostrel", 1, 5, "", "source code not found: other.ostrel\n"},
        {"", 1, 5, "", "source code not found: \n"},
        {"long.ostrel", 999, 1001, "999 \n1000 a\n1001 b\n", ""},
    };
    std::istringstream input;
    std::ostringstream output, error;
    OstrelConsoleDebugger debugger(input, output, error);
    for (const auto& c : cases) {
        output.str("");
        error.str("");
        debugger.listsource(c.file, c.first, c.last, context);
        EXPECT_EQ(output.str(), c.shown) << c.file << " " << c.first << "-" << c.last;
        EXPECT_EQ(error.str(), c.errors) << c.file << " " << c.first << "-" << c.last;
    }
}

}  // namespace
}  // namespace ostrel
