// The profile report: the line format, the sort keys, the collection walk with its row limit,
// and a real run timed by a clock that only the script moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/extensions/userextension.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/profiler.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/syntax/scriptparser.h"
#include "engine/values/factories.h"

namespace ostrel {
namespace {

// Tests the profile report from its smallest pieces up to a whole run. Hand-made entries go
// straight to the line formatter, the key parser and the comparison, with no tree involved.
// Hand-made nodes with preset counts and times then go through profilesummary, which walks the
// tree, sorts the entries and cuts the list. Last, a parsed script gets its figures from
// runscript; they are kept in the tree, so the tree that was run is the one to report. Its clock
// is a counter in the context, which makes the expected numbers exact.
ProfileEntry entry(std::string source, int64_t count, int64_t brutto, int64_t netto,
                   ScriptPosition position = {4, 1, 0, "test.ostrel"}) {
    ProfileEntry result;
    result.source = std::move(source);
    result.position = std::move(position);
    result.count = count;
    result.sumbrutto = brutto;
    result.sumnetto = netto;
    return result;
}

// The single values are integer quotients that round toward zero: 31 / 3 gives 10, and -7 / 2
// gives -3, not -4. A count of 0 gives 0 instead of a division by zero. The source is the last
// field, so its own semicolons, as in a;b, need no escape.
TEST(ProfileLine, FormatsEveryField) {
    // 100 characters, built so that the cut can be seen: the first 39 (up to the c) and the last
    // 38 (the y's and z) stay around three dots, 39 + 3 + 38 = 80. A text of exactly 80 passes
    // whole.
    const std::string hundred =
        "a" + std::string(37, 'b') + "c" + std::string(22, 'm') + "x" + std::string(37, 'y') + "z";
    ASSERT_EQ(hundred.size(), 100u);
    const std::string eighty = "<" + std::string(78, 'e') + ">";
    // Whitespace at both ends of a source is dropped, and each inner whitespace character becomes
    // one space: carriage return, newline and tab before the brace make three.
    const struct {
        ProfileEntry entry;
        std::string line;
    } cases[] = {
        {entry("x = x + 1", 3, 31, 15),
         "calls;3;sumbrutto=31;sumnetto=15;singlebrutto=10;singlenetto=5;pos;;test.ostrel L4C1;"
         "source;x = x + 1"},
        {entry("once", 1, 7, 3),
         "calls;1;sumbrutto=7;sumnetto=3;singlebrutto=7;singlenetto=3;pos;;test.ostrel L4C1;"
         "source;once"},
        {entry("never", 0, 9, 9),
         "calls;0;sumbrutto=9;sumnetto=9;singlebrutto=0;singlenetto=0;pos;;test.ostrel L4C1;"
         "source;never"},
        {entry("neg", 2, -7, -3),
         "calls;2;sumbrutto=-7;sumnetto=-3;singlebrutto=-3;singlenetto=-1;pos;;test.ostrel L4C1;"
         "source;neg"},
        {entry("a;b", 1, 0, 0, {12, 7, 0, ""}),
         "calls;1;sumbrutto=0;sumnetto=0;singlebrutto=0;singlenetto=0;pos;;L12C7;source;a;b"},
        {entry("nowhere", 1, 0, 0, {0, 0, 0, "f.ostrel"}),
         "calls;1;sumbrutto=0;sumnetto=0;singlebrutto=0;singlenetto=0;pos;;f.ostrel ;"
         "source;nowhere"},
        {entry(" \t if (a)\r\n\t{ b; }\n ", 1, 0, 0),
         "calls;1;sumbrutto=0;sumnetto=0;singlebrutto=0;singlenetto=0;pos;;test.ostrel L4C1;"
         "source;if (a)   { b; }"},
        {entry(hundred, 1, 0, 0),
         "calls;1;sumbrutto=0;sumnetto=0;singlebrutto=0;singlenetto=0;pos;;test.ostrel L4C1;"
         "source;a" +
             std::string(37, 'b') + "c..." + std::string(37, 'y') + "z"},
        {entry(eighty, 1, 0, 0),
         "calls;1;sumbrutto=0;sumnetto=0;singlebrutto=0;singlenetto=0;pos;;test.ostrel L4C1;"
         "source;" +
             eighty},
    };
    for (const auto& testcase : cases)
        EXPECT_EQ(profileentrytext(testcase.entry), testcase.line) << testcase.entry.source;
}

TEST(ProfileSortKey, ReadsDirectionAndWord) {
    // Only one leading sign is read; without one the order is descending. The rest must match a
    // key word exactly, or the key falls back to sumbrutto while the sign still counts: ++count
    // leaves +count, which is unknown, so the result is sumbrutto, ascending.
    const struct {
        const char* text;
        int32_t key;
        bool ascending;
    } cases[] = {
        {"+count", profilekey_count, true},
        {"count", profilekey_count, false},
        {"-count", profilekey_count, false},
        {"Count", profilekey_sumbrutto, false},
        {"calls", profilekey_sumbrutto, false},
        {"", profilekey_sumbrutto, false},
        {"+", profilekey_sumbrutto, true},
        {"-", profilekey_sumbrutto, false},
        {"++count", profilekey_sumbrutto, true},
        {" count", profilekey_sumbrutto, false},
        {"+sumbrutto", profilekey_sumbrutto, true},
        {"-sumnetto", profilekey_sumnetto, false},
        {"+singlebrutto", profilekey_singlebrutto, true},
        {"singlenetto", profilekey_singlenetto, false},
    };
    for (const auto& testcase : cases) {
        // Starts as the opposite of what is expected, so a parser that leaves the flag untouched
        // fails.
        bool ascending = !testcase.ascending;
        EXPECT_EQ(parseprofilesortkey(testcase.text, ascending), testcase.key) << testcase.text;
        EXPECT_EQ(ascending, testcase.ascending) << testcase.text;
    }
}

// Averages are compared after the integer division: twice has 7 / 2 = 3 and once has 3 / 1 = 3, a
// tie although their sums differ. Descending order flips the sign of the result.
TEST(ProfileSortKey, ComparesByKeyAndDirection) {
    const ProfileEntry often = entry("often", 9, 7, 4);  // averages 0 and 0
    const ProfileEntry twice = entry("twice", 2, 7, 6);  // averages 3 and 3
    const ProfileEntry once = entry("once", 1, 3, 3);    // averages 3 and 3
    EXPECT_EQ(compareprofileentries(profilekey_count, twice, often, true), -1);
    EXPECT_EQ(compareprofileentries(profilekey_count, twice, often, false), 1);
    EXPECT_EQ(compareprofileentries(profilekey_sumbrutto, twice, often, true), 0);
    EXPECT_EQ(compareprofileentries(profilekey_sumnetto, twice, often, true), 1);
    EXPECT_EQ(compareprofileentries(profilekey_singlebrutto, twice, once, true), 0);
    EXPECT_EQ(compareprofileentries(profilekey_singlebrutto, often, once, false), 1);
    EXPECT_EQ(compareprofileentries(profilekey_singlenetto, twice, once, false), 0);
    EXPECT_EQ(compareprofileentries(profilekey_singlenetto, often, twice, true), -1);
    // A number that stands for no sort key makes the entries compare equal, here despite counts of
    // 2 and 9.
    EXPECT_EQ(compareprofileentries(0, twice, often, true), 0);
    EXPECT_EQ(compareprofileentries(6, twice, often, false), 0);
}

// A node with its own source text, line and profile figures.
ExpressionPtr profiled(const std::string& source, int32_t line, int64_t count, int64_t ticks,
                       ExpressionList children = {}) {
    auto node = std::make_shared<testing::CodeNode>(nullptr, std::move(children));
    node->sourcetext = std::make_shared<const std::string>(source);
    // Must point into the string the node shares, which lives as long as the node, and not into
    // the parameter.
    node->sourcestart = node->sourcetext->data();
    node->sourcelength = static_cast<int32_t>(source.size());
    node->position = {line, 1, 0, "p.ostrel"};
    node->evaluationcount = count;
    node->evaluationticks = ticks;
    return node;
}

// The source texts of a report's lines, in order.
std::string reportsources(const std::string& report) {
    std::string sources;
    size_t start = 0;
    while (start < report.size()) {
        const size_t end = report.find('\n', start);
        // 8 is the length of the marker itself. The loop relies on a newline at the end of each
        // report line, the last one included.
        const size_t source = report.find(";source;", start) + 8;
        sources += report.substr(source, end - source) + " ";
        start = end + 1;
    }
    return sources;
}

TEST(ProfileSummary, WalksSortsAndKeepsTheFirstRows) {
    // Pre-order: root, a, hidden (never evaluated), c, d. Times: root 50, a 20, c 30, d 20.
    const ExpressionPtr c = profiled("c", 3, 5, 30);
    // The node hidden gets no line because its count is 0, but the walk still goes on to its child
    // c. The null child is passed over.
    const ExpressionPtr tree = profiled(" root ", 1, 1, 50,
                                        {profiled("a", 2, 2, 20), profiled("hidden", 3, 0, 0, {c}),
                                         nullptr, profiled("d", 4, 1, 20)});
    OstrelContextBase context;
    // Ties keep the walk's order in both directions, so the sort has to be stable: a and d both
    // have 20, and a leads under sumbrutto and +sumbrutto alike. The row limit applies after the
    // sort: two rows by count are c with 5 and a with 2, not the first two nodes met.
    const struct {
        const char* key;
        uint32_t maxentries;
        const char* sources;
    } cases[] = {
        {"", 100, "root c a d "},  // descending sumbrutto: a ties with d and stays first
        {"+sumbrutto", 100, "a d c root "},
        {"count", 100, "c a root d "},
        {"+count", 100, "root d a c "},
        {"sumnetto", 100, "c a d root "},  // root's own time: 50 - 20 - 0 - 20
        {"singlebrutto", 100, "root d a c "},
        {"+singlenetto", 100, "c root a d "},
        {"count", 2, "c a "},
        {"+count", 0, ""},
        {"calls", 1, "root "},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(reportsources(context.profilesummary(tree, testcase.key, testcase.maxentries)),
                  testcase.sources)
            << testcase.key << " " << testcase.maxentries;
    }
    EXPECT_EQ(context.profilesummary(tree, "sumnetto", 1),
              "calls;5;sumbrutto=30;sumnetto=30;singlebrutto=6;singlenetto=6;pos;;p.ostrel L3C1;"
              "source;c\n");
    EXPECT_EQ(context.profilesummary(profiled("x", 1, 0, 0, {profiled("y", 2, 0, 0)}), "", 100),
              "");
    EXPECT_EQ(context.profilesummary(nullptr, "", 100), "");
    // profiletext keeps the order it is given: y has the larger sumbrutto, 4 against 2, and still
    // comes second.
    EXPECT_EQ(context.profiletext({entry("x", 1, 2, 2), entry("y", 3, 4, 1)}),
              "calls;1;sumbrutto=2;sumnetto=2;singlebrutto=2;singlenetto=2;pos;;test.ostrel L4C1;"
              "source;x\n"
              "calls;3;sumbrutto=4;sumnetto=1;singlebrutto=1;singlenetto=0;pos;;test.ostrel L4C1;"
              "source;y\n");
}

// A context whose clock moves only when the script calls tick(), by 10 each time.
class TickingContext : public OstrelContextBase {
public:
    int64_t currentticks() override { return ticks; }
    // Starts above zero to show that only differences are reported: the clock ends at 1040 and the
    // total is 40.
    int64_t ticks = 1000;
};

// Lets the script move the clock. The context takes ownership of the extension, which refers back
// to that same context.
class TickExtension : public OstrelUserExtension {
public:
    explicit TickExtension(TickingContext& context) : context(context) {}
    const UserFunction* finduserfunction(const std::string& functionname,
                                         int32_t argumentcount) override {
        return findextensionfunction(table, cache, functionname, argumentcount);
    }
    bool calluserfunction(const std::string& /*functionname*/,
                          const OstrelObjectList& /*arguments*/, OstrelObjectPtr& result,
                          std::string& /*error*/, const ScriptPosition* /*position*/) override {
        // The clock moves inside the call, so the 10 ticks are the call's own time and only gross
        // time for the nodes around it.
        context.ticks += 10;
        result = makeintegerobject(1);
        return true;
    }

