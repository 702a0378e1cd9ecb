// Tests of the test context and the test extension "usertest": what scripts see of it, its
// records and functions, the in-memory include and what the context keeps instead of printing.
#include "console/suites/testfixture.h"

#include <gtest/gtest.h>

#include "console/suites/suiterunner.h"
#include "console/suites/tests/caseresults.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/paths.h"

namespace ostrelunittests {
namespace {

using ostrel::OstrelObjectPtr;

// Each row holds a case name, a script and the text its run must give. The name also stands as the
// script's name in error texts. The case userfunctionerr expects Col 16 because the declaration of
// x and the blank after it fill the first fifteen columns.
TEST(TestUserExtension, ScriptsSeeItsConstantLiveVariablesAndFunctions) {
    // The order of the rows matters: extra and newperson change the records before fresh expects
    // three of them again, so fresh would prove nothing if it came first. In byvalue the parameter
    // still leads to the live record, so the year set inside the function shows in persons[0] as
    // 666. The last row requires a function declared by the script to win over the extension's
    // function of the same name and argument count.
    static constexpr ostrel::SuiteCase cases[] = {
        {"constant", "MYUSERCONSTANT", "my user value"},
        {"record", "persons[0]", "{color: 'blue', day: 13, month: 5, name: 'muerbel', year: 1967}"},
        {"members", "persons[0].size() + '|' + persons.size()", "5|3"},
        {"extra", "persons[0].car = 'porsche'; persons[0].car = 'ferrari'; persons[0].car",
         "ferrari"},
        {"newperson",
         "var n = newperson(); n.name = 'tarvolen'; n.day = 24; persons.size() + '|' + "
         "persons[3].name + '|' + persons[3].day",
         "4|tarvolen|24"},
        // Every case starts from the three sample records again.
        {"fresh", "persons.size()", "3"},
        {"byvalue",
         "function modifyyear(person) { person.year = 666;}; modifyyear(persons[0]); "
         "persons[0].year;",
         "666"},
        {"pop", "persons.pop().name + '|' + persons.size()", "uvna|2"},
        {"ticks", "tickcount > 1000", "1"},
        {"cubelong", "var x = -6; cube(x) + '|' + x.cube()", "-216|-216"},
        {"cubedouble", "cube(1.5)", "3.375000"},
        // 3000000^3 wraps modulo 2^64.
        {"cubewraps", "cube(3000000)", "8553255926290448384"},
        {"userfunctionerr", "var x = \"six\"; cube(x)",
         "<error> userfunctionerr Line 1 Col 16 function cube requires a number as argument"},
        {"cubevector", "cube([1])",
         "<error> cubevector Line 1 Col 1 function cube requires a "
         "number as argument"},
        {"hidden", "function cube(x) { return 'own'; } cube(2)", "own"},
    };
    expectcaseresults(cases);
}

TEST(TestUserExtension, FailedNumberAssignmentIsAScriptErrorWithAMessage) {
    TestRunState state;
    const std::string result = runscripttest("persons[0].day = '12x';", state, "daytext");
    // A result of 0 from rfind means the text starts with this prefix. The column is left open, so
    // only the script name, the line and the message below are fixed.
    EXPECT_EQ(result.rfind("<error> daytext Line 1 Col ", 0), 0u) << result;
    EXPECT_NE(result.find("invalid number for field day"), std::string::npos) << result;
}

TEST(TestUserExtension, Summary) {
    TestUserExtension extension("usertest");
    // The text is compared whole, so a constant, live variable or function added to the
    // extension's summary has to be added here too, in the same order.
    EXPECT_EQ(extension.getsummary(),
              "UserExtension usertest\n\nconstants:\nMYUSERCONSTANT\n\nlive variables:\n"
              "tickcount\npersons\n\nfunctions:\ncube(x)\nnewperson()\n");
    // The old text makes sure that unittests replaces the report; a passing check must leave it
    // empty.
    std::string report = "stale";
    EXPECT_TRUE(extension.unittests(report));
    EXPECT_EQ(report, "");
}

TEST(TestUserExtension, FunctionRecordsAndUnknownCalls) {
    TestUserExtension extension("usertest");
    const ostrel::UserFunction* cube = extension.finduserfunction("cube", 1);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->name, "cube");
    EXPECT_EQ(cube->parameters, (std::vector<std::string>{"x"}));
    EXPECT_EQ(cube->byreference, (std::vector<bool>{false}));
    EXPECT_FALSE(cube->variadic);
    // A second lookup has to return the same record, not an equal copy, so a pointer from an
    // earlier lookup still matches.
    EXPECT_EQ(extension.finduserfunction("cube", 1), cube);
    const ostrel::UserFunction* newperson = extension.finduserfunction("newperson", 0);
    ASSERT_NE(newperson, nullptr);
    EXPECT_TRUE(newperson->parameters.empty());
    // The argument count is part of the lookup, and names are case-sensitive: a known name with
    // the wrong count finds nothing.
    EXPECT_EQ(extension.finduserfunction("cube", 2), nullptr);
    EXPECT_EQ(extension.finduserfunction("newperson", 1), nullptr);
    EXPECT_EQ(extension.finduserfunction("Cube", 1), nullptr);

