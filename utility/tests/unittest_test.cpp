// The unit-test framework: failure texts byte for byte, counting, the name
// filter and the runner's abort and report handling.
#include "utility/unittest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/tests/scratchfolder.h"
#include "utility/logfile.h"

using namespace vivuzaderez;

// The report puts the result before the expected text. A line break inside a value appears as the
// two characters \n, while the breaks that lay out the report are real, so a value cannot upset
// the layout.
TEST(UnitTestChecks, ComparingChecksShowBothSidesEscaped) {
    vyunittest t;
    EXPECT_FALSE(t.areequal("t1", "a\nb", "ab"));
    EXPECT_EQ(t.getresults(), "unit test t1 failed:  \n result=a\\nb\ncorrect=ab\n");
    EXPECT_EQ(t.getcount(), 1);

    // A passing check adds nothing and still counts.
    EXPECT_TRUE(t.areequal("t2", "x\"y", "x\"y"));
    EXPECT_EQ(t.getcount(), 2);

    // Without this reset the count below would go on from two and the report would still hold t1.
    t.reset();
    // 9000000000 does not fit in 32 bits, so the expected value has to pass through the check as a
    // 64-bit number to be printed whole.
    t.areequalvalues("v", -12, 9000000000LL);
    t.areequalbool("b", true, false);
    // A failed istrue prints 0 against 1, whereas areequalbool spells out true and false.
    t.istrue("i", false);
    t.areequal("q", "say \"hi\"", "");
    EXPECT_EQ(t.getresults(),
              "unit test v failed:  \n result=-12\ncorrect=9000000000\n"
              "unit test b failed:  \n result=true\ncorrect=false\n"
              "unit test i failed:  \n result=0\ncorrect=1\n"
              "unit test q failed:  \n result=say \\\"hi\\\"\ncorrect=\n");
    EXPECT_EQ(t.getcount(), 4);
}

TEST(UnitTestChecks, NearValuesUseTheToleranceAndRejectNaN) {
    vyunittest t;
    // The difference is 0.004: within 0.01, so it passes, but beyond 0.001, so the next check
    // fails. Both sides are printed with two decimals, which is why that failure reads 1.00
    // against 1.00.
    EXPECT_TRUE(t.arenearvalues("n", 1.004, 1.0, 0.01));
    EXPECT_EQ(t.getresults(), "");
    EXPECT_FALSE(t.arenearvalues("n", 1.004, 1.0, 0.001));
    EXPECT_EQ(t.getresults(), "unit test n failed:  \n result=1.00\ncorrect=1.00\n");
    t.reset();
    // A comparison with NaN yields false, so a check that only rejects a difference greater than
    // the tolerance would let NaN through. Infinity minus 1 is still infinity and exceeds even the
    // largest finite tolerance.
    EXPECT_FALSE(t.arenearvalues("nan", std::nan(""), 1.0, 1e300));
    EXPECT_FALSE(t.arenearvalues("inf", std::numeric_limits<double>::infinity(), 1.0,
                                 std::numeric_limits<double>::max()));
    // Equal values must pass with a tolerance of zero, so the limit itself counts as near.
    EXPECT_TRUE(t.arenearvalues("exact", 2.5, 2.5, 0.0));
    EXPECT_EQ(t.getcount(), 3);
}

TEST(UnitTestChecks, TextChecksAreNotEscaped) {
    vyunittest t;
    // An empty search text would be found in any result and prove nothing, so it is a failure of
    // its own, whatever the case switch says and even when the result is empty too.
    EXPECT_FALSE(t.mustcontaintext("anything", "", false, "e"));
    EXPECT_FALSE(t.mustcontaintext("", "", true, "e"));
    EXPECT_TRUE(t.mustcontaintext("result contains correctvalue", "CORRECTVALUE", true, "c"));
    EXPECT_FALSE(t.mustcontaintext("result contains correctvalue", "CORRECTVALUE", false, "c"));
    EXPECT_TRUE(t.isinvaluelist("l", "B", {"A", "B"}));
    // The value ends in a line break that goes into the report as it is. Together with the
    // report's own line end this gives the two breaks after "b" in the expected text.
    EXPECT_FALSE(t.isinvaluelist("l", "b\n", {"A", "B"}));
    EXPECT_FALSE(t.isinvaluelist("l", "x", {}));
    EXPECT_FALSE(t.fail("f", "went \"wrong\""));
    EXPECT_EQ(t.getresults(),
              "unit test e failed:  text part that must be inside result must not be empty\n"
              "unit test e failed:  text part that must be inside result must not be empty\n"
              "unit test c failed:  result did not contain text CORRECTVALUE "
              "(result was result contains correctvalue)\n"
              "unit test l failed:  result is not in value list: b\n\n"
              "unit test l failed:  result is not in value list: x\n"
              "unit test f failed:  went \"wrong\"\n");
    // Each of the eight calls counts, fail included, although the two passing ones leave no line
    // in the report.
    EXPECT_EQ(t.getcount(), 8);
}

