// Script arguments, variables, translation and version through whole scripts: the suite's
// cases under their own names, the name checks of getarg and isvariabledefined, the
// root-scope-only lookup, the arguments of a console run, and the version test.
#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/translatable.h"

namespace ostrel {
namespace {

using testing::expectscripts;

// Calls the built-in function in the context: the result's text or the error text.
std::string callin(OstrelContextBase& context, const std::string& name,
                   OstrelObjectList arguments = {}) {
    OstrelObjectPtr result;
    std::string error;
    if (!callsystemfunction(name, arguments, result, error, context, nullptr)) return error;
    return result ? result->tostring() : "<none>";
}

TEST(ArgumentFunctions, SuiteCases) {
    // With a bare "var x", isdefined(x) gives 0 because the value is null, while isdefined('x')
    // gives 1 because the name exists. In sysfuncgetarg9 the inner glob is 9, yet the root's 13 is
    // returned. In sysfuncgetfunctionargs1 the call f(1,2,3) sets c=1, b=2, a=3; the assignment
    // makes a 4 before the arguments are read, and the locals loc1 and loc2 stay out of the
    // structure. With ten arguments and three named parameters, the other seven land in
    // variableargs.
    expectscripts({
        {"sysfuncscriptversion", "__VERSION__()", "1.5"},
        {"sysfuncversiontooold", "__USEVERSION__('2.3')",
         "<error> sysfuncversiontooold Line 1 Col 1 ostrel version is older than required "
         "version: 1.5"},
        {"sysfuncisdefined1", "var x; isdefined(x)", "0"},
        {"sysfuncisdefined2", "var x; isdefined(null)", "0"},
        {"sysfuncisdefined3", "var x = ''; isdefined(x)", "1"},
        {"sysfuncisdefined4", "isdefined(x)",
         "<error> sysfuncisdefined4 Line 1 Col 11 variable not defined: x"},
        {"sysfuncisdefined5", "isdefined('x')", "0"},
        {"sysfuncisdefined6", "var x; isdefined('x')", "1"},
        {"sysfuncisdefined7", "var x = {day: 13; month: 5; year: 1967; }; isdefined(x.day)", "1"},
        {"sysfuncisdefined8", "var x = {day: 13; month: 5; year: 1967; }; isdefined(x.weekday)",
         "0"},
        {"sysfuncisvariabledefined1", "isvariabledefined('not')", "0"},
        {"sysfuncisvariabledefined2", "var _def123_; isvariabledefined('_def123_')", "1"},
        {"sysfuncisvariabledefined3", "var isnull = null; isvariabledefined('isnull')", "1"},
        {"sysfuncgetarg1", "var isnull = null; getarg('isnull')", ""},
        {"sysfuncgetarg2", "var notnull = 'hello'; getarg('notnull')", "hello"},
        {"sysfuncgetarg3", "var zero = 0; getarg('zero')", "0"},
        {"sysfuncgetarg4", "var isnull = null; getarg('isnull', 'def')", "def"},
        {"sysfuncgetarg5", "var notnull = 'hello'; getarg('notnull', 'def')", "hello"},
        {"sysfuncgetarg6", "var zero = 0; getarg('zero', 'def')", "0"},
        {"sysfuncgetarg7", "getarg('notdef')", ""},
        {"sysfuncgetarg8", "getarg('notdef', 'def')", "def"},
        {"sysfuncgetarg9", "var glob = 13; { var glob=9; getarg('glob'); }", "13"},
        {"sysfuncgetargs1", "var glob = 13; getargs().glob.isdefined();", "0"},
        {"sysfuncgetargs2", "var glob = 13; getargs().size();", "0"},
        {"sysfuncgetglobalvariables1", "var glob = 13; getglobalvariables().glob", "13"},
        {"sysfuncgetglobalvariables2", "var glob = 13; getglobalvariables().size()", "1"},
        {"sysfuncgetfunctionargs1",
         "function f(c, b, &a) {var loc1 = 3; {var loc2 = 'b'; a = 4; return getfunctionargs(); "
         "}} f(1,2,3);",
         "{a: 4, b: 2, c: 1}"},
        {"sysfuncgetfunctionargs2",
         "function f(c, b, a, ...) {var loc1 = 3; {var loc2 = 'b'; return getfunctionargs(); }} "
         "f(1,2,3,4,5,6,7,8,9,10);",
         "{a: 3, b: 2, c: 1, variableargs: [4,5,6,7,8,9,10]}"},
    });
}

// A text that is no plain variable name is an error for getarg, but isvariabledefined just answers
// 0 for it. The rows hold both sides, so a shared name check must not make the second one fail.
TEST(ArgumentFunctions, VariablesByName) {
    // The column is that of the failing call: after "var x = 1; " the name getarg begins at column
    // 12. A function without a return value counts as undefined, and getfunctionargs needs a
    // running call: at root level it is an error, while in a call without parameters it gives an
    // empty structure.
    expectscripts({
        // Only a word names a variable: no blanks, no namespace, no member.
        {"t", "getarg('a b')",
         "<error> t Line 1 Col 1 function getarg requires a variable name as argument"},
        {"t", "var x = 1; getarg('::x')",
         "<error> t Line 1 Col 12 function getarg requires a variable name as argument"},
        {"t", "getarg('')",
         "<error> t Line 1 Col 1 function getarg requires a variable name as "
         "argument"},
        {"t", "var x = 1; isvariabledefined('::x')", "0"},
        {"t", "var s = {a: 1}; isvariabledefined('s.a')", "0"},
        // getarg looks at the root scope only; isvariabledefined searches outward.
        {"t", "function f() { var local = 5; return getarg('local', 'none'); } f()", "none"},
        {"t", "function f() { var local = 5; return isvariabledefined('local'); } f()", "1"},
        {"t", "var v = [1,'a']; getarg('v')", "[1,'a']"},
        {"t", "getarg('notdef', [1,2])", "[1,2]"},
        // The result is a text: a number text still reads as a number.
        {"t", "var n = 41; getarg('n') + 1", "42"},
        // A literal's text is taken as a name; a vector or structure is defined in itself.
        {"t", "isdefined('')", "0"},
        {"t", "var a = 'x'; var x; isdefined(a)", "1"},
        {"t", "isdefined([])", "1"},
        {"t", "isdefined({})", "1"},
        {"t", "isdefined(0)", "0"},
        {"t", "function f() { } isdefined(f())", "0"},
        {"t", "getfunctionargs()", "<error> t Line 1 Col 1 no function call found"},
        {"t", "function f() { return getfunctionargs(); } f()", "{}"},
    });
}

TEST(ArgumentFunctions, ArgumentsOfARun) {
    OstrelContextBase context;
    std::string error;
    // The first entry becomes scriptfilename and the following ones param1 and param2. ASSERT_TRUE
    // ends the test here on failure, because the expected structures below depend on these
    // parameters.
    ASSERT_TRUE(context.setscriptparameters({"p.ostrel", "5", "six"}, error)) << error;
    // The options are assigned after the parameters and still lose the clash over param1: the
    // result holds 5, not 'option'. Precedence therefore does not come from the order of these two
    // statements.
    context.options = {{"maxloopcount", "50"}, {"param1", "option"}};
    // Parameters replace options of the same name.
    EXPECT_EQ(callin(context, "getargs"),
              "{maxloopcount: 50, param1: 5, param2: 'six', scriptfilename: 'p.ostrel'}");
    // No script has declared param2 here, so getarg must also find the arguments of the run. The
    // text comes back bare, without the quotes it has inside the structure printed by getargs.
    EXPECT_EQ(callin(context, "getarg", {makestringobject("param2", typetagnone)}), "six");

    // A second context that never gets script parameters shows that options alone are enough, and
    // that no scriptfilename entry appears then.
    OstrelContextBase optionsonly;
    optionsonly.options = {{"lang", "de"}};
    EXPECT_EQ(callin(optionsonly, "getargs"), "{lang: 'de'}");
}

// The requirement is compared as a number with the running version 1.5: an equal one passes, and
// '15e-1' passes because it reads as 1.5. Blanks around the number are ignored, but other text
// after it is not.
TEST(ArgumentFunctions, Version) {
    // Two failures are kept apart. A readable number above 1.5, such as 1.6, reports a version
    // that is too old; an empty text, 'x2', a negative number, '1.0 beta' and null report a bad
    // argument. The last row pins the type: __VERSION__() gives a double, not a text.
    expectscripts({
        {"t", "__USEVERSION__('1.0')", "1"},
        {"t", "__USEVERSION__('1.5')", "1"},
        {"t", "__USEVERSION__('  1.5  ')", "1"},
        {"t", "__USEVERSION__(1)", "1"},
        {"t", "__USEVERSION__('15e-1')", "1"},
        {"t", "__USEVERSION__('1.6')",
         "<error> t Line 1 Col 1 ostrel version is older than required version: 1.5"},
        {"t", "__USEVERSION__('')",
         "<error> t Line 1 Col 1 function __USEVERSION__ requires a version number argument "
         "(e.g. 1.0)"},
        {"t", "__USEVERSION__('x2')",
         "<error> t Line 1 Col 1 function __USEVERSION__ requires a version number argument "
         "(e.g. 1.0)"},
        {"t", "__USEVERSION__('-1')",
         "<error> t Line 1 Col 1 function __USEVERSION__ requires a version number argument "
         "(e.g. 1.0)"},
        {"t", "__USEVERSION__('1.0 beta')",
         "<error> t Line 1 Col 1 function __USEVERSION__ requires a version number argument "
         "(e.g. 1.0)"},
        {"t", "__USEVERSION__(null)",
         "<error> t Line 1 Col 1 function __USEVERSION__ requires a version number argument "
         "(e.g. 1.0)"},
        {"t", "var v = __VERSION__(); v.gettype()", "double"},
    });
}

// Marks every phrase with its context word, so that a test sees which word was used.
class MarkingTranslator : public vivuzaderez::VyPhraseTranslator {
public:
    std::string translate(const std::string& text, const std::string& context) const override {
        // The context word goes in brackets before the phrase, so "hello" without a context
        // becomes "[]hello" and a lost or swapped context shows up in the result.
        return "[" + context + "]" + text;
    }
};

TEST(ArgumentFunctions, Translate) {
    // This runs before the marking translator is installed and expects the phrase back unchanged,
    // without its context word.
    expectscripts({{"t", "translate('invalid syntax:', 'scriptscanner')", "invalid syntax:"}});
    MarkingTranslator translator;
    // The current translator is a global pointer. It is kept here so that it can be put back,
    // because the marking translator is a local object that ends with this test.
    vivuzaderez::VyPhraseTranslator* const previous = vivuzaderez::currenttranslator;
    vivuzaderez::currenttranslator = &translator;
    // A missing context and a null context both reach the translator as an empty text, and a null
    // phrase does too: translate(null, null) gives just "[]".
    expectscripts({
        {"t", "translate('invalid syntax:', 'scriptscanner')", "[scriptscanner]invalid syntax:"},
        {"t", "translate('hello')", "[]hello"},
        {"t", "translate(null, null)", "[]"},
    });
    // Without this step the global would go on pointing at a destroyed object, and the next
    // translation in the process would use it.
    vivuzaderez::currenttranslator = previous;
}

}  // namespace
}  // namespace ostrel
