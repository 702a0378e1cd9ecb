// Cycles in scripts: a function that leaves a vector holding itself or two structures holding
// each other behind does not pile them up, the cycles a script still holds stay whole while
// passes run around them, and the end of a run frees the cycles its variables left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/interpreter/largestack.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/cyclecollector.h"

namespace ostrel {
namespace {

// Records the most containers alive after any evaluation.
class CountingContext : public testing::CapturingContext {
public:
    void afterevaluate(OstrelExpressionBase&, const OstrelObjectPtr&, OstrelContextBase&) override {
        peak = std::max(peak, livecontainercount());
    }
    size_t peak = 0;
};

TEST(CycleCollection, CyclesLeftByCallsDoNotPileUp) {
    struct Case {
        const char* name;
        const char* function;
    };
    for (const Case testcase : {
             Case{"self", "function g(i) { var v = [i]; pushreference(v, v); }"},
             Case{"pair", "function g(i) { var a; var b; b.x = i; a.b =& b; b.a =& a; }"},
             Case{"chain", "function g(i) { var v = [[i]]; v[0][1] = []; v[0][1][0] =& v; }"},
         }) {
        SCOPED_TRACE(testcase.name);
        const size_t before = livecontainercount();
        size_t peak = 0;
        {
            CountingContext context;
            const testing::ScriptRun run =
                testing::runtestscript(context, std::string(testcase.function) +
                                                    " for (var n = 0; n < 3000; n++) g(n); 'done'");
            EXPECT_EQ(run.text(), "done");
            peak = context.peak;
        }
        // Without passes every call would leave its containers behind.
        EXPECT_LT(peak, before + 1000);
        EXPECT_EQ(livecontainercount(), before);
    }
}

// As the program runs a script: on the large-stack thread, with the context made and destroyed
// by the caller after that thread has ended.
TEST(CycleCollection, CyclesMadeOnTheScriptThreadGoWithTheirContext) {
    const size_t before = livecontainercount();
    {
        testing::CapturingContext context;
        runonlargestack([&] {
            const testing::ScriptRun run = testing::runtestscript(
                context, "var v = [1]; v[1] =& v; var a; var b; b.x = 1; a.b =& b; b.a =& a; 1");
            EXPECT_EQ(run.text(), "1");
        });
        EXPECT_GT(livecontainercount(), before);
    }
    EXPECT_EQ(livecontainercount(), before);
}

TEST(CycleCollection, HeldCyclesStayWholeWhilePassesRun) {
    testing::expectscripts({
        // Each kept vector holds its own number and itself; garbage cycles in between make
        // the passes run.
        {"kept",
         "var keep = [];"
         "for (var i = 0; i < 400; i++) {"
         "  var v = [i]; pushreference(v, v); keep[i] =& v;"
         "  var w = [i]; pushreference(w, w);"
         "}"
         "var sum = 0; for (var i = 0; i < 400; i++) sum += keep[i][1][1][0] - i;"
         "sum + ':' + keep[399][1][0]",
         "0:399"},
        // The vector being walked is held only by the loop and a cycle once its variable
        // lets go; it stays whole until the loop ends.
        {"foreach",
         "var h = [['a', 'b', 'c']]; pushreference(h[0], h); var seen = '';"
         "foreach (var x in h[0]) {"
         "  h = 0;"
         "  for (var i = 0; i < 300; i++) { var g = [i]; pushreference(g, g); }"
         "  seen += x; if (x == 'c') break;"
         "}"
         "seen",
         "abc"},
    });
}

}  // namespace
}  // namespace ostrel
