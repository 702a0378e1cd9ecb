// Whole scripts run in a prepared context: options and limits as a script sees them, include
// files found along the include path, and scripts read from scrambled files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/scriptfile.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/testsupport/scriptrun.h"
#include "utility/paths.h"

namespace ostrel {
namespace {

using testing::scramble;
using testing::ScratchFolder;

// The outcome in the form of the script tables: the result, or "<error> " with the full text
// and "(fatal)" for a fatal one.
std::string outcometext(const testing::ScriptRun& run) {
    if (!run.failed) return run.text();
    return run.result + (run.fatal ? " (fatal)" : "");
}

TEST(ContextRuns, OptionsAndParametersAsTheScriptSeesThem) {
    struct Case {
        std::map<std::string, std::string> options;
        std::vector<std::string> parameters;
        const char* script;
        const char* expected;  // "[the failure of preparing the context] " and the outcome
    };
    const Case cases[] = {
        // The body may run one pass more than the limit.
        {{{"maxloopcount", "3"}}, {}, "var i = 0; while (i < 4) i++; i;", "4"},
        {{{"maxloopcount", " 3 "}},
         {},
         "var i = 0; while (i < 5) i++; i;",
         "<error> t Line 1 Col 19 loop never ending"},
        {{{"maxrecursions", "1e1"}},
         {},
         "function f(n) { return n == 0 ? 0 : 1 + f(n - 1); } f(4);",
         "4"},
        {{{"maxrecursions", "1e1"}},
         {},
         "function f(n) { return n == 0 ? 0 : 1 + f(n - 1); } f(5);",
         "<error> t Line 1 Col 41 too many recursive calls: f"},
        // Other options are variables whose type comes from their text.
        {{{"count", "41"}, {"name", "x y"}}, {}, "count + 1 + name;", "42x y"},
        // Names are visited in byte order: "Zeta" before "maxloopcount", "zeta" after it.
        {{{"Zeta", "1"}, {"maxloopcount", "0"}, {"zeta", "2"}},
         {},
         "Zeta + zeta;",
         "[invalid number for option -maxloopcount] <error> t Line 1 Col 8 variable not defined: "
         "zeta (fatal)"},
        // The refused limit stays at its default.
        {{{"maxloopcount", "many"}},
         {},
         "var i = 0; while (i < 10001) i++; i;",
         "[invalid number for option -maxloopcount] 10001"},
        {{{"maxrecursions", "65535"}},
         {},
         "function f(n) { return n == 0 ? 0 : 1 + f(n - 1); } f(49);",
         "[invalid number for option -maxrecursioncount] 49"},
        {{},
         {"main.ostrel", "7", "x"},
         "scriptfilename + ':' + (param1 + 1) + param2;",
         "main.ostrel:8x"},
        {{{"param1", "p"}},
         {"main.ostrel", "7"},
         "scriptfilename + param1;",
         "[variable is defined multiple: param1] main.ostrelp"},
        {{{"scriptfilename", "o"}},
         {"main.ostrel", "7"},
         "scriptfilename;",
         "[variable is defined multiple: scriptfilename] o"},
    };
    for (const Case& testcase : cases) {
        OstrelContextBase context;
        std::string failures;
        std::string error;
        if (!context.applyoptions(testcase.options, error)) failures += "[" + error + "] ";
        if (!context.setscriptparameters(testcase.parameters, error))
            failures += "[" + error + "] ";
        EXPECT_EQ(failures + outcometext(testing::runtestscript(context, testcase.script)),
                  testcase.expected)
            << testcase.script;
    }
}

// A context whose script calls include(name) through a small extension: the call finds the
// file from the folder of the calling script, caches it and runs it in this context, as the
// include function does. Includes that are refused by name are not allowed.
class IncludeContext : public OstrelContextBase {
public:
    IncludeContext() {
        auto extension = std::make_unique<IncludeExtension>();
        extension->context = this;
        registerextension(std::move(extension));
    }
    bool checkfileaccess(const std::string& path, char mode) override {
        return refused.count(path) == 0 && OstrelContextBase::checkfileaccess(path, mode);
    }
    std::set<std::string> refused;

private:
    class IncludeExtension : public OstrelUserExtension {
    public:
        const UserFunction* finduserfunction(const std::string& functionname,
                                             int32_t argumentcount) override {
            return findextensionfunction(table, cache, functionname, argumentcount);
        }
        bool calluserfunction(const std::string&, const OstrelObjectList& arguments,
                              OstrelObjectPtr& result, std::string& error,
                              const ScriptPosition* position) override {
            const std::string folder =
                position != nullptr ? vivuzaderez::extractfolder(position->filename) : "";
            ScriptSource source;
            if (!context->loadincludesource(arguments[0]->tostring(), folder, source, error)) {
                return false;
            }
            context->addsourcetocache(source);
            if (!runincludedtext(*context, source, error, position)) return false;
            result = makestringobject(source.name, typetagnone);
            return true;
        }
        static constexpr const char* table[] = {"include(filename)", ""};
        ExtensionFunctionCache cache;
        OstrelContextBase* context = nullptr;
    };
};

TEST(ContextRuns, IncludeFilesAlongTheIncludePath) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.folder.empty());
    const std::string main = scratch.path("main/main.ostrel");
    scratch.write("main/lib.ostrel", "function where() { return 'beside the script'; }");
    scratch.write("inc/lib.ostrel", "function where() { return 'include folder'; }");
    scratch.write("inc/other.ostrel", "function other() { return 'other'; }");
    scratch.write("main/refused.ostrel", "function refused() { return 'refused'; }");
    scratch.write("inc/refused.ostrel", "function refused() { return 'include folder'; }");
    scratch.write("inc/folder.ostrel/x", "");
    scratch.write("main/case.ostrel", "function lower() { return 'lower'; }");
    scratch.write("main/Case.ostrel", "function upper() { return 'upper'; }");
    scratch.write("main/fatal.ostrel", "goto nowhere;");
    scratch.write("main/failing.ostrel", "var x = 1 / 0;");
    scratch.write("main/unknown.ostrel", "nothere();");
    scratch.write("main/hidden.ostrel", scramble("function hidden() { return 'unscrambled'; }"));
    scratch.write("main/nested.ostrel", "include('../inc/other.ostrel');");
    // A name relative to the current folder is the last place looked at.
    scratch.write("elsewhere/relative.ostrel", "function relative() { return 'relative'; }");
    const std::string relative =
        std::filesystem::relative(scratch.path("elsewhere/relative.ostrel")).string();

