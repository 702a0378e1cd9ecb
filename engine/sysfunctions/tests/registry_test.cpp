// The signature table's invariants, the pattern texts, and lookups on the registry in every
// state it can be in (fresh, partly built, complete, cache freed).
#include "engine/sysfunctions/registry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/sysfunctions/signaturetable.h"

using namespace ostrel;

namespace {

// Checks the signature table and the registry that looks calls up in it, using a second reading of
// the table as the reference. Each signature becomes a pattern, with one "$" per parameter and "*"
// for "...", which is then parsed into a name, an argument count and a variadic flag. A plain scan
// over these rows in table order says which row a call must reach, and the registry has to give
// the same row whether it is new, partly built, complete or without its cache. The registry is
// shared state, so the tests that look things up use a fixture that rebuilds it around each test.
struct Row {
    std::string signature;
    std::string pattern;
    std::string name;
    int32_t count = 0;
    bool variadic = false;
};

// The table read independently of the registry.
std::vector<Row> tablerows() {
    std::vector<Row> rows;
    // The table has no stored length: an empty signature ends it, so no real row may be empty.
    for (size_t i = 0; systemfunctionsignatures[i][0] != '\0'; ++i) {
        Row row;
        row.signature = systemfunctionsignatures[i];
        row.pattern = signaturepattern(row.signature);
        // A failed parse is reported but the row is still added. Dropping it would shift the later
        // rows, and their indexes are compared with the registry's row numbers.
        EXPECT_TRUE(parsecallpattern(row.pattern, row.name, row.count, row.variadic))
            << row.signature;
        rows.push_back(row);
    }
    return rows;
}

// The first row, in table order, that a call of the name with count arguments can reach.
int32_t referencelookup(const std::vector<Row>& rows, const std::string& name, int32_t count) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // A variadic row's count is its minimum: join($$$*) takes 3 or more arguments and never 2,
        // while a fixed row needs the exact number.
        if (row.name == name && (row.variadic ? count >= row.count : count == row.count)) {
            return static_cast<int32_t>(i);
        }
    }
    // No row can have this index, so callers test the result for being negative.
    return -1;
}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { freshregistry(); }
    void TearDown() override { destroysystemfunctionregistry(); }
    // Destroying comes first so that patterns and cache entries built by earlier lookups are gone
    // before the new registry starts. AgreesWithTableOrderInEveryState also calls this in the
    // middle of a test, once per name.
    static void freshregistry() {
        destroysystemfunctionregistry();
        initsystemfunctionregistry();
    }
};

TEST(SignatureTableTest, Invariants) {
    const std::vector<Row> rows = tablerows();
    // Fatal on a mismatch, because the anchors below index rows up to number 323 and would read
    // past the end of a shorter list. A change in the number of signatures has to be carried over
    // here and into the counts in FillsLazily.
    ASSERT_EQ(rows.size(), 323u);

    std::set<std::string> patterns;
    std::set<std::string> names;
    std::set<std::string> variadic;
    for (const Row& row : rows) {
        EXPECT_EQ(row.pattern.find("<error>"), std::string::npos) << row.signature;
        // Two rows with one pattern could not be told apart by a call, and the later one would
        // never be reached. Parameter names do not count: f(a) and f(b) are both f($).
        EXPECT_TRUE(patterns.insert(row.pattern).second) << "twice: " << row.pattern;
        names.insert(row.name);
        if (row.variadic) variadic.insert(row.pattern);
    }
    // 323 rows share 274 names, so 49 rows are further forms of a name that is already there.
    EXPECT_EQ(names.size(), 274u);
    const std::set<std::string> expectedvariadic = {"uselibrary($*)",
                                                    "setlibrarypath($*)",
                                                    "join($$$*)",
                                                    "concat($*)",
                                                    "sprintf($*)",
                                                    "printf($*)",
                                                    "print($*)",
                                                    "println($*)",
                                                    "printerrorf($*)",
                                                    "printerror($*)",
                                                    "printerrorln($*)",
                                                    "gettemporaryfolder(*)",
                                                    "getpersonalfolder(*)",
                                                    "getmydocumentsfolder(*)",
                                                    "getprogramfolder(*)",
                                                    "getapplicationdatafolder(*)",
                                                    "joinpath($*)",
                                                    "logmessage($*)",
                                                    "match($$*)",
                                                    "match2($$$*)",
                                                    "min($$*)",
                                                    "max($$*)",
                                                    "sum($$*)",
                                                    "average($$*)",
                                                    "callfunction($*)",
                                                    "grepkeys($$$*)",
                                                    "grepvalues($$$*)",
                                                    "sort($$*)",
                                                    "inversesort($$*)",
                                                    "playmidi($*)",
                                                    "calllibrary($$*)"};
    // The comparison is of whole sets, so a variadic row added, removed or given another minimum
    // fails here. The set has 31 patterns, which leaves 323 - 31 = 292 fixed ones.
    EXPECT_EQ(variadic, expectedvariadic);

    // The cache answers a fixed call before any scan; the scan takes the first row. Both agree
    // only while every fixed row comes before each variadic row of its name that it matches.
    for (size_t v = 0; v < rows.size(); ++v) {
        if (!rows[v].variadic) continue;
        for (size_t f = v + 1; f < rows.size(); ++f) {
            // Only a fixed row that the variadic one would also accept matters. With concat($*)
            // ahead of concat($), a one-argument call would reach the variadic row in a scan and
            // the fixed row through the cache. A fixed row below the minimum, such as println()
            // beside println($*), may stand on either side.
            EXPECT_FALSE(rows[f].name == rows[v].name && !rows[f].variadic &&
                         rows[f].count >= rows[v].count)
                << rows[f].signature << " comes after " << rows[v].signature;
        }
    }

    // A few anchors of the order, byte for byte; the two known overlaps among them.
    const std::map<size_t, std::string> anchors = {
        {1, "__VERSION__()"},
        {44, "unittest_mustcontaintext(value, text, optionignorecase, testname)"},
        {124, "concat(vector)"},
        {125, "concat(text1,...)"},
        {193, "joinpath(vector)"},
        {194, "joinpath(path,...)"},
        {220, "abs(x)"},
        {310, "calllibrary(library_or_module, prototype, ...)"},
        {323, "time2text(time)"}};
    for (const auto& [number, signature] : anchors) {
        // The anchor numbers count from 1 and the vector from 0, so row 124 is rows[123].
        EXPECT_EQ(rows[number - 1].signature, signature) << "row " << number;
    }
}

