// parseintrangelist: the list syntax, the order and duplicates, and the size limit that keeps
// a short text from asking for gigabytes.
#include "engine/sysfunctions/rangelistfunctions.h"

#include <gtest/gtest.h>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/object.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

// Runs parseintrangelist through tables of cases, each giving the function, its arguments and the
// expected text, with a trailing true where the call must fail with that text. The same behaviour
// is then checked from script source, where an error also carries its position. Between the two,
// one test looks at a returned element directly, because a comparison of texts cannot show its
// type.
const char* const syntaxerror = "parseintrangelist invalid range list syntax";

// Comma, blank and semicolon separate items alike, and blanks around a '-' still make one range. A
// range whose first end is larger counts down, so " 5 - 1 " gives 5 to 1. A null value fails as
// bad syntax, while a left-out argument fails earlier as no string.
TEST(RangeListFunctions, Lists) {
    expectcalls({
        {"parseintrangelist", {text("1,2 3;5-7 9")}, "[1,2,3,5,6,7,9]"},
        {"parseintrangelist", {text(" 5 - 1 ")}, "[5,4,3,2,1]"},
        {"parseintrangelist", {text("  10  ")}, "[10]"},
        {"parseintrangelist", {text("3,1-3,3")}, "[3,1,2,3,3]"},
        {"parseintrangelist", {text("7-7")}, "[7]"},
        {"parseintrangelist", {number(12)}, "[12]"},
        {"parseintrangelist", {text("")}, syntaxerror, true},
        {"parseintrangelist", {text("   ")}, syntaxerror, true},
        {"parseintrangelist", {text("1,a")}, syntaxerror, true},
        {"parseintrangelist", {text("1-")}, syntaxerror, true},
        {"parseintrangelist", {text("1 x")}, syntaxerror, true},
        // A '-' only joins the ends of a range: there are no negative numbers.
        {"parseintrangelist", {text("-3")}, syntaxerror, true},
        {"parseintrangelist", {text("1--3")}, syntaxerror, true},
        {"parseintrangelist", {nullvalue()}, syntaxerror, true},
        {"parseintrangelist", {missing()}, "string expected", true},
    });
}

TEST(RangeListFunctions, ElementsAreLongValues) {
    const CallOutcome outcome = callbuiltin("parseintrangelist", {text("4-5")});
    ASSERT_TRUE(outcome.ok);
    OstrelObjectPtr element;
    std::string error;
    // Index 1 is the second element, the 5 of "4-5".
    ASSERT_TRUE(outcome.value->getvectorelement(1, element, error));
    EXPECT_TRUE(element->islong());
    EXPECT_EQ(element->tostring(), "5");
}

// Both ends of a range count: "0-1048576" asks for 1,048,577 values. "1-1048576, 7" comes to the
// same total only when its two items are added together.
TEST(RangeListFunctions, TooLargeFailsBeforeBuilding) {
    expectcalls({
        {"parseintrangelist", {text("1-2000000000")}, "range list too large", true},
        {"parseintrangelist", {text("2147483647-0")}, "range list too large", true},
        {"parseintrangelist", {text("0-1048576")}, "range list too large", true},
        {"parseintrangelist", {text("1-1048576, 7")}, "range list too large", true},
        // Refused as the range is read, before the rest of the text.
        {"parseintrangelist", {text("0-1048576 x")}, "range list too large", true},
    });
}

TEST(RangeListFunctions, Scripts) {
    // The column is where the call starts: "var x = 1; " takes 11 characters, hence Col 12.
    expectscripts({
        {"parseintrangelist('1,2 3;5-7 9');", "[1,2,3,5,6,7,9]"},
        {"parseintrangelist(' 5 - 1 ');", "[5,4,3,2,1]"},
        {"parseintrangelist('  10  ');", "[10]"},
        {"var v = parseintrangelist('3-1'); v[0] + v[2];", "4"},
        {"parseintrangelist('');", "t Line 1 Col 1 parseintrangelist invalid range list syntax"},
        {"var x = 1; parseintrangelist('1,a');",
         "t Line 1 Col 12 parseintrangelist invalid range list syntax"},
        {"parseintrangelist('-3');", "t Line 1 Col 1 parseintrangelist invalid range list syntax"},
        {"parseintrangelist('1-2000000000');", "t Line 1 Col 1 range list too large"},
    });
}

}  // namespace
