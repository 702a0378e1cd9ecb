// Calls through the dispatcher: what reaches an entry, what comes back, and which errors it
// turns into error texts and which it lets pass.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/syntax/scriptsource.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/families.h"
#include "engine/sysfunctions/registry.h"
#include "engine/sysfunctions/signaturetable.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"

using namespace ostrel;

namespace {

// Drives a dispatch table built from two small families and checks what crosses the border between
// caller and entry. The recording entries copy what they were given into the global "seen" and
// leave new objects in the call, while the failing ones each fail in a different way. A test goes
// through the fixture's call(), then compares the fixture's result and error with "seen", which
// the next recorded call overwrites. Since text() makes a new object each time, equal pointers
// prove that the very same object was passed on.
OstrelObjectPtr text(const char* value) {
    return std::make_shared<OstrelObject>(value);
}

// What the last entry saw.
struct Seen {
    std::string name;
    std::string pattern;
    std::string signature;
    // Kept as an address and not as a copy, so the test can tell that the caller's own position
    // reached the entry.
    const ScriptPosition* position = nullptr;
    bool secondabsent = false;
    int32_t selector = -1;
    OstrelObjectPtr written;  // what the entry wrote into argument 0
    OstrelObjectPtr result;
} seen;

// The entries below share this body and differ in the selector, which tells the test which of them
// ran.
bool recordingentry(SystemFunctionCall& call, int32_t selector) {
    seen.name = call.name;
    seen.pattern = std::string(call.pattern);
    seen.signature = std::string(call.signature);
    seen.position = call.position;
    seen.secondabsent = call.argument(1) == nullptr;
    seen.selector = selector;
    // Writes back through the caller's own pointer, as "&" rows do.
    seen.written = text("changed");
    seen.result = text("done");
    // This also runs for println() with no arguments at all, so argument(0) has to yield something
    // assignable even when the list is empty.
    call.argument(0) = seen.written;
    call.result = seen.result;
    return true;
}

// An entry receives nothing but the call, so each lambda fixes its selector as a constant.
constexpr SystemFunctionEntry recordmid = [](SystemFunctionCall& call) {
    return recordingentry(call, 0);
};
constexpr SystemFunctionEntry recordprintln = [](SystemFunctionCall& call) {
    return recordingentry(call, 1);
};
constexpr SystemFunctionEntry recordseekend = [](SystemFunctionCall& call) {
    return recordingentry(call, 2);
};

// Several rows may name one entry. The texts have to match rows of the program's signature table,
// which is why real function names are used for entries that merely record.
const SystemFunctionRow recordingrows[] = {
    {"mid(text,pos)", recordmid},
    {"mid(text,pos,len)", recordmid},
    {"openfileseekend(file)", recordseekend},
    {"openfileseekend(file,pos)", recordseekend},
    {"println(text,...)", recordprintln},
    {"println()", recordprintln},
};

// The names are borrowed from the signature table, and nothing here ends the process. The rows
// cover a returned false with a text, a non-fatal error with and without a position, a fatal
// error, where the last constructor argument is true, and an exception of the standard library.
const SystemFunctionRow failingrows[] = {
    {"abort(message)",
     [](SystemFunctionCall& call) {
         call.error = "plain failure";
         return false;
     }},
    {"die(message)",
     [](SystemFunctionCall&) -> bool { throw OstrelErrorException("boom", "script", 2, 3); }},
    {"die()", [](SystemFunctionCall&) -> bool { throw OstrelErrorException("no position"); }},
    {"exit(exitcode)",
     [](SystemFunctionCall&) -> bool {
         throw OstrelErrorException("fatal", "script", 4, 5, true);
     }},
    {"exit()", [](SystemFunctionCall&) -> bool { throw std::runtime_error("standard"); }},
};

const SystemFunctionFamily testfamilies[] = {
    {"recording", recordingrows},
    {"failing", failingrows},
};

class DispatchCallTest : public testing::Test {
protected:
    bool call(const SystemFunctionDispatchTable& table, const std::string& name,
              OstrelObjectList& arguments) {
        // Both outputs start with old contents, so a dispatcher that left them untouched would be
        // noticed by the checks on error and result.
        result = text("stale");
        error = "stale";
        return table.call(name, arguments, result, error, context, &position);
    }

