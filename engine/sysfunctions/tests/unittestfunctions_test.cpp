// The unit-test functions: the suite's cases, the exact failure texts of every kind of check,
// conversion failures that count nothing, the file checks, and the report that must be read
// before the run ends.
#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/tests/testsupport.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::runtestscript;

// The report a script's checks leave, fetched at the end.
std::string reportof(const std::string& checks) {
    // The checks come without a closing semicolon, as one is added here. Reading the report last
    // also keeps the run from ending in the error for results that were not checked.
    return runtestscript(checks + "; unittest_results()").result;
}

TEST(UnitTestFunctions, SuiteCasesAddNothing) {
    // Cuts off the part of the report that was there before the check, so the script's result is
    // just what the check added, and empty when it passed.
    const char* const tail = " mid(unittest_results(), oldresults.size()) ";
    const std::string head = "var oldresults = unittest_results(); ";
    // The c_str() pointers belong to temporary strings that live until the end of this whole call.
    // Moving the rows into a named table would leave them dangling.
    testing::expectscripts({
        {"sysfuncunittestareequal1",
         (head + "unittest_areequal('correctvalue', 'correctvalue', 'test');" + tail).c_str(), ""},
        {"sysfuncunittestmustcontaintext1",
         (head +
          "unittest_mustcontaintext('result contains correctvalue', 'correctvalue', "
          "'test');" +
          tail)
             .c_str(),
         ""},
        {"sysfuncunittestmustcontaintext2",
         (head +
          "unittest_mustcontaintext('result contains correctvalue', 'CORRECTVALUE', "
          "true, 'test');" +
          tail)
             .c_str(),
         ""},
        {"sysfuncunittestisinvaluelist1",
         (head +
          "unittest_isinvaluelist('CORRECTVALUE', ['WRONGVALUE','CORRECTVALUE'], "
          "'test');" +
          tail)
             .c_str(),
         ""},
        {"sysfuncunittestisinvaluelist2",
         (head + "unittest_isinvaluelist('CORRECTVALUE', 'WRONGVALUE|CORRECTVALUE', 'test');" +
          tail)
             .c_str(),
         ""},
    });
}

TEST(UnitTestFunctions, FailureTexts) {
    struct Case {
        // One or more checks joined by semicolons; with several, the report shows which of them
        // failed.
        const char* checks;
        // The complete report, compared exactly; empty when every check in the row passes.
        const char* report;
    };
    // Values are compared and printed after conversion: '0x4' appears as 4 and 'yes' as true, or
    // as 1 in istrue and isfalse. Texts are printed with their escapes, so a line end in a result
    // shows as \n. With a tolerance of 0.1, 1.05 is near 1.0 and 1.25 is not. The list text 'a||c'
    // has an empty middle entry, so '' is found and only 'b' is reported. An entry of a real
    // vector is taken whole, and 'a|b' matches neither 'a' nor 'b'.
    const Case cases[] = {
        {"unittest_areequal('a', 'b', 't')", "unit test t failed:  \n result=a\ncorrect=b\n"},
        {"unittest_areequal('it\\'s\\n', 'x', 't')",
         "unit test t failed:  \n result=it\\'s\\n\ncorrect=x\n"},
        {"unittest_areequalvalues(3, '0x4', 't')", "unit test t failed:  \n result=3\ncorrect=4\n"},
        {"unittest_areequalbool('yes', 0, 't')",
         "unit test t failed:  \n result=true\ncorrect=false\n"},
        {"unittest_arenearvalues(1.0, 1.05, 0.1, 't')", ""},
        {"unittest_arenearvalues(1.0, 1.25, 0.1, 't')",
         "unit test t failed:  \n result=1.00\ncorrect=1.25\n"},
        {"unittest_mustcontaintext('result contains correctvalue', 'CORRECTVALUE', 't')",
         "unit test t failed:  result did not contain text CORRECTVALUE (result was result "
         "contains correctvalue)\n"},
        {"unittest_mustcontaintext('abc', 'B', false, 't')",
         "unit test t failed:  result did not contain text B (result was abc)\n"},
        {"unittest_mustcontaintext('abc', '', true, 't')",
         "unit test t failed:  text part that must be inside result must not be empty\n"},
        {"unittest_isinvaluelist('b', 'a||c', 't'); unittest_isinvaluelist('', 'a||c', 'u')",
         "unit test t failed:  result is not in value list: b\n"},
        {"unittest_isinvaluelist('a|b', ['a', 'b'], 't')",
         "unit test t failed:  result is not in value list: a|b\n"},
        {"unittest_istrue(0, 't')", "unit test t failed:  \n result=0\ncorrect=1\n"},
        {"unittest_isfalse('yes', 't')", "unit test t failed:  \n result=1\ncorrect=0\n"},
        {"unittest_istrue('yes', 't'); unittest_isfalse('no', 'u')", ""},
        {"unittest_fail('went wrong', 't')", "unit test t failed:  went wrong\n"},
    };
    // Each row runs as a script of its own, and its expected text holds no failures from the rows
    // before.
    for (const Case& c : cases) EXPECT_EQ(reportof(c.checks), c.report) << c.checks;
}