// Names, blanks and a leading "&" of a parameter leave no trace in the pattern; only the number of
// parameters and a final "..." do. A signature without "(" comes back as it is. An unclosed one
// gets no "<error>" mark, but parsecallpattern refuses it, as its own test shows with "f($".
TEST(PatternTextTest, SignaturePattern) {
    const std::pair<const char*, const char*> cases[] = {
        {"abs(x)", "abs($)"},
        {"join(sep,text1,text2,...)", "join($$$*)"},
        {"gettemporaryfolder(...)", "gettemporaryfolder(*)"},
        {"abort()", "abort()"},
        {"swap(&x,&y)", "swap($$)"},
        {"calllibrary(library_or_module, prototype, ...)", "calllibrary($$*)"},
        {"f(a,  \tb)", "f($$)"},
        {"noparen", "noparen"},
        {"", ""},
        // Malformed: text behind the ")", a "." inside a parameter; no ")" adds nothing.
        {"f(a)x", "f($)<error>"},
        {"f(a.b)", "f($)<error>"},
        {"f(a,b", "f($$"},
        {"f(", "f("},
    };
    for (const auto& [signature, pattern] : cases) {
        EXPECT_EQ(signaturepattern(signature), pattern) << signature;
    }
}

TEST(PatternTextTest, CallKeyAndSignatureText) {
    // The key of a call has the form of a fixed pattern: one argument to abs gives "abs($)", just
    // what signaturepattern makes of "abs(x)". A call can therefore be matched to a fixed row by
    // comparing texts.
    EXPECT_EQ(callkey("abs", 1), "abs($)");
    EXPECT_EQ(callkey("doesnotexist", 2), "doesnotexist($$)");
    EXPECT_EQ(callkey("f", 0), "f()");
    std::string buffer = "x:";
    appendcallkey(buffer, "g", 3);
    // The key is added behind the text already in the buffer, which is not cleared.
    EXPECT_EQ(buffer, "x:g($$$)");

    // Parameters are named by the letters a to z, and a negative count is treated as 0. From 27 on
    // the letters have run out, so the text ends in "..." even though the function is not
    // variadic.
    EXPECT_EQ(callsignaturetext("f", 2, false), "f(a,b)");
    EXPECT_EQ(callsignaturetext("f", 0, true), "f(...)");
    EXPECT_EQ(callsignaturetext("f", 0, false), "f()");
    EXPECT_EQ(callsignaturetext("f", 1, true), "f(a,...)");
    EXPECT_EQ(callsignaturetext("f", -3, false), "f()");
    EXPECT_EQ(callsignaturetext("f", 26, false),
              "f(a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z)");
    EXPECT_EQ(callsignaturetext("f", 27, false),
              "f(a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,...)");
}

