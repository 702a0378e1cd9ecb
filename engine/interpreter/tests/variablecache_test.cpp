// The variable lookup cache of variable references: every script must give the same result and
// output with the cache as without it, on hand-picked edge cases (recursion, later shadowing,
// undef, "::" names, live variables, script text run in the middle of a function, one tree in
// two contexts) and on randomly generated scripts of nested blocks, loops and recursive
// functions that declare, shadow, change and remove variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/interpreter/callresolution.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/syntax/scriptparser.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

using testing::CapturingContext;
using testing::runtestscript;
using testing::SampleExtension;
using testing::ScriptRunOptions;

// The extension's cube(code) runs the code in the calling context, as script text run by the
// script itself would.
void addevaluatingextension(OstrelContextBase& context) {
    auto extension = std::make_unique<SampleExtension>("sample");
    extension->oncall = [&context](const std::string&, const OstrelObjectList& arguments,
                                   OstrelObjectPtr& result, std::string& error) {
        return context.evaluatedebuggerexpression(result, arguments.at(0)->tostring(), &context,
                                                  error);
    };
    context.registerextension(std::move(extension));
}

// Result and output of a run, with or without the cache.
std::string runwith(const std::string& script, bool cached) {
    CapturingContext context;
    context.cachevariablelookups = cached;
    addevaluatingextension(context);
    const testing::ScriptRun run = runtestscript(context, script);
    return run.text() + " | " + run.output;
}

