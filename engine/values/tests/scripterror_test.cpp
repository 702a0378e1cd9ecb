// The script error: its position and full texts, and that copies (as thrown
// and caught by value) keep every field.
#include "engine/values/scripterror.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using ostrel::errorpositiontext;
using ostrel::OstrelErrorException;

namespace {

// Line and column count only when both are nonzero. A filename always brings a blank after it, and
// the full text puts one more blank between a nonempty position and the message. So "f", 1, 1 with
// an empty message ends in a blank, while an error without any position is the bare message.
TEST(ScriptErrorTest, PositionAndFullTexts) {
    struct Case {
        const char* filename;
        int32_t line;
        int32_t column;
        const char* message;
        const char* position;
        const char* full;
    };
    const Case cases[] = {
        {"testlongdivby0", 1, 3, "division by 0", "testlongdivby0 Line 1 Col 3",
         "testlongdivby0 Line 1 Col 3 division by 0"},
        {"", 0, 0, "division by 0", "", "division by 0"},
        // A name without a usable position keeps its blank: two blanks before the message.
        {"a", 5, 0, "msg", "a ", "a  msg"},
        {"a", 0, 7, "msg", "a ", "a  msg"},
        {"", 0, 7, "msg", "", "msg"},
        {"", 5, 0, "msg", "", "msg"},
        {"", 2, 4, "msg", "Line 2 Col 4", "Line 2 Col 4 msg"},
        {"console", 12, 345, "x", "console Line 12 Col 345", "console Line 12 Col 345 x"},
        {"f", INT32_MAX, 1, "m", "f Line 2147483647 Col 1", "f Line 2147483647 Col 1 m"},
        {"f", 1, 1, "", "f Line 1 Col 1", "f Line 1 Col 1 "},
        {"", 0, 0, "", "", ""},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testing::Message() << '"' << testcase.filename << "\" " << testcase.line << ':'
                                        << testcase.column << " \"" << testcase.message << '"');
        // The constructor takes the message and filename before line and column, but
        // errorpositiontext takes the filename last. Line and column are both int32_t, so swapping
        // them would still compile.
        const OstrelErrorException error(testcase.message, testcase.filename, testcase.line,
                                         testcase.column, false);
        // The free function and the member must build the same text from the same three values.
        EXPECT_EQ(errorpositiontext(testcase.line, testcase.column, testcase.filename),
                  testcase.position);
        EXPECT_EQ(error.getpositiontext(), testcase.position);
        EXPECT_EQ(error.getfulltext(), testcase.full);
        // what() is the bare message, never the position.
        EXPECT_STREQ(error.what(), testcase.message);
    }
}

TEST(ScriptErrorTest, ErrorWithoutPositionDefaults) {
    // The message alone is enough: the filename is then empty, line and column are 0, which means
    // no position, and the error is not fatal.
    const OstrelErrorException error("variable not defined");
    EXPECT_EQ(error.filename, "");
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.column, 0);
    EXPECT_FALSE(error.fatal);
    EXPECT_EQ(error.getfulltext(), "variable not defined");
}

TEST(ScriptErrorTest, RethrownCopyKeepsEveryField) {
    // Both values run, so a copy that fell back to the default of false would fail in the first
    // round.
    for (bool fatal : {true, false}) {
        SCOPED_TRACE(fatal);
        try {
            try {
                throw OstrelErrorException("invalid syntax: x", "s.ostrel", 4, 9, fatal);
            } catch (const OstrelErrorException& caught) {
                const OstrelErrorException kept(
                    caught);  // kept aside, as a caught-error value does
                // A throw inside a handler is not caught by its own try block, so this goes to the
                // outer one. The thrown object must not depend on kept, which is destroyed as the
                // inner handler is left.
                throw kept;   // thrown again as a further copy
            }
        } catch (const std::exception& base) {
            // Catching by the base class and casting back shows that the full type survived. A
            // copy made through std::exception would have been sliced, and the cast would give
            // null.
            const auto* error = dynamic_cast<const OstrelErrorException*>(&base);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->fatal, fatal);
            EXPECT_EQ(error->filename, "s.ostrel");
            EXPECT_EQ(error->line, 4);
            EXPECT_EQ(error->column, 9);
            EXPECT_EQ(error->message, "invalid syntax: x");
            EXPECT_STREQ(base.what(), "invalid syntax: x");
            EXPECT_EQ(error->getfulltext(), "s.ostrel Line 4 Col 9 invalid syntax: x");
        }
    }
}

TEST(ScriptErrorTest, CopyOwnsItsMessage) {
    // what() of a copy must stay valid after the original is gone.
    auto original = std::make_unique<OstrelErrorException>(std::string(100, 'm'), "f", 1, 2, true);
    // A hundred characters are more than common string implementations keep inside the object, so
    // a copy that held only a pointer to the text would be left with freed memory.
    const OstrelErrorException copy(*original);
    // The original has to go before the copy is read, or the checks below would prove nothing
    // about ownership.
    original.reset();
    EXPECT_EQ(std::string(copy.what()), std::string(100, 'm'));
    EXPECT_TRUE(copy.fatal);
}

}  // namespace