    // Both outputs start with old contents, so the checks below fail unless the call clears them
    // even when it finds no function. Calling cube without arguments counts as an unknown call and
    // leaves no message; the message about a number needs exactly one argument of the wrong type.
    OstrelObjectPtr result = ostrel::makenullobject();
    std::string error = "stale";
    EXPECT_FALSE(extension.calluserfunction("cube", {}, result, error, nullptr));
    EXPECT_EQ(error, "");
    EXPECT_EQ(result, nullptr);
    EXPECT_FALSE(extension.calluserfunction("other", {}, result, error, nullptr));
    EXPECT_EQ(error, "");
}

TEST(TestUserExtension, ConstantsAndLiveVariables) {
    TestUserExtension extension("usertest");
    EXPECT_TRUE(extension.existsconstant("MYUSERCONSTANT"));
    EXPECT_FALSE(extension.existsconstant("myuserconstant"));
    // The marker object shows by pointer comparison that a failed lookup leaves the caller's value
    // alone.
    OstrelObjectPtr untouched = ostrel::makestringobject("x", ostrel::typetagnone);
    OstrelObjectPtr value = untouched;
    EXPECT_FALSE(extension.getconstantvalue("OTHER", value));
    EXPECT_EQ(value, untouched);

    EXPECT_TRUE(extension.existslivevariable("persons"));
    EXPECT_TRUE(extension.existslivevariable("tickcount"));
    EXPECT_FALSE(extension.existslivevariable("Persons"));
    EXPECT_EQ(extension.livevariable_create("other"), nullptr);
    // A new handler on every call, all over the one table.
    ostrel::OstrelDataHandlerPtr first = extension.livevariable_create("persons");
    // Two handlers are needed to tell a shared table from private copies: what the first one adds
    // must be visible through the second.
    ostrel::OstrelDataHandlerPtr second = extension.livevariable_create("persons");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    OstrelObjectPtr element;
    std::string error;
    // Index 3 is one past the three sample records, so this access appends a record. The size of 4
    // is then read through the other handler and from the extension's own table.
    ASSERT_TRUE(first->accessvectorelement(3, element, error));
    int64_t size = 0;
    ASSERT_TRUE(second->vectorsize(size, error));
    EXPECT_EQ(size, 4);
    EXPECT_EQ(extension.getrecords()->size(), 4u);
}

TEST(TestContext, ServesTheIncludeFromMemoryOnlyUnderItsExactName) {
    TestContext context;
    ostrel::ScriptSource source;
    std::string error = "stale";
    ASSERT_TRUE(context.loadincludesource("myinclude.ostrel", "", source, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(source.name, "myinclude.ostrel");
    EXPECT_EQ(source.gettext(),
              "// include filen myinclude.ostrel\n"
              "function myincludedfunc(x) { return sqrt(x); }");
    // Another letter case or a leading ./ makes a different name: nothing is normalized before the
    // lookup, and the failure must come with a message.
    for (const char* other : {"MyInclude.ostrel", "./myinclude.ostrel"}) {
        ostrel::ScriptSource missing;
        EXPECT_FALSE(context.loadincludesource(other, "", missing, error)) << other;
        EXPECT_NE(error, "") << other;
    }
}

TEST(TestContext, KeepsTheBaseRulesWithItsOwnLimitsLogAndExtension) {
    TestContext context;
    EXPECT_EQ(context.maxloopcount, 100);
    EXPECT_EQ(context.maxrecursions, 100);
    EXPECT_NE(context.findextension("usertest"), nullptr);
    context.writelog("first");
    context.writelog("second");
    // Each writelog replaces the text before it, so only the last entry remains.
    EXPECT_EQ(context.logtext, "second");
    context.getoutputstream() << "out";
    context.geterrorstream() << "err";
    EXPECT_EQ(context.outputstream.str(), "out");
    EXPECT_EQ(context.errorstream.str(), "err");
    // Writing is allowed below the temporary folder and refused in a system folder, and even a
    // harmless command may not be started.
    EXPECT_TRUE(context.checkfileaccess(vivuzaderez::gettemppath("case.txt"), 'w'));
    EXPECT_FALSE(context.checkfileaccess("/etc/ostrel-case.txt", 'w'));
    std::string error;
    EXPECT_FALSE(context.checkexecutecommand("true", error));

    // The loop wants 1000 rounds, ten times the limit of 100 checked above, so the run has to end
    // in a script error instead of the result 1000.
    TestRunState state;
    const std::string result =
        runscripttest("var i = 0; while (i < 1000) i++; i", state, "longloop");
    EXPECT_EQ(result.rfind("<error> longloop Line 1 Col ", 0), 0u) << result;
}

}  // namespace
}  // namespace ostrelunittests