TEST(VariableCache, EdgeCasesGiveTheSameResultWithAndWithoutTheCache) {
    struct Case {
        const char* script;
        const char* result;
    };
    for (const Case& testcase : std::initializer_list<Case>{
             // Each frame of a recursion reads its own variable, before and after the inner
             // calls.
             {"function f(n) { var a = n; if (n > 0) f(n - 1); return a; } f(4);", "4"},
             {"function f(n) { if (n == 0) return 0; var r = f(n - 1); return n + r; } f(10);",
              "55"},
             {"var s = ''; function f(n) { s += 'n' + n; if (n > 0) { f(n - 1); s += 'n' + n; } }"
              " f(3); s;",
              "n3n2n1n0n1n2n3"},
             // A variable defined in a scope between the reader and the one it read before.
             {"var x = 'g'; var s = ''; function f() { var n = 0; again: s += x; n++;"
              " if (n == 2) goto done; var x = 'l'; goto again; done: return s; } f();",
              "gl"},
             // auto var gives the variable found outward a new value, read through the cache.
             {"var x = 'g'; var s = ''; for (var i = 0; i < 3; i++) { s += x;"
              " if (i == 1) auto var x = 'loop'; } s;",
              "ggloop"},
             // undef of a shadowing local, of a global, and a read after the last one is gone.
             {"var x = 'g'; function f() { var x = 'l'; var s = x; undef x; return s + x; } f();",
              "lg"},
             {"var x = 'a'; function f() { return x; } var r = f(); undef x; var x = 'b'; r + f();",
              "ab"},
             {"var x = 1; var s = 0; for (var i = 0; i < 3; i++) { s += x; if (i == 1) undef x; }",
              "t Line 1 Col 58 variable not defined: x"},
             // Qualified names reach the root past a local of the same name.
             {"var x = 'g'; function f() { var x = 'l'; return x + ::x; } f() + f();", "lglg"},
             {"function f() { var x = 'l'; var ::x = 'g'; return x + ::x; } f();", "lg"},
             // A live variable makes a new object at every read until a variable hides it.
             {"var s = 'n'; for (var i = 0; i < 2; i++) s += livecount; var livecount = 'v';"
              " s + livecount;",
              "n12v"},
             // Script text run in the middle of a loop removes and replaces the global read.
             {"var y = 'g'; function f() { var s = ''; for (var i = 0; i < 2; i++) { s += y;"
              " cube('undef y;'); } return s; } f();",
              "t Line 1 Col 76 variable not defined: y"},
             {"var y = 'g'; var s = ''; for (var i = 0; i < 2; i++) { s += y;"
              " cube('undef ::y; auto var ::w = 0; var ::y = \"e\";'); } s;",
              "ge"},
             // A declaration made in the first frame and skipped in the second, which must not
             // see the first frame's variable.
             {"var v = 'G'; var d = 0; var out = ''; function g() { d += 1; if (d > 1) goto skip;"
              " var v = 'L'; skip: out += v; if (d == 1) g(); } g(); out;",
              "LG"},
             // One function called where the caller's scopes differ, a read whose nearer scope
             // holds a local in one call only, and a read after a block that held one.
             {"function f(p) { return p; } var s = f('a'); for (var i = 0; i < 2; i++)"
              " { var q = 'x'; s += f('b' + i); } s;",
              "ab0b1"},
             {"function g(n) { var s = ''; { if (n == 1) var p = 'in'; s += p; } return s; }"
              " var p = 'g'; g(0) + g(1) + g(0);",
              "ging"},
             {"function h(n) { var r = n; if (n > 0) { var k = 1; r += h(n - 1); } return r; }"
              " h(3) + h(0) + h(2);",
              "9"},
             // Parameters shadow globals of their name in every frame.
             {"var p = 'g'; function f(p, n) { if (n > 0) return p + f(p + n, n - 1) + p;"
              " return p; } f('a', 2) + p;",
              "aa2a21a2ag"},
             // A global of a parameter's name comes and goes while the parameter's function
             // runs; another function reads the global meanwhile.
             {"function r() { return p; } function g() { var ::p = 'G'; return r(); }"
              " function f(p) { return p + g() + p + r(); } var s = f('a'); undef p;"
              " s + f('b') + r();",
              "aGaGbGbGG"},
             // Functions with the same parameter names call each other, swapped.
             {"function g(a, b) { return a + b; } function f(a, b) { return g(b, a) + a +"
              " g(a + 1, b) + b; } f('x', 'y') + f('z', 'w');",
              "yxxx1yywzzz1ww"},
             // A call that fails midway, caught by its caller, which reads on.
             {"function f(a, b) { if (a == 2) return b / 0; return a; } var s = '';"
              " for (var i = 0; i < 4; i++) { try { s += f(i, i); } catch (var e) { s += 'c'; }"
              " s += i; } s;",
              "2c233"},
             // A body that declares a local in some calls only, at two depths.
             {"function f(p, n) { if (n == 1) var q = 'l'; var s = p + q; if (n > 0)"
              " s += f(p + n, n - 1); return s + p; } var q = 'g'; f('a', 2) + f('b', 1);",
              "aga2la21ga21a2ablb1gb1b"},
         }) {
        EXPECT_EQ(runwith(testcase.script, true), runwith(testcase.script, false))
            << testcase.script;
        EXPECT_EQ(runwith(testcase.script, true), std::string(testcase.result) + " | ")
            << testcase.script;
    }
}