// A failure still fills the outputs with what was read up to that point: "f($x)" leaves the name
// "f" and count 1, and "f($*$)" also leaves the variadic flag set. If the name itself is not
// accepted, as in "a-b($)" or "win32::box($)", the name stays empty and the count 0.
TEST(PatternTextTest, ParseCallPattern) {
    struct Case {
        const char* pattern;
        bool ok;
        const char* name;
        int32_t count;
        bool variadic;
    };
    const Case cases[] = {
        {"abs($)", true, "abs", 1, false},
        {"join($$$*)", true, "join", 3, true},
        {"gettemporaryfolder(*)", true, "gettemporaryfolder", 0, true},
        {"__LINE__()", true, "__LINE__", 0, false},
        {"f($)<error>", false, "f", 1, false},
        {"f($", false, "f", 1, false},
        {"f($*$)", false, "f", 1, true},
        {"f($x)", false, "f", 1, false},
        {"f$)", false, "", 0, false},
        {"a-b($)", false, "", 0, false},
        {"win32::box($)", false, "", 0, false},
    };
    for (const Case& c : cases) {
        // The starting values differ from what the cases expect, so an output that the parser
        // forgets to reset shows up as a leftover.
        std::string name = "old";
        int32_t count = 99;
        bool variadic = true;
        EXPECT_EQ(parsecallpattern(c.pattern, name, count, variadic), c.ok) << c.pattern;
        EXPECT_EQ(name, c.name) << c.pattern;
        EXPECT_EQ(count, c.count) << c.pattern;
        EXPECT_EQ(variadic, c.variadic) << c.pattern;
    }
}