TEST(UnitTestChecks, ResetClearsReportCountAndFetchedMark) {
    vyunittest t;
    t.fail("f", "m");
    // This has to come before the first getresults, because fetching the report is what sets the
    // mark. The same order is kept after the reset below.
    EXPECT_FALSE(t.resultsfetched());
    EXPECT_EQ(t.getresults(), "unit test f failed:  m\n");
    EXPECT_TRUE(t.resultsfetched());
    EXPECT_EQ(t.getresults(), "unit test f failed:  m\n");  // fetching keeps the report
    t.reset();
    EXPECT_EQ(t.getcount(), 0);
    EXPECT_FALSE(t.resultsfetched());
    EXPECT_EQ(t.getresults(), "");
}

TEST(UnitTestFilter, SelectsBySubstringCaseSensitive) {
    struct Case {
        const char* filter;
        const char* name;
        bool selected;
    } cases[] = {
        {"", "trim1", true},        {"all", "trim1", true},  {"trim", "trim1", true},
        {"Trim", "trim1", false},   {"all", "", true},       {"1", "trim1", true},
        {"trim12", "trim1", false}, {"ALL", "trim1", false}, {"x", "", false},
    };
    // The rows treat "all" as a keyword that selects even an empty name, but only in lower case:
    // "ALL" is an ordinary substring that trim1 does not contain.
    for (const auto& testcase : cases)
        EXPECT_EQ(istestselected(testcase.filter, testcase.name), testcase.selected)
            << testcase.filter << " / " << testcase.name;
}

TEST(UnitTestRunner, AbortStopsLaterTestsAndIsReported) {
    vyunittest t;
    std::vector<std::string> seen;
    t.addtest([&](vyunittest& u, const std::string& filter) {
        seen.push_back("first:" + filter);
        u.fail("a", "one");
        u.fail("b", "two");
        // Returning false is what aborts the run, not the two failures. The second entry is never
        // called, and the abort line follows the failures already reported.
        return false;
    });
    t.addtest([&](vyunittest&, const std::string&) {
        seen.push_back("second");
        return true;
    });
    EXPECT_FALSE(t.runtests("x"));
    EXPECT_EQ(seen, std::vector<std::string>{"first:x"});
    EXPECT_EQ(t.getresults(),
              "unit test a failed:  one\nunit test b failed:  two\n"
              "error: unittests have been aborted\n");
}

TEST(UnitTestRunner, AllBecomesEmptyFilterAndReportIsRenewedButCountGoesOn) {
    vyunittest t;
    std::vector<std::string> filters;
    bool failing = true;
    t.addtest(UnitTestCallback());  // an empty entry is skipped
    // The lambda captures failing by reference, so changing it between the runs turns the same
    // entry from a failing into a passing one.
    t.addtest([&](vyunittest& u, const std::string& filter) {
        filters.push_back(filter);
        u.areequal("c", failing ? "bad" : "ok", "ok");
        return true;
    });
    EXPECT_FALSE(t.runtests("all"));
    failing = false;
    EXPECT_TRUE(t.runtests(""));
    // The first run's failure is gone although nobody called reset, so runtests itself renews the
    // report. The count stays: one check in each run makes two.
    EXPECT_EQ(t.getresults(), "");
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(filters, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(t.getcount(), 2);
}

TEST(UnitTestRunner, FailuresGoToTheLogWithATimeStamp) {
    ostrel::testing::ScratchFolder scratch;
    const std::string log = scratch.file("tests.log");
    setlogfilename(log);
    vyunittest t;
    t.addtest([](vyunittest& u, const std::string&) {
        u.areequal("ok", "x", "x");
        return true;
    });
    EXPECT_TRUE(t.runtests(""));
    EXPECT_FALSE(ostrel::testing::pathexists(log));  // nothing failed, nothing logged

    // fail returns false, so this entry both records a failure and aborts the run, which is why
    // the abort line is expected in the log as well.
    t.addtest([](vyunittest& u, const std::string&) { return u.fail("bad", "why"); });
    EXPECT_FALSE(t.runtests(""));
    setlogfilename("");
    const std::string written = ostrel::testing::filebytes(log);
    // Lines logged earlier in this process may come first. Then "[", the
    // 24-character local time and "] ", the report and one more line end; the
    // log is a text file, so its line ends are CR LF.
    size_t stamp = written.rfind('[');
    // The search starts from the end to skip earlier lines, which works because this report holds
    // no "[". With "[" at offset 0, the time fills 1 to 24, "] " sits at 25 and the report begins
    // at 27. If no stamp were found, those offsets would be meaningless, so the test stops here.
    ASSERT_NE(stamp, std::string::npos);
    EXPECT_EQ(written.substr(stamp + 25, 2), "] ");
    EXPECT_EQ(written.substr(stamp + 27),
              "unit test bad failed:  why\r\nerror: unittests have been aborted\r\n\r\n");
}