    OstrelContextBase context;
    ScriptPosition position;
    OstrelObjectPtr result;
    std::string error;
    const SystemFunctionDispatchTable table{testfamilies};
};

TEST_F(DispatchCallTest, EntryGetsTheInputsOfItsRow) {
    OstrelObjectList arguments = {text("abc"), text("1")};
    // The name and the number of arguments pick the row: two arguments select mid(text,pos), whose
    // pattern has one "$" for each parameter. The entry's replacement for argument 0 must show up
    // in the caller's own list.
    ASSERT_TRUE(call(table, "mid", arguments));
    EXPECT_EQ(error, "");
    EXPECT_EQ(result, seen.result);
    EXPECT_EQ(arguments[0], seen.written);
    EXPECT_EQ(seen.name, "mid");
    EXPECT_EQ(seen.pattern, "mid($$)");
    EXPECT_EQ(seen.signature, "mid(text,pos)");
    EXPECT_EQ(seen.position, &position);
    EXPECT_FALSE(seen.secondabsent);

    // The shorter form leaves its missing argument empty.
    arguments = {text("f")};
    ASSERT_TRUE(call(table, "openfileseekend", arguments));
    EXPECT_EQ(seen.pattern, "openfileseekend($)");
    EXPECT_TRUE(seen.secondabsent);
    EXPECT_EQ(seen.selector, 2);

    // One entry for the fixed and the variadic form; the variadic pattern keeps "*".
    arguments.clear();
    // With no arguments the fixed row println() is chosen, not the variadic one. With three,
    // "text" takes the "$" and the rest fall under "*".
    ASSERT_TRUE(call(table, "println", arguments));
    EXPECT_EQ(seen.signature, "println()");
    EXPECT_TRUE(seen.secondabsent);
    arguments = {text("a"), text("b"), text("c")};
    ASSERT_TRUE(call(table, "println", arguments));
    EXPECT_EQ(seen.pattern, "println($*)");
    EXPECT_EQ(seen.signature, "println(text,...)");
}

TEST_F(DispatchCallTest, OutcomesAndErrors) {
    OstrelObjectList one = {text("x")};
    OstrelObjectList none;
    struct Case {
        const char* name;
        OstrelObjectList* arguments;
        const char* error;
    };
    // The name "die" appears twice and the argument count decides which row throws. "abs" exists
    // in the signature table but not without an argument, so it gets the same text as an unknown
    // name.
    const Case cases[] = {
        {"abort", &one, "plain failure"},
        // A non-fatal error becomes its full text, position included.
        {"die", &one, "script Line 2 Col 3 boom"},
        {"die", &none, "no position"},
        // No row at all, and a row that no entry serves.
        {"abs", &none, "cannot call function abs"},
        {"nosuchfunction", &one, "cannot call function nosuchfunction"},
        {"strlen", &one, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(call(table, c.name, *c.arguments));
        EXPECT_EQ(error, c.error);
        // call() put an object here beforehand, so null shows that the dispatcher clears the
        // result on failure.
        EXPECT_EQ(result, nullptr);
    }
}

TEST_F(DispatchCallTest, FatalAndForeignExceptionsPassThrough) {
    OstrelObjectList one = {text("x")};
    OstrelObjectList none;
    // A try block is used instead of EXPECT_THROW because the caught object is examined too. If
    // the dispatcher swallowed the error, control would reach FAIL.
    try {
        call(table, "exit", one);
        FAIL() << "the fatal error was caught";
    } catch (const OstrelErrorException& exception) {
        EXPECT_TRUE(exception.fatal);
        EXPECT_EQ(exception.getfulltext(), "script Line 4 Col 5 fatal");
    }
    EXPECT_THROW(call(table, "exit", none), std::runtime_error);
}

TEST_F(DispatchCallTest, ProgramTableRefusesAnUnknownFunction) {
    OstrelObjectList arguments;
    // This goes through the program's own table instead of the test families, and passes no
    // position: reporting an unknown name must work without one.
    EXPECT_FALSE(callsystemfunction("nosuchfunction", arguments, result, error, context, nullptr));
    EXPECT_EQ(error, "cannot call function nosuchfunction");
}

}  // namespace
