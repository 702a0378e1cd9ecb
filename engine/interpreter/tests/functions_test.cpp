// User functions: prototype texts, registration and lookup by name and argument count, the
// arity listing, and the context's role as the extension that asks its extensions in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/extensions/userextension.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/functionprototype.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/values/scripterror.h"

namespace ostrel {
namespace {

using testing::SampleExtension;

// Checks that function prototypes parse into records and print back, and that lookups by name and
// argument count pick the right record. Script functions go through addfunction into a context's
// scopes and come back through found, which runs the stored body to reveal which registration was
// chosen. The random test compares the context's answers with the walk functions, a slow model
// that reads the scope records directly. The later tests look up prototypes in extension tables
// through a cache, then use the context itself as an extension that passes questions on to the
// ones registered with it.
std::string describe(const UserFunction& function) {
    std::string text = function.name + ":";
    for (size_t i = 0; i < function.parameters.size(); ++i) {
        text += (function.byreference[i] ? " &" : " ") + function.parameters[i];
    }
    if (function.variadic) text += " ...";
    return text;
}

TEST(FunctionPrototype, ParsesNamesParametersReferencesAndTheVariadicMark) {
    struct Case {
        const char* text;
        const char* parsed;  // describe() of the record, or the error
    };
    // Spaces around names and commas are dropped, but a space between & and its name is an error.
    // A qualifier such as win32:: stays part of the name. Error texts quote the whole prototype as
    // it was given.
    const Case cases[] = {
        {"sum(a,...)", "sum: a ..."},
        {"newuser()", "newuser:"},
        {" f( x , &y ) ", "f: x &y"},
        {"g(...)", "g: ..."},
        {"win32::MessageBox(options)", "win32::MessageBox: options"},
        {"f(a,...,b)", "... in user function definition is only allowed at end: f(a,...,b)"},
        {"f(a,,b)", "invalid user function definition: f(a,,b)"},
        {"f(1a)", "invalid user function definition: f(1a)"},
        {"f", "invalid user function definition: f"},
        {"f(a", "invalid user function definition: f(a"},
        {"f(& x)", "invalid user function definition: f(& x)"},
        {"f(a) x", "invalid user function definition: f(a) x"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.text);
        // The old text shows that a successful parse clears the error, which the check on a
        // non-null result relies on.
        std::string error = "stale";
        const std::unique_ptr<UserFunction> function = parsefunctionprototype(testcase.text, error);
        EXPECT_EQ(function ? describe(*function) : error, testcase.parsed) << testcase.text;
        if (function) {
            EXPECT_EQ(error, "");
        }
    }
}

TEST(FunctionPrototype, WritesRecordsWithoutReferenceMarks) {
    std::string error;
    // The parse result is dereferenced without a check, so each text here must be a valid
    // prototype.
    EXPECT_EQ(userfunctionprototype(*parsefunctionprototype("f(&x, y, ...)", error)), "f(x,y,...)");
    EXPECT_EQ(userfunctionprototype(*parsefunctionprototype("g(...)", error)), "g(...)");
    EXPECT_EQ(userfunctionprototype(*parsefunctionprototype("h()", error)), "h()");
}

// Registers a function whose parameters are all by value and whose body returns the marker. The
// body captures the marker by copy because it runs later, from found, when the caller's string may
// be gone.
void addfunction(OstrelContextBase& context, const std::string& name,
                 std::vector<std::string> parameters, bool variadic, const std::string& marker) {
    const std::vector<bool> byreference(parameters.size(), false);
    // The body tells registrations apart.
    registerfunction(context, name, parameters, byreference, variadic,
                     testing::codenode([marker](OstrelObjectPtr& result, OstrelContextBase&) {
                         result = makestringobject(marker, typetagnone);
                     }));
}

// Runs the record's body to get its marker back. The record must have a body, so the ones the
// random test registers with a null body cannot be passed here.
std::string found(const UserFunction* function) {
    if (function == nullptr) return "<none>";
    OstrelObjectPtr result;
    function->body->evaluate(result, globalconstcontext);
    return result->tostring();
}

// Among fixed functions of equal count the first registered wins, among variadic ones the last.
// Thus f with 2 arguments gives "f2" and not "f2 again", while v with 0 arguments gives "v last"
// although that one names two parameters. A leading :: leads to the same root records as the plain
// name here.
TEST(ScriptFunctions, AFixedCountWinsAtOnceAndTheLastVariadicOtherwise) {
    OstrelContextBase context;
    addfunction(context, "f", {"a"}, false, "f1");
    addfunction(context, "f", {"a", "b"}, false, "f2");
    addfunction(context, "f", {"a", "b"}, false, "f2 again");
    addfunction(context, "v", {"a"}, true, "v first");
    addfunction(context, "v", {"a", "b"}, true, "v last");
    addfunction(context, "::g", {}, false, "g");
    struct Case {
        const char* name;
        int32_t count;
        const char* found;
    };
    for (const Case testcase :
         {Case{"f", 2, "f2"}, Case{"f", 1, "f1"}, Case{"f", 3, "<none>"}, Case{"F", 1, "<none>"},
          Case{"v", 0, "v last"}, Case{"v", 5, "v last"}, Case{"g", 0, "g"}, Case{"::g", 0, "g"},
          Case{"::f", 1, "f1"}, Case{"", 0, "<none>"}}) {
        EXPECT_EQ(found(context.findscriptfunction(testcase.name, testcase.count)), testcase.found)
            << testcase.name << " " << testcase.count;
    }
    // A record keeps its place while more functions are registered.
    const UserFunction* first = context.findscriptfunction("f", 1);
    for (int32_t i = 0; i < 200; ++i) addfunction(context, "h" + std::to_string(i), {}, false, "");
    // Compares addresses, not contents: a caller may keep the pointer while the scope's list
    // grows.
    EXPECT_EQ(context.findscriptfunction("f", 1), first);
    // Six functions from above plus 200 here. The second two-parameter f is counted too: it is
    // kept although the lookup passes over it.
    EXPECT_EQ(context.globalscope().functions.size(), 206u);
}

TEST(ScriptFunctions, TheDefinitionTestIsStricterForVariadicFunctions) {
    OstrelContextBase context;
    EXPECT_FALSE(context.isscriptfunctiondefined("mymax", 2));
    addfunction(context, "mymax", {"a", "b"}, true, "");
    // With two named parameters, one argument is too few for the definition test, yet
    // findscriptfunction still returns the function for it at the end of this test.
    EXPECT_FALSE(context.isscriptfunctiondefined("mymax", 1));
    EXPECT_TRUE(context.isscriptfunctiondefined("mymax", 2));
    EXPECT_TRUE(context.isscriptfunctiondefined("mymax", 3));
    EXPECT_FALSE(context.isscriptfunctiondefined("mymax", -1));
    EXPECT_NE(context.findscriptfunction("mymax", 1), nullptr);
}

TEST(ScriptFunctions, AritiesJoinScriptAndBuiltInCounts) {
    OstrelContextBase context;
    std::vector<int32_t> counts;
    addfunction(context, "round", {"a"}, false, "");
    ASSERT_TRUE(context.getfunctionarities("round", 0, 10, counts));
    // One 1 comes from the script's round(a); the other 1 and the 2 are the built-in counts.
    // Duplicates are kept and the list is ascending.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 1, 2}));
    addfunction(context, "mine", {"a", "b", "c"}, false, "");
    addfunction(context, "mine", {"a", "b", "c", "d"}, true, "");
    ASSERT_TRUE(context.getfunctionarities("mine", 4, 10, counts));
    // The range 4 to 10 leaves out the three-parameter version. The variadic one is listed by its
    // named parameters, 4, and the counts left from round are gone.
    EXPECT_EQ(counts, (std::vector<int32_t>{4}));
    EXPECT_FALSE(context.getfunctionarities("mine", 0, 2, counts));
    EXPECT_TRUE(counts.empty());
    EXPECT_FALSE(context.getfunctionarities("", 0, 10, counts));
    EXPECT_FALSE(context.getfunctionarities("nowhere", 0, 10, counts));
}

// The lookup rules spelled out as a walk over the records themselves: every scope from the
// innermost outward, each scope's records in registration order; a non-variadic match ends the
// walk, a variadic one found further out replaces a nearer one. The table must agree with it.
const UserFunction* walkscope(const OstrelScope& scope, std::string_view name, int32_t count) {
    const UserFunction* variadic = nullptr;
    for (const auto& function : scope.functions) {
        if (function->name != name) continue;
        if (function->variadic) {
            // Overwriting without returning makes the last variadic record win and lets a later
            // fixed match still end the walk. A negative count can therefore only find a variadic
            // function.
            variadic = function.get();
        } else if (count >= 0 && function->parameters.size() == static_cast<size_t>(count)) {
            return function.get();
        }
    }
    return variadic;
}

// The depth comes from the caller's own model, since asking the context for it would change an
// empty stack.
const UserFunction* walkscopes(OstrelContextBase& context, int32_t depth, std::string_view name,
                               int32_t count) {
    if (depth == 0) return nullptr;
    // This test must precede the one for an empty name: "::" asks the root scope for a record with
    // an empty name, while "" finds nothing even if such a record exists. Only one prefix is
    // removed, so "::::f" looks for "::f".
    if (name.starts_with("::")) return walkscope(context.scopeat(0), name.substr(2), count);
    if (name.empty()) return nullptr;
    const UserFunction* variadic = nullptr;
    for (int32_t i = depth - 1; i >= 0; --i) {
        const UserFunction* function = walkscope(context.scopeat(i), name, count);
        if (function == nullptr) continue;
        if (!function->variadic) return function;
        // The walk goes on after a variadic match. With f(a,...) in the inner scope and f(a) in
        // the root, one argument gives the root's f(a); were the root's also variadic, it would
        // still replace the inner one.
        variadic = function;
    }
    return variadic;
}

// Takes no minimum because the test asks from -1, which excludes nothing. The name is compared as
// written, without treating a leading :: specially, and built-in counts are not added, so the
// names asked must not be built-in functions.
std::vector<int32_t> walkarities(OstrelContextBase& context, int32_t depth, const std::string& name,
                                 int32_t maximum) {
    std::vector<int32_t> counts;
    if (name.empty()) return counts;
    for (int32_t i = depth - 1; i >= 0; --i) {
        for (const auto& function : context.scopeat(i).functions) {
            const auto parametercount = static_cast<int32_t>(function->parameters.size());
            if (function->name == name && parametercount <= maximum) {
                counts.push_back(parametercount);
            }
        }
    }
    // The walk collects counts scope by scope, while getfunctionarities returns them in ascending
    // order.
    std::sort(counts.begin(), counts.end());
    return counts;
}

// Random runs of definitions, scope pushes and pops (down to an empty stack, which drops every
// definition) with every lookup checked against the walk after each step.
TEST(ScriptFunctions, TheTableAgreesWithTheScopeWalk) {
    // The repeated "f" makes clashes on one name more likely; "" and "::" cover the empty name
    // with and without the root prefix.
    const std::vector<std::string> definednames = {"f", "f", "g", "::f", "::h", "", "::"};
    const std::vector<std::string> askednames = {"f",   "g", "h", "::f", "::g",
                                                 "::h", "F", "",  "::",  "::::f"};
    // The walk ignores scope names, so a scope called "f" or "::" must not affect any lookup.
    const std::vector<std::string> scopenames = {"", "", "f", "::"};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        // The generator's sequence is fixed by the standard, unlike the results of the library's
        // distributions, so a seed gives the same run everywhere.
        const auto pick = [&random](size_t size) { return static_cast<size_t>(random() % size); };
        OstrelContextBase context;
        int32_t depth = 0;  // the model of the stack: scopedepth() would make the root
        std::string steps;
        for (int32_t step = 0; step < 400; ++step) {
            const size_t action = pick(10);
            // Of ten values, 0 to 3 define, 4 to 6 push, 7 and 8 pop once and 9 empties the stack.
            // At a depth of 1 or less, 9 also pops just once.
            if (action < 4) {
                const std::string& name = definednames[pick(definednames.size())];
                const std::vector<std::string> parameters(pick(4), "p");
                const bool variadic = pick(3) == 0;
                // The null body is enough because only record addresses are compared and no
                // function is run.
                registerfunction(context, name, parameters,
                                 std::vector<bool>(parameters.size(), false), variadic, nullptr);
                // Registering on an empty stack creates the root scope; on any other stack the
                // depth stays the same.
                depth = std::max(depth, 1);
                steps += " def " + name + "/" + std::to_string(parameters.size()) +
                         (variadic ? "..." : "");
            } else if (action < 7) {
                context.pushscope(scopenames[pick(scopenames.size())]);
                // A push onto an empty stack gives depth 1, not 2: the pushed scope itself becomes
                // scope 0, the one :: refers to.
                ++depth;
                steps += " push";
            } else if (action < 9 || depth <= 1) {
                context.popscope();
                // The stack may already be empty here, and popping it must then change nothing.
                depth = std::max(depth - 1, 0);
                steps += " pop";
            } else {
                while (depth > 0) {
                    context.popscope();
                    --depth;
                }
                steps += " popall";
            }
            for (const std::string& name : askednames) {
                // Definitions have 0 to 3 parameters, so the counts -1 and 4 can only find
                // variadic functions.
                for (int32_t count = -1; count <= 4; ++count) {
                    ASSERT_EQ(context.findscriptfunction(name, count),
                              walkscopes(context, depth, name, count))
                        << "seed " << seed << " ask " << name << "/" << count << ":" << steps;
                }
                std::vector<int32_t> counts;
                // The result is not needed: a name without matches must leave the list empty,
                // which the comparison checks.
                context.getfunctionarities(name, -1, 3, counts);
                ASSERT_EQ(counts, walkarities(context, depth, name, 3))
                    << "seed " << seed << " arities " << name << ":" << steps;
            }
        }
    }
}

TEST(ExtensionFunctions, TheTableIsFilteredThenMatchedExactlyAndParsedOnce) {
    // The empty string ends the table.
    static constexpr const char* table[] = {"win32::MessageBox(options)", "multiply(a,b,...)",
                                            "broken(1x)", ""};
    ExtensionFunctionCache cache;
    EXPECT_EQ(findextensionfunction(table, cache, "MessageBox", 1), nullptr);
    EXPECT_EQ(findextensionfunction(table, cache, "win32::messagebox", 1), nullptr);
    const UserFunction* box = findextensionfunction(table, cache, "win32::MessageBox", 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(describe(*box), "win32::MessageBox: options");
    EXPECT_EQ(findextensionfunction(table, cache, "win32::MessageBox", 2), nullptr);
    // The entry names two parameters before its "...", so one argument is too few, while 2 and 7
    // both give the same record.
    EXPECT_EQ(findextensionfunction(table, cache, "multiply", 1), nullptr);
    const UserFunction* multiply = findextensionfunction(table, cache, "multiply", 2);
    EXPECT_NE(multiply, nullptr);
    EXPECT_EQ(findextensionfunction(table, cache, "multiply", 7), multiply);
    EXPECT_EQ(cache.records.size(), 2u);
    // The malformed entry did not disturb the lookups of other names; it throws only when its own
    // name is asked for, and the error is not fatal.
    try {
        findextensionfunction(table, cache, "broken", 1);
        ADD_FAILURE();
    } catch (const OstrelErrorException& error) {
        EXPECT_EQ(error.getfulltext(), "invalid user function definition: broken(1x)");
        EXPECT_FALSE(error.fatal);
    }
    static constexpr const char* empty[] = {""};
    // The cache still holds a record for multiply, but a table without entries must not answer
    // from it.
    EXPECT_EQ(findextensionfunction(empty, cache, "multiply", 2), nullptr);
}

// A name no entry mentions is remembered as absent: asked again, and after more names than the
// cache keeps, the answers stay those of the table.
TEST(ExtensionFunctions, AbsentNamesStayAbsentAndListedOnesFound) {
    static constexpr const char* table[] = {"multiply(a,b)", ""};
    ExtensionFunctionCache cache;
    for (int32_t round = 0; round < 2; ++round) {
        // Asks for two names more than the cache keeps. The second round repeats both remembered
        // names and those beyond the limit.
        for (size_t i = 0; i <= ExtensionFunctionCache::unmentionedlimit + 1; ++i) {
            EXPECT_EQ(findextensionfunction(table, cache, "push" + std::to_string(i), 2), nullptr);
        }
    }
    EXPECT_EQ(cache.unmentioned.size(), ExtensionFunctionCache::unmentionedlimit);
    // The name is listed but the count does not fit. This failure must not mark the name as
    // absent, or the next lookup with 2 arguments would find nothing.
    EXPECT_EQ(findextensionfunction(table, cache, "multiply", 1), nullptr);
    const UserFunction* multiply = findextensionfunction(table, cache, "multiply", 2);
    ASSERT_NE(multiply, nullptr);
    EXPECT_EQ(findextensionfunction(table, cache, "multiply", 2), multiply);
    EXPECT_EQ(cache.unmentioned.count("multiply"), 0u);
}

// Overrides only getconstantvalue: existsconstant goes through it.
class ConstantOnly : public OstrelUserExtension {
public:
    bool getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) override {
        // The value is set even for an unknown name, so only the return value tells whether the
        // constant exists.
        value = makelongobject(1);
        return constantname == "ONE";
    }
    const UserFunction* finduserfunction(const std::string&, int32_t) override { return nullptr; }
    bool calluserfunction(const std::string&, const OstrelObjectList&, OstrelObjectPtr&,
                          std::string&, const ScriptPosition*) override {
        return false;
    }
};

TEST(ExtensionInterface, TheBaseBehaviour) {
    ConstantOnly extension;
    EXPECT_TRUE(extension.existsconstant("ONE"));
    EXPECT_FALSE(extension.existsconstant("TWO"));
    EXPECT_TRUE(extension.module_init());
    EXPECT_FALSE(extension.existslivevariable("x"));
    EXPECT_FALSE(extension.livevariable_create("x"));
    // The extension's name follows the space, and here it is empty.
    EXPECT_EQ(extension.getsummary(), "UserExtension \n");
    EXPECT_EQ(SampleExtension("usertest").getsummary(), "UserExtension usertest\n");
    std::string report = "untouched";
    EXPECT_TRUE(extension.unittests(report));
    EXPECT_EQ(report, "untouched");
}

TEST(ContextAsExtension, AsksTheRegisteredExtensionsInOrder) {
    OstrelContextBase context;
    std::string error;
    // Starts with a value to show that a failed call clears the result.
    OstrelObjectPtr result = makelongobject(9);
    EXPECT_FALSE(context.calluserfunction("cube", {}, result, error, nullptr));
    EXPECT_FALSE(result);
    EXPECT_EQ(error, "user function cube does not exist");

    auto first = std::make_unique<SampleExtension>("/lib/first.so");
    auto second = std::make_unique<SampleExtension>("second");
    // These references are taken before ownership moves to the context, and stay valid while it
    // keeps the extensions.
    SampleExtension& firstref = *first;
    SampleExtension& secondref = *second;
    context.registerextension(std::move(first));
    context.registerextension(std::move(second));
    EXPECT_EQ(context.getextensionname(), "");
    ASSERT_NE(context.finduserfunction("cube", 1), nullptr);
    EXPECT_EQ(context.finduserfunction("cube", 2), nullptr);
    ASSERT_TRUE(context.calluserfunction("cube", {makelongobject(2)}, result, error, nullptr));
    EXPECT_EQ(result->tostring(), "called cube");
    EXPECT_EQ(firstref.calls, 1);
    // The first extension that knows the function handles the call, and the second is not run.
    EXPECT_EQ(secondref.calls, 0);
    EXPECT_TRUE(context.existsconstant("MYCONSTANT"));
    ASSERT_TRUE(context.getconstantvalue("MYCONSTANT", result));
    EXPECT_EQ(result->tostring(), "my value");
    EXPECT_FALSE(context.getconstantvalue("OTHER", result));

    // Folder, suffix and letter case do not count: "/lib/first.so" answers to "FIRST". The name
    // asked for is reduced in the same way, including one with backslashes.
    EXPECT_EQ(context.findextension("FIRST"), &firstref);
    EXPECT_EQ(context.findextension("c:\\libs\\second.dll"), &secondref);
    EXPECT_EQ(context.findextension("third"), nullptr);

    std::string report = "stale";
    EXPECT_TRUE(context.unittests(report));
    // The context empties the report first, unlike the base class, which leaves it untouched.
    EXPECT_EQ(report, "");
    firstref.selftestpasses = false;
    firstref.selftestreport = "first failed";
    secondref.selftestpasses = false;
    EXPECT_FALSE(context.unittests(report));
    // The first report is followed by a line end; the second extension, whose report was not set
    // here, adds nothing.
    EXPECT_EQ(report, "first failed\n");
}

TEST(ContextAsExtension, TheContextDeletesItsExtensionsInRegistrationOrder) {
    // The log is shared because the extensions write to it while being deleted at the end of the
    // inner block, and it must outlive them to be checked. The order needs its own test, since the
    // standard does not specify in which order a vector destroys its elements.
    auto log = std::make_shared<std::vector<std::string>>();
    {
        OstrelContextBase context;
        context.registerextension(std::make_unique<SampleExtension>("a", log));
        context.registerextension(std::make_unique<SampleExtension>("b", log));
    }
    EXPECT_EQ(*log, (std::vector<std::string>{"deleted a", "deleted b"}));
}

}  // namespace
}  // namespace ostrel