// A body that reads its parameter through one kept lookup, in calls at two depths and again
// after its inner call: every read after the first finds the variable without a search, and so
// does the caller's kept read of its own variable after each call.
TEST(VariableCache, CallsLaidOutAlikeKeepTheirLookups) {
    OstrelContextBase context;
    VariableLookupCache inbody;
    std::vector<uint64_t> stamps;
    std::string seen;
    auto readparameter = [&](OstrelContextBase& inner) {
        const OstrelObjectPtr* slot = inner.findvariableslot("p", inbody);
        seen += slot != nullptr ? (*slot)->tostring() : "?";
        stamps.push_back(inbody.generation);
        return slot != nullptr ? std::stoll((*slot)->tostring()) : 0;
    };
    registerfunction(
        context, "f", {"p"}, {false}, false,
        testing::codenode([&](OstrelObjectPtr&, OstrelContextBase& inner) {
            const int64_t p = readparameter(inner);
            if (p > 0) {
                OstrelObjectList arguments{makelongobject(p - 1)};
                OstrelObjectPtr result;
                std::string error;
                ASSERT_TRUE(evaluatefunctioncall("f", arguments, result, error, inner, nullptr));
            }
            readparameter(inner);
        }));
    std::string error;
    ASSERT_TRUE(context.definevariable("x", makelongobject(7), error, false));
    VariableLookupCache incaller;
    ASSERT_NE(context.findvariableslot("x", incaller), nullptr);
    const uint64_t callerstamp = incaller.generation;
    for (int64_t argument : {1, 2}) {
        OstrelObjectList arguments{makelongobject(argument)};
        OstrelObjectPtr result;
        ASSERT_TRUE(evaluatefunctioncall("f", arguments, result, error, context, nullptr));
        const OstrelObjectPtr* slot = context.findvariableslot("x", incaller);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ((*slot)->tostring(), "7");
        EXPECT_EQ(incaller.generation, callerstamp);
    }
    EXPECT_EQ(seen,
              "1001"
              "210012");
    ASSERT_EQ(stamps.size(), 10u);
    EXPECT_EQ(std::count(stamps.begin(), stamps.end(), stamps[0]), 10) << "stamps differ";
}

// One tree run in a context and then in another (the second made where the first was): each
// finds its own variable.
TEST(VariableCache, OneTreeInTwoContexts) {
    ScriptSource source;
    source.settext("var s = ''; for (var i = 0; i < 3; i++) s += x; s;");
    ScriptParser parser(source);
    const ExpressionPtr tree = parser.parsescript();
    ASSERT_TRUE(tree);
    for (const char* value : {"a", "b"}) {
        auto context = std::make_unique<OstrelContextBase>();
        std::string error;
        ASSERT_TRUE(
            context->definevariable("x", makestringobject(value, typetagnone), error, false));
        OstrelObjectPtr result;
        runscript(tree, result, context.get());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->tostring(), std::string(3, value[0]));
    }
}

// Writes random scripts: global variables of a few names, functions that take such a name as
// parameter (or none) and call themselves and earlier functions, nested blocks, loops and
// statement lists run twice by goto that declare (in some frames or passes only, too), read,
// change and remove those names. Every read appends to the global `out`.
class ScriptGenerator {
public:
    explicit ScriptGenerator(uint32_t seed) : random(seed) {}

    std::string script() {
        text.clear();
        for (const char* name : names) text += "var " + std::string(name) + " = 'g" + name + "';";
        text += "var out = ''; var calls = 0;";
        const int32_t functions = pick(4);
        for (int32_t f = 0; f < functions; ++f) function(f);
        List top{0, functions, "calls % 2 == 1", false, {std::begin(names), std::end(names)}};
        statements(top, pick(6) + 2);
        return text + " out;";
    }

private:
    // Where statements are written: how deep, which functions they may call, the condition
    // under which a declaration is skipped, whether the list runs twice (then each of its own
    // declarations is skipped in one pass) and the names it has declared.
    struct List {
        int32_t depth;
        int32_t callable;
        std::string skipwhen;
        bool repeated;
        std::vector<std::string> declared;
    };

    int32_t pick(int32_t below) { return static_cast<int32_t>(random() % below); }
    std::string name() { return names[pick(std::size(names))]; }
    std::string value() { return "'v" + std::to_string(counter++) + "'"; }
    std::string label() { return "l" + std::to_string(counter++); }