TEST(UnitTestFunctions, ConversionFailuresCountNothing) {
    // The bad argument raises a script error before the check is counted. Uncaught, it becomes the
    // script's result; caught, the count stays 0. These scripts never read the report and still
    // end normally, so a check that failed to convert does not demand a reading either.
    testing::expectscripts({
        {"t", "unittest_areequalvalues('x', 1, 't')", "<error> t Line 1 Col 1 long value expected"},
        {"t", "try { unittest_areequalvalues(1, [1], 't'); } catch (var e) {} unittest_count()",
         "0"},
        {"t", "try { unittest_istrue('maybe', 't'); } catch (var e) {} unittest_count()", "0"},
        {"t", "try { unittest_arenearvalues(1, 1, 'x', 't'); } catch (var e) {} unittest_count()",
         "0"},
        {"t",
         "try { unittest_mustcontaintext('a', 'a', 'x', 't'); } catch (var e) {} "
         "unittest_count()",
         "0"},
    });
}

TEST(UnitTestFunctions, CountClearAndTheUnreadReport) {
    // Passing checks count too: one failure and one success make n 2, and the third check makes 3.
    // That one fails and lengthens the report, so it no longer equals r and the comparison gives
    // 0. Clearing empties both the count and the report, which leaves only the bars in '0||'.
    testing::expectscripts({
        {"t",
         "unittest_fail('m', 't'); unittest_areequal(1, 1, 'u'); var n = unittest_count(); "
         "var r = unittest_results(); unittest_areequal(1, 2, 'v'); "
         "n + '|' + unittest_count() + '|' + (unittest_results() == r)",
         "2|3|0"},
        {"t",
         "unittest_fail('m', 't'); unittest_results(); unittest_clear(); "
         "unittest_count() + '|' + unittest_results() + '|'",
         "0||"},
        // Reading once is enough, even before the last checks.
        {"t", "unittest_results(); unittest_fail('m', 't'); 1", "1"},
        {"t", "unittest_fail('m', 't'); 1",
         "<error> t Line 1 Col 1 unit test used but results were not checked"},
        // unittest_clear clears the mark of a report read before.
        {"t", "unittest_results(); unittest_clear(); unittest_fail('m', 't'); 1",
         "<error> t Line 1 Col 1 unit test used but results were not checked"},
    });
}

TEST(UnitTestFunctions, FileChecks) {
    const testing::ScratchFolder scratch;
    const std::string a = scratch.write("a.txt", "same");
    // Same bytes as a.txt under another name, so equality must come from the contents and not from
    // the path.
    const std::string b = scratch.write("b.txt", "same");
    const std::string c = scratch.write("c.txt", "other");
    // Only the path is formed; nothing is written there.
    const std::string missing = scratch.path("missing.txt");
    // The value of unittest_count() is dropped, because reportof appends the reading of the report
    // and that becomes the result. It shows that counting adds nothing to the report.
    EXPECT_EQ(reportof("unittest_fileexists('" + a + "', 't'); unittest_arefilecontentsequal('" +
                       a + "', '" + b + "', 'u'); unittest_count()"),
              "");
    // The scratch folder exists but is reported like the missing path: unittest_fileexists accepts
    // files, not folders. The failures appear in the order of the checks.
    EXPECT_EQ(reportof("unittest_fileexists('" + missing + "', 't'); unittest_fileexists('" +
                       scratch.folder + "', 'u'); unittest_arefilecontentsequal('" + a + "', '" +
                       c + "', 'v')"),
              "unit test t failed:  file does not exist\nunit test u failed:  file does not "
              "exist\nunit test v failed:  file contents are not equal\n");
    // The report is read before the count, so the count is the script's result. It is still 1: a
    // passing file check counts, and reading the report does not reset the number.
    EXPECT_EQ(runtestscript("unittest_fileexists('" + a +
                            "', 't'); unittest_results(); "
                            "unittest_count()")
                  .result,
              "1");
}

}  // namespace
}  // namespace ostrel
