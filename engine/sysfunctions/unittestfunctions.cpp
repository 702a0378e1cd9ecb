// unittest_*: every check converts all its arguments first, in order, so that a conversion
// failure leaves the count alone; then it runs on the context's unit-test object. In scripts
// the test name is always the last argument.
#include "engine/sysfunctions/unittestfunctions.h"

#include <string>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "utility/fileops.h"
#include "utility/splitjoin.h"
#include "utility/unittest.h"

namespace ostrel {

namespace {

using vivuzaderez::vyunittest;

// The texts of the arguments from the first, in order; false at the first that has none.
template <size_t count>
bool argumenttexts(SystemFunctionCall& call, std::string (&texts)[count]) {
    // The array's size sets how many arguments are read: texts[3] takes arguments 0, 1 and 2. A
    // handler using this must therefore size its array to the signature in its row.
    for (size_t i = 0; i < count; ++i) {
        if (!valuetostring(call.argument(i), texts[i], call.error)) return false;
    }
    return true;
}

// Returned by reference, so what one call adds is still there for the next call in the same
// context, until unittest_clear resets it.
vyunittest& tests(SystemFunctionCall& call) {
    return call.context.getunittest();
}

// A check has run: no value, whether it passed or not.
bool checked(SystemFunctionCall& call) {
    // Only the error is cleared. call.result stays as it is, so the rows that do return a value
    // can set it before they end here.
    call.error.clear();
    return true;
}

bool areequalentry(SystemFunctionCall& call) {
    std::string texts[3];
    if (!argumenttexts(call, texts)) return false;
    // The script order is value, correct value, name, while the object takes the name first, hence
    // indexes 2, 0, 1.
    tests(call).areequal(texts[2], texts[0], texts[1]);
    return checked(call);
}

bool areequalvaluesentry(SystemFunctionCall& call) {
    int64_t value = 0;
    int64_t expected = 0;
    std::string name;
    // The chain stops at the first argument that does not convert, so call.error describes that
    // one and the later arguments are not looked at.
    if (!valuetolong(call.argument(0), value, call.error) ||
        !valuetolong(call.argument(1), expected, call.error) ||
        !valuetostring(call.argument(2), name, call.error))
        return false;
    tests(call).areequalvalues(name, value, expected);
    return checked(call);
}

bool areequalboolentry(SystemFunctionCall& call) {
    bool value = false;
    bool expected = false;
    std::string name;
    if (!valuetobool(call.argument(0), value, call.error) ||
        !valuetobool(call.argument(1), expected, call.error) ||
        !valuetostring(call.argument(2), name, call.error))
        return false;
    tests(call).areequalbool(name, value, expected);
    return checked(call);
}

bool arenearvaluesentry(SystemFunctionCall& call) {
    double value = 0;
    double expected = 0;
    double distance = 0;
    std::string name;
    if (!valuetodouble(call.argument(0), value, call.error) ||
        !valuetodouble(call.argument(1), expected, call.error) ||
        !valuetodouble(call.argument(2), distance, call.error) ||
        !valuetostring(call.argument(3), name, call.error))
        return false;
    // The distance is handed on as converted; no range check on it is made here.
    tests(call).arenearvalues(name, value, expected, distance);
    return checked(call);
}

// The form without the option passes an empty third argument and the name second to last.
bool mustcontaintextentry(SystemFunctionCall& call) {
    // The argument count alone tells the two signatures apart. With four arguments, index 2 is the
    // option and index 3 the name; with three, index 2 is already the name and ignorecase keeps
    // its false.
    const bool withoption = call.arguments.size() == 4;
    std::string value;
    std::string text;
    bool ignorecase = false;
    std::string name;
    if (!valuetostring(call.argument(0), value, call.error) ||
        !valuetostring(call.argument(1), text, call.error) ||
        (withoption && !valuetobool(call.argument(2), ignorecase, call.error)) ||
        !valuetostring(call.argument(withoption ? 3 : 2), name, call.error))
        return false;
    // Here the name goes last, unlike in the other checks; since value, text and name are all
    // strings, a mix-up would still compile.
    tests(call).mustcontaintext(value, text, ignorecase, name);
    return checked(call);
}

bool isinvaluelistentry(SystemFunctionCall& call) {
    std::string value;
    if (!valuetostring(call.argument(0), value, call.error)) return false;
    std::vector<std::string> list;
    // Failing to convert to a list is no error yet, because the text form may still work. Its
    // message goes here, and call.error is left to the conversions that decide the outcome.
    std::string ignored;
    if (!valuetostringlist(call.argument(1), list, ignored)) {
        // Not a list: a text of the values separated by "|".
        std::string text;
        if (!valuetostring(call.argument(1), text, call.error)) return false;
        // The failed attempt may have left elements behind; they must not count as allowed values.
        // A text "red|green" then gives the two values red and green.
        list.clear();
        vivuzaderez::splitbychar(text, '|', list);
    }
    std::string name;
    if (!valuetostring(call.argument(2), name, call.error)) return false;
    tests(call).isinvaluelist(name, value, list);
    return checked(call);
}

// unittest_istrue and unittest_isfalse compare 1 or 0 as integers, so a failure shows 1 and 0.
template <int64_t expected>
bool truthentry(SystemFunctionCall& call) {
    bool value = false;
    std::string name;
    if (!valuetobool(call.argument(0), value, call.error) ||
        !valuetostring(call.argument(1), name, call.error))
        return false;
    // For a true value, unittest_istrue compares 1 with 1 and passes, while unittest_isfalse
    // compares 1 with 0 and fails.
    tests(call).areequalvalues(name, value ? 1 : 0, expected);
    return checked(call);
}

// The file checks decide themselves: one passing check, or a failure that names no file.
void filecheck(vyunittest& unittest, const std::string& name, bool holds, const char* message) {
    if (holds) {
        // Comparing 1 with 1 cannot fail, so this records a pass under the test's name through the
        // same route as the integer checks.
        unittest.areequalvalues(name, 1, 1);
    } else {
        unittest.fail(name, message);
    }
}

// A path no file can have names no file: the check fails.
bool fileexistsentry(SystemFunctionCall& call) {
    std::string path, name;
    const PathArgument read = valuetopath(call.argument(0), path, call.error);
    // Only a failed conversion ends as a script error. With an unusable path the name is still
    // converted, since the failing check needs it.
    if (read == PathArgument::failed || !valuetostring(call.argument(1), name, call.error)) {
        return false;
    }
    // The disk is asked only when the path is ready; otherwise the condition is already false and
    // the check is recorded as failed.
    filecheck(tests(call), name, read == PathArgument::ready && vivuzaderez::isexistingfile(path),
              "file does not exist");
    return checked(call);
}

bool arefilecontentsequalentry(SystemFunctionCall& call) {
    std::string first, second, name;
    // One outcome stands for both paths, so the files are compared only if the two are usable
    // together.
    const PathArgument read = bothpaths(call, 0, first, 1, second);
    if (read == PathArgument::failed || !valuetostring(call.argument(2), name, call.error)) {
        return false;
    }
    filecheck(tests(call), name,
              read == PathArgument::ready && vivuzaderez::equalfilecontents(first, second),
              "file contents are not equal");
    return checked(call);
}

bool failentry(SystemFunctionCall& call) {
    std::string texts[2];
    if (!argumenttexts(call, texts)) return false;
    // The message comes first in the script but second here. The handler still returns true, so
    // the script carries on after a forced failure.
    tests(call).fail(texts[1], texts[0]);
    return checked(call);
}

// The handlers read arguments by fixed index, so a changed signature needs its handler changed
// with it. Both unittest_mustcontaintext rows share one handler.
constexpr SystemFunctionRow rows[] = {
    {"unittest_clear()",
     [](SystemFunctionCall& call) {
         tests(call).reset();
         return checked(call);
     }},
    {"unittest_count()",
     [](SystemFunctionCall& call) {
         call.result = makelongobject(tests(call).getcount());
         return checked(call);
     }},
    {"unittest_results()",
     [](SystemFunctionCall& call) {
         call.result = makestringobject(tests(call).getresults(), typetagnone);
         return checked(call);
     }},
    {"unittest_areequal(value, correctvalue, testname)", areequalentry},
    {"unittest_areequalvalues(value, correctvalue, testname)", areequalvaluesentry},
    {"unittest_areequalbool(value, correctvalue, testname)", areequalboolentry},
    {"unittest_arenearvalues(value, correctvalue, maxdistance, testname)", arenearvaluesentry},
    {"unittest_mustcontaintext(value, text, testname)", mustcontaintextentry},
    {"unittest_mustcontaintext(value, text, optionignorecase, testname)", mustcontaintextentry},
    {"unittest_fileexists(filepath, testname)", fileexistsentry},
    {"unittest_arefilecontentsequal(filepath1, filepath2, testname)", arefilecontentsequalentry},
    {"unittest_isinvaluelist(value, vector, testname)", isinvaluelistentry},
    {"unittest_istrue(value, testname)", truthentry<1>},
    {"unittest_isfalse(value, testname)", truthentry<0>},
    {"unittest_fail(message, testname)", failentry},
};

}  // namespace

// The span points into a constant array with static lifetime, so it stays valid for the whole run.
std::span<const SystemFunctionRow> unittestfunctionrows() {
    return rows;
}

}  // namespace ostrel