    // Recursion stops when the script has made 12 recursive calls in all. A body often starts
    // with a declaration that only some frames make, and a read of it.
    void function(int32_t index) {
        const std::string self = "f" + std::to_string(index);
        const std::string parameter = pick(3) == 0 ? std::string() : name();
        const std::string argument = parameter.empty() ? "" : value();
        takesargument.push_back(!parameter.empty());
        text += "function " + self + "(" + parameter + ") {";
        List body{1, index, "calls % 2 == 1", false, {}};
        if (pick(2) == 0) {
            const std::string variable = name();
            skippeddeclaration(body, variable);
            text += "out += " + variable + ";";
        }
        statements(body, pick(4) + 1);
        text += "if (calls < 12) { calls += 1; " + self + "(" + argument + "); }";
        block(body);
        text += "return " + (parameter.empty() ? name() : parameter) + ";}";
    }

    void statements(List& list, int32_t count) {
        for (int32_t i = 0; i < count; ++i) statement(list);
    }

    // A block: a list in a scope of its own.
    void block(const List& outer) {
        List inner{outer.depth + 1, outer.callable, outer.skipwhen, false, {}};
        text += "{";
        statements(inner, pick(4) + 1);
        text += "}";
    }

    // A list that jumps back to its start once: the second pass reads again what the first
    // read, after declarations the first pass skipped.
    void twice(const List& outer) {
        const std::string pass = "p" + std::to_string(counter);
        const std::string start = label();
        List inner{outer.depth + 1, outer.callable, pass + " == 1", true, {}};
        text += "{var " + pass + " = 0; " + start + ": " + pass + " += 1;";
        statements(inner, pick(5) + 2);
        text += "if (" + pass + " < 2) goto " + start + ";}";
    }

    void skippeddeclaration(List& list, const std::string& variable) {
        const std::string skip = label();
        text += "if (" + list.skipwhen + ") goto " + skip + "; var " + variable + " = " + value() +
                "; " + skip + ":";
        list.declared.push_back(variable);
    }

    void statement(List& list) {
        const std::string variable = name();
        const auto found = std::find(list.declared.begin(), list.declared.end(), variable);
        const bool isdeclared = found != list.declared.end();
        switch (pick(list.depth < 3 ? 13 : 8)) {
        case 0:
        case 1:
            if (isdeclared) {
                text += variable + " = " + value() + ";";
            } else if (list.repeated) {
                skippeddeclaration(list, variable);
            } else {
                text += "var " + variable + " = " + value() + ";";
                list.declared.push_back(variable);
            }
            return;
        case 2:
        case 3: text += "out += " + variable + ";"; return;
        case 4: text += "out += ::" + variable + ";"; return;
        case 5: text += variable + " += 'x';"; return;
        case 6:
            if (isdeclared) {
                text += "undef " + variable + ";";
                list.declared.erase(found);
            } else {
                text += "out += " + variable + ";";
            }
            return;
        case 7:
            if (!isdeclared) skippeddeclaration(list, variable);
            return;
        case 8: block(list); return;
        case 9: twice(list); return;
        case 10: {
            const std::string loopvariable = "i" + std::to_string(list.depth);
            text += "for (var " + loopvariable + " = 0; " + loopvariable + " < " +
                    std::to_string(pick(3) + 1) + "; " + loopvariable + "++)";
            block(list);
            return;
        }
        default: {
            if (list.callable == 0) return;
            const int32_t called = pick(list.callable);
            text += "out += f" + std::to_string(called) + "(" +
                    (takesargument[called] ? value() : std::string()) + ");";
            return;
        }
        }
    }

    static constexpr const char* names[] = {"a", "b", "c"};
    std::mt19937 random;
    std::string text;
    int32_t counter = 0;
    std::vector<bool> takesargument;
};

TEST(VariableCache, RandomScriptsGiveTheSameResultWithAndWithoutTheCache) {
    int32_t completed = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const std::string script = ScriptGenerator(seed).script();
        const std::string cached = runwith(script, true);
        ASSERT_EQ(cached, runwith(script, false)) << "seed " << seed << ": " << script;
        if (cached.find("Line") == std::string::npos) ++completed;
    }
    // Most scripts run to their end, so the comparison covers whole runs.
    EXPECT_GT(completed, 200);
}

}  // namespace
}  // namespace ostrel
