// TestUserExtension "usertest": the constant, live variables and functions that every test
// context offers its script.
#include "console/suites/testfixture.h"

#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/unittest.h"

namespace ostrelunittests {

using ostrel::OstrelObjectPtr;

namespace {

const char* const userconstantname = "MYUSERCONSTANT";
const char* const userconstantvalue = "my user value";

// Builds the record that describes a function to the interpreter. It holds only the name and
// parameters; the work itself is done in calluserfunction, which picks the function by name again.
std::unique_ptr<ostrel::UserFunction> makeextensionfunction(const char* name,
                                                            std::vector<std::string> parameters) {
    auto function = std::make_unique<ostrel::UserFunction>();
    function->name = name;
    // This has to come before parameters is moved from, since the flags take their number from its
    // size: one false, meaning by value, for each parameter.
    function->byreference.assign(parameters.size(), false);
    function->parameters = std::move(parameters);
    return function;
}

}  // namespace

// Every extension gets its own sample records, so changes made through one instance do not reach
// the next.
TestUserExtension::TestUserExtension(const std::string& extensionname)
    : records(makesamplerecords()) {
    name = extensionname;
}

TestUserExtension::~TestUserExtension() = default;

bool TestUserExtension::existslivevariable(const std::string& variablename) {
    return variablename == "tickcount" || variablename == "persons";
}

// The names here have to match those in existslivevariable. Each call makes a new handler, but all
// persons handlers receive the same records, so a change through one is seen by the others. An
// unknown name gives a null pointer.
ostrel::OstrelDataHandlerPtr TestUserExtension::livevariable_create(
    const std::string& variablename) {
    if (variablename == "tickcount") return std::make_shared<SystemTimeVar>();
    if (variablename == "persons") return std::make_shared<LivePersonList>("persons", records);
    return {};
}

bool TestUserExtension::existsconstant(const std::string& constantname) {
    return constantname == userconstantname;
}

// On an unknown name value keeps what the caller had in it.
bool TestUserExtension::getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) {
    if (constantname != userconstantname) return false;
    value = ostrel::makestringobject(userconstantvalue, ostrel::typetagnone);
    return true;
}

// The record is made on the first lookup and kept by the extension, so later lookups return the
// same pointer and the caller must not delete it. Name and argument count both have to match.
const ostrel::UserFunction* TestUserExtension::finduserfunction(const std::string& functionname,
                                                                int32_t argumentcount) {
    if (functionname == "cube" && argumentcount == 1) {
        if (!cubefunction) cubefunction = makeextensionfunction("cube", {"x"});
        return cubefunction.get();
    }
    if (functionname == "newperson" && argumentcount == 0) {
        if (!newpersonfunction) newpersonfunction = makeextensionfunction("newperson", {});
        return newpersonfunction.get();
    }
    return nullptr;
}

bool TestUserExtension::calluserfunction(const std::string& functionname,
                                         const ostrel::OstrelObjectList& arguments,
                                         OstrelObjectPtr& result, std::string& error,
                                         const ostrel::ScriptPosition* /*position*/) {
    // Clearing both first lets the caller tell two failures apart: false with an empty error means
    // no such function, false with a text means the function itself failed.
    error.clear();
    result.reset();
    if (functionname == "cube" && arguments.size() == 1) return callcube(arguments, result, error);
    if (functionname == "newperson" && arguments.empty()) {
        // The new record goes into the shared table first, and the returned object works on that
        // same record. With three records present it becomes persons[3], and a name set on the
        // object shows there.
        records->push_back(std::make_shared<liverecord>());
        result = ostrel::makeobjectfromrawhandler(new LivePerson(records->back()));
        return true;
    }
    return false;
}

bool TestUserExtension::callcube(const ostrel::OstrelObjectList& arguments, OstrelObjectPtr& result,
                                 std::string& error) {
    const OstrelObjectPtr x = ostrel::castrvalueobject(arguments[0]);
    if (x && x->isdouble()) {
        double value = 0;
        if (!ostrel::valuetodouble(x, value, error)) return false;
        result = ostrel::makedoubleobject(value * value * value);
        return true;
    }
    if (x && x->islong()) {
        int64_t value = 0;
        if (!ostrel::valuetolong(x, value, error)) return false;
        // Wraps modulo 2^64 like the native arithmetic it stands for, without signed overflow.
        const auto bits = static_cast<uint64_t>(value);
        // For 3000000 the true cube is 27000000000000000000; less 2^64 that leaves
        // 8553255926290448384.
        result = ostrel::makelongobject(static_cast<int64_t>(bits * bits * bits));
        return true;
    }
    error = "function cube requires a number as argument";
    return false;
}

std::string TestUserExtension::getsummary() {
    // The names are written out here, so they must be kept in step with the lookups above.
    return "UserExtension " + name +
           "\n\nconstants:\nMYUSERCONSTANT\n\nlive variables:\ntickcount\npersons\n\n"
           "functions:\ncube(x)\nnewperson()\n";
}

// A mismatch shows in report, which is overwritten and stays empty when the check passes; the
// return value does not depend on it.
bool TestUserExtension::unittests(std::string& report) {
    vivuzaderez::vyunittest tests;
    OstrelObjectPtr value;
    std::string text;
    std::string error;
    getconstantvalue(userconstantname, value);
    ostrel::valuetostring(value, text, error);
    tests.areequal("user constant value", text, "my user value");
    report = tests.getresults();
    return true;
}

}  // namespace ostrelunittests