    struct Case {
        std::string script;
        std::string expected;  // "MAIN" stands for the path of the main script
    };
    const Case cases[] = {
        {"include('lib.ostrel'); where();", "beside the script"},
        {"include('other.ostrel'); other();", "other"},
        {"include('lib.ostrel');", scratch.path("main/lib.ostrel")},
        // Refused beside the script: the include folders are not searched.
        {"include('refused.ostrel');",
         "<error> MAIN Line 1 Col 1 include file not found in include path: refused.ostrel"},
        {"include('folder.ostrel');",
         "<error> MAIN Line 1 Col 1 include file not found in include path: folder.ostrel"},
        {"include('');", "<error> MAIN Line 1 Col 1 cannot include file with empty name"},
        {"include('" + relative + "'); relative();", "relative"},
        // Two names that differ in case are two files, and two cached sources.
        {"include('case.ostrel'); include('Case.ostrel'); lower() + upper();", "lowerupper"},
        {"include('hidden.ostrel'); hidden();", "unscrambled"},
        {"include('nested.ostrel'); other();", "other"},
        // An error inside the include file is raised at the include call with its message;
        // a try catches it unless it is fatal.
        {"try { include('failing.ostrel'); } catch (var e) { e.what; }", "division by 0"},
        {"include('unknown.ostrel');", "<error> MAIN Line 1 Col 1 function nothere() not existing"},
        {"try { include('fatal.ostrel'); } catch (var e) { 'caught'; }",
         "<error> MAIN Line 1 Col 7 goto label not found: nowhere (fatal)"},
    };
    for (const Case& testcase : cases) {
        IncludeContext context;
        context.refused.insert(scratch.path("main/refused.ostrel"));
        std::string error;
        context.addincludefolder(scratch.path("inc/"), error);
        std::string expected = testcase.expected;
        if (expected.find("MAIN") != std::string::npos)
            expected.replace(expected.find("MAIN"), 4, main);
        EXPECT_EQ(outcometext(testing::runtestscript(context, testcase.script, {.name = main})),
                  expected)
            << testcase.script;
    }
}

TEST(ContextRuns, ScrambledScriptFilesRunAsTheirPlainText) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.folder.empty());
    const std::string plain = "var s = 'a\\tb'; s + ' ' + strlen(s);";
    for (const std::string& content : {plain, scramble(plain)}) {
        const std::string path = scratch.write("script.ostrel", content);
        std::string text;
        ASSERT_TRUE(readscriptfile(path, text));
        OstrelContextBase context;
        EXPECT_EQ(outcometext(testing::runtestscript(context, text, {.name = path})), "a\tb 3");
    }
    // A scrambled script with an error reports the positions of its plain text.
    const std::string path = scratch.write("broken.ostrel", scramble("var a = 1;\n  b;"));
    std::string text;
    ASSERT_TRUE(readscriptfile(path, text));
    OstrelContextBase context;
    EXPECT_EQ(outcometext(testing::runtestscript(context, text, {.name = path})),
              "<error> " + path + " Line 2 Col 3 variable not defined: b (fatal)");
}

}  // namespace
}  // namespace ostrel