// Names must match in full and in case. The cases share one registry and so depend on order for
// its state: the failing "abs" with 2 arguments is the second one and completes the pattern list,
// so the later cases run on a complete registry.
TEST_F(RegistryTest, Lookups) {
    struct Case {
        const char* name;
        size_t count;
        const char* pattern;  // null: not found
        const char* signature;
    };
    const Case cases[] = {
        {"abs", 1, "abs($)", "abs(x)"},
        {"abs", 2, nullptr, nullptr},
        {"ABS", 1, nullptr, nullptr},
        {"ab", 1, nullptr, nullptr},
        {"println", 0, "println()", "println()"},
        {"println", 3, "println($*)", "println(text,...)"},
        {"print", 0, nullptr, nullptr},
        {"print", 1, "print($*)", "print(format,...)"},
        {"printerror", 0, nullptr, nullptr},
        {"join", 1, nullptr, nullptr},
        {"join", 2, "join($$)", "join(sep,vector)"},
        {"join", 3, "join($$$*)", "join(sep,text1,text2,...)"},
        {"join", 9, "join($$$*)", "join(sep,text1,text2,...)"},
        {"gettemporaryfolder", 0, "gettemporaryfolder(*)", "gettemporaryfolder(...)"},
        {"gettemporaryfolder", 1, "gettemporaryfolder(*)", "gettemporaryfolder(...)"},
        {"gettemporaryfolder", 5, "gettemporaryfolder(*)", "gettemporaryfolder(...)"},
        {"min", 1, "min($)", "min(vector)"},
        {"max", 1, "max($)", "max(vector)"},
        {"max", 2, "max($$*)", "max(x,y,...)"},
        {"sum", 1, nullptr, nullptr},
        {"average", 2, "average($$*)", "average(x,y,...)"},
        {"concat", 1, "concat($)", "concat(vector)"},
        {"concat", 0, nullptr, nullptr},
        {"joinpath", 1, "joinpath($)", "joinpath(vector)"},
        {"joinpath", 2, "joinpath($*)", "joinpath(path,...)"},
        {"swap", 2, "swap($$)", "swap(&x,&y)"},
        {"fileopen", 2, "fileopen($$)", "fileopen(filename,mode)"},
        {"time2text", 1, "time2text($)", "time2text(time)"},
        {"", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(callkey(c.name, c.count));
        // A failed lookup must leave both outputs untouched, which an empty starting text could
        // not show.
        std::string pattern = "before";
        std::string signature = "before";
        const bool expected = c.pattern != nullptr;
        EXPECT_EQ(findsystemfunction(c.name, c.count, pattern, signature), expected);
        EXPECT_EQ(pattern, expected ? c.pattern : "before");
        EXPECT_EQ(signature, expected ? c.signature : "before");
    }
}

// Setting up the registry builds no patterns; lookups do, as far as they need to. The counts below
// depend on the order of the calls, so a lookup added in between changes them.
TEST_F(RegistryTest, FillsLazily) {
    SystemFunctionRegistry& registry = systemfunctionregistry();
    EXPECT_EQ(registry.patterncount(), 0u);
    EXPECT_EQ(registry.cachecount(), 0u);

    // A scan builds the rows it passes, up to the match.
    SystemFunctionMatch match;
    ASSERT_TRUE(findsystemfunction("abort", 0, match));
    // Rows count from 0, so a match in row 3 means that rows 0 to 3 were built, giving 4 patterns.
    // These four are fixed, and so the cache has 4 entries as well.
    EXPECT_EQ(match.row, 3);
    EXPECT_EQ(registry.patterncount(), 4u);
    EXPECT_EQ(registry.cachecount(), 4u);

    // A failed lookup completes the list; only fixed patterns go into the cache.
    EXPECT_FALSE(findsystemfunction("doesnotexist", 2, match));
    // The match still holds the row of "abort" from the lookup before: a failure does not write to
    // it.
    EXPECT_EQ(match.row, 3);
    EXPECT_EQ(registry.patterncount(), 323u);
    // The 323 patterns less the 31 variadic ones listed in the Invariants test.
    EXPECT_EQ(registry.cachecount(), 292u);
    EXPECT_EQ(registry.patterns().size(), 323u);

    // Variadic calls never enter the cache.
    ASSERT_TRUE(findsystemfunction("print", 4, match));
    EXPECT_EQ(match.pattern, "print($*)");
    EXPECT_EQ(registry.cachecount(), 292u);
}

TEST_F(RegistryTest, AgreesWithTableOrderInEveryState) {
    const std::vector<Row> rows = tablerows();
    std::set<std::string> names;
    for (const Row& row : rows) names.insert(row.name);
    // A name without any row makes the reference answer -1 for every count, so failing lookups are
    // compared in each state too.
    names.insert("doesnotexist");

    auto check = [&](const std::string& name) {
        // The largest minimum among the variadic rows is 3, so counts up to 6 fall below, on and
        // above each of them.
        for (int32_t count = 0; count <= 6; ++count) {
            SystemFunctionMatch match;
            const int32_t expected = referencelookup(rows, name, count);
            // A fatal failure leaves only this lambda, so the rest of this name's counts are
            // skipped and the loops go on with the next name.
            ASSERT_EQ(findsystemfunction(name, static_cast<size_t>(count), match), expected >= 0)
                << callkey(name, static_cast<size_t>(count));
            if (expected < 0) continue;
            EXPECT_EQ(match.row, expected) << callkey(name, static_cast<size_t>(count));
            EXPECT_EQ(match.signature, rows[static_cast<size_t>(expected)].signature);
            EXPECT_EQ(match.pattern, rows[static_cast<size_t>(expected)].pattern);
        }
    };
    // Each name first in a fresh registry, so its lookups run through a partial scan.
    for (const std::string& name : names) {
        freshregistry();
        check(name);
    }
    // Then on a complete registry, with its cache and without it.
    for (const std::string& name : names) check(name);
    // Without the cache the fixed calls have to be answered from the patterns alone, and they must
    // still reach the same rows.
    destroysystemfunctioncache();
    EXPECT_EQ(systemfunctionregistry().cachecount(), 0u);
    for (const std::string& name : names) check(name);
}

// The key of such a call would hold 200,000 "$". Handling that much text anew for each of the 323
// rows would mean about 64.6 million characters for one lookup. One call must reach a variadic row
// and the other must be refused by its count.
TEST_F(RegistryTest, ManyArgumentsStayLinear) {
    SystemFunctionMatch match;
    ASSERT_TRUE(findsystemfunction("println", 200000, match));
    EXPECT_EQ(match.pattern, "println($*)");
    EXPECT_FALSE(findsystemfunction("abs", 200000, match));
}

// Gives the argument counts a name accepts within a range. A variadic row contributes only its
// minimum: "min" from 0 to 5 yields 1 from min($) and 2 from min($$*), not 3, 4 and 5. The result
// is not sorted, as "abort" with 1 before 0 shows.
TEST_F(RegistryTest, Arities) {
    struct Case {
        const char* name;
        int32_t lowest;
        int32_t highest;
        std::vector<int32_t> counts;
    };
    const Case cases[] = {
        {"round", 0, 10, {1, 2}},
        {"round", 2, 2, {2}},
        {"min", 0, 5, {1, 2}},
        {"min", 1, 1, {1}},
        {"join", 0, 5, {2, 3}},
        // A variadic row whose minimum lies above the range adds nothing.
        {"join", 1, 1, {}},
        {"join", 0, 2, {2}},
        {"print", 0, 0, {}},
        // A variadic row adds its minimum also below the range.
        {"gettemporaryfolder", 3, 5, {0}},
        {"abort", 0, 1, {1, 0}},
        {"doesnotexist", 0, 10, {}},
    };
    for (const Case& c : cases) {
        // The 42 must be gone afterwards, also when nothing is found: the list is replaced, not
        // added to. The return value says whether it has any entries.
        std::vector<int32_t> counts = {42};
        EXPECT_EQ(systemfunctionarities(c.name, c.lowest, c.highest, counts), !c.counts.empty())
            << c.name;
        EXPECT_EQ(counts, c.counts) << c.name << " " << c.lowest << ".." << c.highest;
    }
}

}  // namespace