    static constexpr const char* table[] = {"tick()", ""};
    ExtensionFunctionCache cache;
    TickingContext& context;
};

TEST(ProfileSummary, ReportsARunTimedByTheContextClock) {
    TickingContext context;
    context.registerextension(std::make_unique<TickExtension>(context));
    ScriptSource source{"run.ostrel", nullptr};
    // Three calls in the loop and one after it make 40 ticks. The tab counts as one column, so the
    // call in the loop stands at column 10. In the report the newline and the tab become one space
    // each, hence two spaces after the opening brace.
    source.settext(
        "var n = 0;\n"
        "for (var i = 0; i < 3; i++) {\n"
        "\tn = n + tick();\n"
        "}\n"
        "tick();\n");
    ScriptParser parser(source);
    const ExpressionPtr tree = parser.parsescript();
    OstrelObjectPtr result;
    runscript(tree, result, &context);
    EXPECT_EQ(context.ticks, 1040);
    // The whole script on one line; its own time is 0, all of it passes in its children.
    EXPECT_EQ(context.profilesummary(tree, "", 1),
              "calls;1;sumbrutto=40;sumnetto=0;singlebrutto=40;singlenetto=0;pos;;run.ostrel "
              "L1C1;source;var n = 0; for (var i = 0; i < 3; i++) {  n = n + tick(); } tick();\n");
    // The time is spent in the two calls alone.
    EXPECT_EQ(context.profilesummary(tree, "sumnetto", 2),
              "calls;3;sumbrutto=30;sumnetto=30;singlebrutto=10;singlenetto=10;pos;;run.ostrel "
              "L3C10;source;tick()\n"
              "calls;1;sumbrutto=10;sumnetto=10;singlebrutto=10;singlenetto=10;pos;;run.ostrel "
              "L5C1;source;tick()\n");
}

}  // namespace
}  // namespace ostrel
