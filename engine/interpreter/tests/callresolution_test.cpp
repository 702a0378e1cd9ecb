// Call resolution: the search order script function, extension, built-in; parameters by value,
// by reference and variadic; the scopes of a call and the return flag on every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interpreter/callresolution.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/sysfunctions/signaturetable.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"

namespace ostrel {
namespace {

using testing::codenode;
using testing::SampleExtension;

// What one call gave: the returned flag, the result object, which stays null when the function
// sets none, and the error text of a call that failed without throwing.
struct Call {
    bool outcome = false;
    OstrelObjectPtr result;
    std::string error;
};

// Takes the list by value so that tests can pass a temporary one. The list holds shared pointers,
// so a function that writes into an argument still reaches the object the test kept.
Call call(OstrelContextBase& context, const std::string& name, OstrelObjectList arguments) {
    Call done;
    done.outcome = evaluatefunctioncall(name, arguments, done.result, done.error, context, nullptr);
    return done;
}

// Registers a script function whose body is C++ code. The parameter names and the by-reference
// flags belong together by position. An empty body registers a function that is declared but has
// no implementation.
void addfunction(OstrelContextBase& context, const std::string& name,
                 std::vector<std::string> parameters, std::vector<bool> byreference, bool variadic,
                 testing::CodeNode::Code body) {
    registerfunction(context, name, parameters, byreference, variadic,
                     body ? codenode(std::move(body)) : nullptr);
}

// The text of a variable as the running body sees it.
std::string variabletext(OstrelContextBase& context, const std::string& name) {
    const OstrelObjectPtr value = context.findvariable(name, true);
    return value ? value->tostring() : "<none>";
}

// Each case fails while the function is being looked up. The error of an unknown function shows
// one $ for each argument. A built-in is found only by its exact name and count, so abs with two
// arguments and ABS with one are both unknown.
TEST(CallResolution, FailuresBeforeAnythingRuns) {
    OstrelContextBase context;
    addfunction(context, "declared", {}, {}, false, nullptr);
    struct Case {
        const char* name;
        int32_t arguments;
        const char* error;
    };
    for (const Case testcase : {Case{"", 0, "function call requires a function name"},
                                Case{"declared", 0, "function has no implementation declared"},
                                Case{"foo", 2, "function not found: foo($$)"},
                                Case{"abs", 2, "function not found: abs($$)"},
                                Case{"ABS", 1, "function not found: ABS($)"}}) {
        SCOPED_TRACE(::testing::Message()
                     << "'" << testcase.name << "' with " << testcase.arguments << " arguments");
        const Call done =
            call(context, testcase.name, OstrelObjectList(testcase.arguments, makelongobject(1)));
        EXPECT_FALSE(done.outcome) << testcase.name;
        EXPECT_EQ(done.error, testcase.error);
        EXPECT_FALSE(done.result);
    }
    // Depth 1 is the context's own scope; none of the failed calls left another one behind.
    EXPECT_EQ(context.scopedepth(), 1);
}

TEST(CallResolution, AScriptFunctionHidesABuiltInOfItsCount) {
    OstrelContextBase context;
    addfunction(context, "abs", {"x"}, {false}, false,
                [](OstrelObjectPtr& result, OstrelContextBase& inner) {
                    result =
                        makestringobject("script abs of " + variabletext(inner, "x"), typetagnone);
                });
    // The built-in would give 3 for this argument, so the text with -3 shows that the script
    // function ran.
    const Call done = call(context, "abs", {makelongobject(-3)});
    ASSERT_TRUE(done.outcome) << done.error;
    EXPECT_EQ(done.result->tostring(), "script abs of -3");
}

// A call site keeps the built-in row of its name and count, but a script function defined
// after the first call still comes first; a kept "none" stays none.
TEST(CallResolution, AKeptBuiltInRowYieldsToAScriptFunctionDefinedLater) {
    OstrelContextBase context;
    // The row lives outside the calls and is passed by reference, as a call site keeps it. This
    // start value means that no lookup has been made yet; a lookup replaces it with a row of the
    // table, or with -1 when there is no such built-in.
    int32_t row = OstrelFunctionCall::unresolvedbuiltin;
    const auto keptcall = [&context, &row](const std::string& name) {
        Call done;
        OstrelObjectList arguments = {makelongobject(-3)};
        done.outcome =
            evaluatefunctioncall(name, arguments, done.result, done.error, context, nullptr, row);
        return done;
    };
    Call done = keptcall("abs");
    ASSERT_TRUE(done.outcome) << done.error;
    EXPECT_EQ(done.result->tostring(), "3");
    EXPECT_GE(row, 0);
    addfunction(context, "abs", {"x"}, {false}, false,
                [](OstrelObjectPtr& result, OstrelContextBase& inner) {
                    result =
                        makestringobject("script abs of " + variabletext(inner, "x"), typetagnone);
                });
    // The row still names the built-in abs here. The script function is reached only because
    // script functions are searched before a kept row is used.
    done = keptcall("abs");
    ASSERT_TRUE(done.outcome) << done.error;
    EXPECT_EQ(done.result->tostring(), "script abs of -3");

    row = OstrelFunctionCall::unresolvedbuiltin;
    // The first round looks the name up and keeps -1. The second starts from that -1 and must give
    // the same error, neither using it as a row nor losing it.
    for (int32_t round = 0; round < 2; ++round) {
        done = keptcall("foo");
        EXPECT_FALSE(done.outcome);
        EXPECT_EQ(done.error, "function not found: foo($)");
        EXPECT_EQ(row, -1);
    }
}

TEST(CallResolution, ParametersAreCopiesOrTheCallersObjects) {
    OstrelContextBase context;
    std::string scopes;
    // Variadic, so that a call may leave fixed parameters out.
    addfunction(context, "change", {"byvalue", "byref", "missing"}, {false, true, false}, true,
                [&scopes](OstrelObjectPtr&, OstrelContextBase& inner) {
                    std::string error;
                    inner.findvariable("byvalue", true)->setstring("inside", error);
                    inner.findvariable("byref", true)->setstring("inside", error);
                    EXPECT_TRUE(inner.findvariable("missing", true)->isnull());
                    // A call adds two scopes: one that carries the function's name and, inside it,
                    // one without a name in which the body runs. That is why the text collected
                    // here is "change|".
                    const int32_t depth = inner.scopedepth();
                    scopes = inner.scopeat(depth - 2).name + "|" + inner.scopeat(depth - 1).name;
                    inner.markvariablechanged("byref");
                });
    const OstrelObjectPtr first = makestringobject("outside", typetagnone);
    const OstrelObjectPtr second = makestringobject("outside", typetagnone);
    // The name links the object to a variable of the caller. Marking "byref" as changed inside the
    // function must then also record "callervariable".
    second->setname("callervariable");
    const Call done = call(context, "change", {first, second});
    ASSERT_TRUE(done.outcome) << done.error;
    EXPECT_FALSE(done.result);
    // The body wrote "inside" to both parameters. The first argument was copied and keeps its
    // text, while the second is the caller's own object.
    EXPECT_EQ(first->tostring(), "outside");
    EXPECT_EQ(second->tostring(), "inside");
    EXPECT_EQ(scopes, "change|");
    // The change through the reference is a change of the caller's variable too.
    EXPECT_EQ(context.changedvariables.count("callervariable"), 1u);
    EXPECT_EQ(context.scopedepth(), 1);
}

// A parameter is a changed variable on every call, also after the debugger emptied the
// record of changed names between two calls.
TEST(CallResolution, EveryCallMarksItsParametersChanged) {
    OstrelContextBase context;
    addfunction(context, "f", {"p"}, {false}, false, [](OstrelObjectPtr&, OstrelContextBase&) {});
    for (int32_t round = 0; round < 3; ++round) {
        // Round 0 starts with no record of p, round 1 finds the one left by round 0, and round 2
        // finds none because the record was just emptied. The name must be back after each call,
        // so marking it only on the first call would fail in round 2.
        if (round == 2) context.clearchangedvariables();
        EXPECT_EQ(context.changedvariables.count("p"), round == 1 ? 1u : 0u) << round;
        const Call done = call(context, "f", {makestringobject("fresh", typetagnone)});
        ASSERT_TRUE(done.outcome) << done.error;
        EXPECT_EQ(context.changedvariables.count("p"), 1u) << round;
    }
}

TEST(CallResolution, AnAbsentArgumentBindsAsNull) {
    OstrelContextBase context;
    std::string seen;
    addfunction(context, "f", {"r", "v"}, {true, false}, false,
                [&seen](OstrelObjectPtr&, OstrelContextBase& inner) {
                    seen = std::to_string(inner.findvariable("r", true)->isnull()) +
                           std::to_string(inner.findvariable("v", true)->isnull());
                });
    // A null pointer in the list becomes an object holding null, for a reference and for a value
    // parameter alike, so the body can use either without checking the pointer. The two digits are
    // the two isnull answers.
    const Call done = call(context, "f", {nullptr, nullptr});
    ASSERT_TRUE(done.outcome) << done.error;
    EXPECT_EQ(seen, "11");
}

TEST(CallResolution, ExtraArgumentsAreSharedThroughVariableargs) {
    OstrelContextBase context;
    std::string seen;
    addfunction(context, "v", {"a"}, {false}, true,
                [&seen](OstrelObjectPtr&, OstrelContextBase& inner) {
                    const OstrelObjectPtr extras = inner.findvariable("variableargs", true);
                    // Starts at -1 so that a failed size query differs from an empty vector.
                    int64_t size = -1;
                    std::string error;
                    extras->vectorsize(size, error);
                    seen = std::to_string(size);
                    OstrelObjectPtr element;
                    if (size > 0 && extras->getvectorelement(0, element, error)) {
                        // Assigning to the element changes the object it shares with the argument,
                        // not a copy, which is how the caller's value becomes "written".
                        element->assign(makestringobject("written", typetagnone), error);
                    }
                });
    // With no extra arguments variableargs still exists, as an empty vector. In the second call
    // the first argument goes to a and the other two are the extras, so element 0 is the caller's
    // value.
    ASSERT_TRUE(call(context, "v", {makelongobject(1)}).outcome);
    EXPECT_EQ(seen, "0");
    const OstrelObjectPtr callervalue = makestringobject("mine", typetagnone);
    ASSERT_TRUE(call(context, "v", {makelongobject(1), callervalue, makelongobject(3)}).outcome);
    EXPECT_EQ(seen, "2");
    EXPECT_EQ(callervalue->tostring(), "written");
}

TEST(CallResolution, AReturnEndsOnlyTheCalledFunction) {
    OstrelContextBase context;
    addfunction(context, "r", {}, {}, false, [](OstrelObjectPtr& result, OstrelContextBase& inner) {
        inner.returnpending = true;
        result = makelongobject(7);
    });
    Call done = call(context, "r", {});
    ASSERT_TRUE(done.outcome);
    EXPECT_EQ(done.result->tostring(), "7");
    // The body set the flag to end itself. The call takes it back, as otherwise the caller's
    // statements would end as well.
    EXPECT_FALSE(context.returnpending);
    // The flag gets back the value it had before the call and is not simply cleared: a return
    // already pending in the caller must survive.
    context.returnpending = true;
    done = call(context, "r", {});
    EXPECT_TRUE(context.returnpending);
}

TEST(CallResolution, AnErrorInTheBodyLeavesScopesAndFlagAsTheyWere) {
    OstrelContextBase context;
    addfunction(context, "fails", {"a"}, {false}, false,
                [](OstrelObjectPtr&, OstrelContextBase& inner) {
                    inner.returnpending = true;
                    // This scope is never popped by the body, so the call has to return to the
                    // depth it started from and not just remove the scopes it added.
                    inner.pushscope("");
                    throw OstrelErrorException("inner failure");
                });
    context.pushscope("");
    OstrelObjectList arguments{makelongobject(1)};
    OstrelObjectPtr result;
    std::string error;
    // The exception passes through the call to the caller after the clean-up. Depth 2 is the
    // context's own scope and the one pushed above.
    EXPECT_THROW(evaluatefunctioncall("fails", arguments, result, error, context, nullptr),
                 OstrelErrorException);
    EXPECT_EQ(context.scopedepth(), 2);
    EXPECT_FALSE(context.returnpending);
}

TEST(CallResolution, AParameterThatCannotBeDefinedFailsTheCallCleanly) {
    OstrelContextBase context;
    bool ran = false;
    // Registering two parameters of the same name succeeds; the clash shows only when the second
    // is bound during a call. The body must not run then, and the scopes already made for the call
    // are removed.
    addfunction(context, "twice", {"a", "a"}, {false, false}, false,
                [&ran](OstrelObjectPtr&, OstrelContextBase&) { ran = true; });
    const Call done = call(context, "twice", {makelongobject(1), makelongobject(2)});
    EXPECT_FALSE(done.outcome);
    EXPECT_EQ(done.error, "variable is defined multiple: a");
    EXPECT_FALSE(ran);
    EXPECT_EQ(context.scopedepth(), 1);
}

TEST(CallResolution, AnExtensionFunctionSeesItsParametersAndTheArgumentsAsPassed) {
    OstrelContextBase context;
    auto extension = std::make_unique<SampleExtension>("sample");
    // The context takes over ownership below. The object itself does not move, so this reference
    // stays valid for as long as the context lives.
    SampleExtension& sample = *extension;
    context.registerextension(std::move(extension));
    std::string seen;
    sample.oncall = [&](const std::string& name, const OstrelObjectList& arguments,
                        OstrelObjectPtr& result, std::string& error) {
        // The parameters can be read as variables, and the argument list is handed over as well;
        // both show the same values here, 4 for a and for the first argument.
        seen = name + " " + variabletext(context, "a") + " " + variabletext(context, "b") + " " +
               std::to_string(arguments.size()) + " " + arguments[0]->tostring();
        if (arguments.size() > 2) {
            // The text set together with a false return becomes the error of the call unchanged.
            error = "too many";
            return false;
        }
        result = makelongobject(1);
        return true;
    };
    Call done = call(context, "swapvalues", {makelongobject(4), makelongobject(5)});
    ASSERT_TRUE(done.outcome) << done.error;
    EXPECT_EQ(seen, "swapvalues 4 5 2 4");
    done = call(context, "sumall", {makelongobject(1), makelongobject(2), makelongobject(3)});
    EXPECT_FALSE(done.outcome);
    EXPECT_EQ(done.error, "too many");
    EXPECT_EQ(context.scopedepth(), 1);
    // A script function of the same name and count comes first.
    addfunction(context, "cube", {"x"}, {false}, false,
                [](OstrelObjectPtr& result, OstrelContextBase&) {
                    result = makestringobject("script", typetagnone);
                });
    // The handler above would answer 1 for a single argument, so "script" can only come from the
    // script function.
    done = call(context, "cube", {makelongobject(2)});
    EXPECT_EQ(done.result->tostring(), "script");
}

TEST(CallResolution, BuiltInsGetNoScopes) {
    OstrelContextBase context;
    // A script function would save and restore this flag; a built-in runs with it set and leaves
    // it as it is.
    context.returnpending = true;
    const Call done = call(context, "sqr", {makelongobject(3)});
    ASSERT_TRUE(done.outcome) << done.error;
    EXPECT_EQ(done.result->tostring(), "9");
    EXPECT_EQ(context.scopedepth(), 1);
    EXPECT_TRUE(context.returnpending);
}

TEST(ConstantContext, RefusesWhatHasASideEffect) {
    struct Case {
        const char* name;
        int32_t arguments;
    };
    // The names and counts are ones that could otherwise be called, so the refusal comes from the
    // context and must carry its own error text, not "function not found".
    for (const Case testcase : {Case{"println", 1}, Case{"include", 1}, Case{"setenv", 2},
                                Case{"sleep", 1}, Case{"fileexists", 1}, Case{"eval", 1}}) {
        const Call done =
            call(globalconstcontext, testcase.name,
                 OstrelObjectList(testcase.arguments, makestringobject("x", typetagnone)));
        EXPECT_FALSE(done.outcome) << testcase.name;
        EXPECT_EQ(done.error, "not allowed in constant expression") << testcase.name;
    }
    // Whole families are refused, every row of them; pure functions are not.
    std::string error;
    // The table ends with an empty signature. The name is the part before the opening parenthesis,
    // and rfind with position 0 tests whether it begins with the given prefix. Going through the
    // table also covers a row added to one of these families later.
    for (size_t row = 0; systemfunctionsignatures[row][0] != '\0'; ++row) {
        const std::string signature = systemfunctionsignatures[row];
        const std::string name = signature.substr(0, signature.find('('));
        const bool sideeffect = name.rfind("print", 0) == 0 || name.rfind("unittest_", 0) == 0 ||
                                name.rfind("openfile", 0) == 0 ||
                                name.rfind("closedfile", 0) == 0 || name.rfind("picture", 0) == 0 ||
                                name.rfind("shellexecute", 0) == 0;
        if (sideeffect) {
            EXPECT_FALSE(globalconstcontext.checksystemfunction(name, error)) << name;
        }
    }
    for (const char* pure : {"sqr", "abs", "mid", "sprintf", "tostring", "max", "join"}) {
        EXPECT_TRUE(globalconstcontext.checksystemfunction(pure, error)) << pure;
    }
    // Reading a file is refused too, since its content may differ from one evaluation to the next.
    EXPECT_FALSE(globalconstcontext.checkfileaccess("/tmp/x", 'r'));
    EXPECT_FALSE(globalconstcontext.checkexecutecommand("ls", error));
    EXPECT_EQ(error, "not allowed in constant expression");
}

}  // namespace
}  // namespace ostrel
