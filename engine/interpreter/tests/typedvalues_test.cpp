// Typed readings of node values: the value itself when it converts, else the conversion's
// message raised at the named node.
#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/tests/testsupport.h"
#include "engine/interpreter/typedvalues.h"
#include "engine/values/scripterror.h"

namespace ostrel {
namespace {

// The full text of the error the reading raises, or "" when it succeeds.
template <class Reading>
std::string failure(Reading reading) {
    try {
        reading();
    } catch (const OstrelErrorException& error) {
        EXPECT_FALSE(error.fatal);
        return error.getfulltext();
    }
    return "";
}

TEST(TypedValues, ReadOrRaiseAtTheNode) {
    const ExpressionPtr node = testing::codenode(nullptr);
    node->position = ScriptPosition{4, 2, 30, "t"};
    const OstrelObjectPtr text = makestringobject("abc", typetagnone);
    EXPECT_EQ(valueasdouble(*node, makestringobject("2.5", typetagnone)), 2.5);
    EXPECT_EQ(valueaslong(*node, makestringobject("0x10", typetagnone)), 16);
    EXPECT_TRUE(valueasbool(*node, makestringobject("yes", typetagnone)));
    EXPECT_EQ(failure([&] { valueasbool(*node, text); }), "t Line 4 Col 2 boolean value expected");
    EXPECT_EQ(failure([&] { valueaslong(*node, text); }), "t Line 4 Col 2 long value expected");
    EXPECT_EQ(failure([&] { valueasdouble(*node, nullptr); }),
              "t Line 4 Col 2 double value expected");
    EXPECT_EQ(failure([&] { valueasvector(*node, text); }),
              "t Line 4 Col 2 cannot cast value to vector");
    const OstrelObjectPtr members =
        valueasstructure(*node, makevectorobject({makelongobject(7)}, false));
    EXPECT_EQ(members->getkind(), kindstructure);
    EXPECT_EQ(valueasvector(*node, makenullobject())->getkind(), kindvector);
}

}  // namespace
}  // namespace ostrel
