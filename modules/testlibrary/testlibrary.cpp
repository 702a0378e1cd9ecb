// OstrelTestLibrary, the library object of the module ostreltestlibrary: the constant
// MYLIBCONSTANT, the live variables clock and users over the module's own record table, and
// the functions multiply, sum and newuser. The script suites load it to prove that a module's
// values behave in scripts like those of a built-in extension.
#include <memory>
#include <string>

#include "console/suites/liverecords.h"
#include "engine/extensions/userextension.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "modules/common/moduleexportlayer.h"
#include "modules/common/modulelog.h"
#include "utility/logfile.h"

namespace ostrel {

namespace {

using ostrelunittests::LivePerson;
using ostrelunittests::LivePersonList;
using ostrelunittests::liverecord;
using ostrelunittests::LiveRecordTablePtr;
using ostrelunittests::SystemTimeVar;

const char* const testlibraryfunctions[] = {"multiply(a,b,...)", "sum(a,...)", "newuser()", ""};

class OstrelTestLibrary final : public OstrelUserExtension {
public:
    OstrelTestLibrary() : records(ostrelunittests::makesamplerecords()) {
        name = "ostreltestlibrary";
    }

    bool module_init() override {
        vivuzaderez::setlogfilename("ostreltestlibrary.so.log");
        logheadline("module_init()");
        return true;
    }
    void module_exit() override { vivuzaderez::logline("module_exit()", false); }

    bool existslivevariable(const std::string& variablename) override {
        return variablename == "clock" || variablename == "users";
    }

    // The same handler every time, made on the first request.
    OstrelDataHandlerPtr livevariable_create(const std::string& variablename) override {
        if (variablename == "clock") {
            if (!clock) clock = std::make_shared<SystemTimeVar>(true);
            return clock;
        }
        if (variablename == "users") {
            if (!users) users = std::make_shared<LivePersonList>("users", records, true);
            return users;
        }
        return nullptr;
    }

    bool getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) override {
        if (constantname != "MYLIBCONSTANT") {
            value = makenullobject();
            return false;
        }
        value = makestringobject("my lib value", typetagnone);
        return true;
    }

    const UserFunction* finduserfunction(const std::string& functionname,
                                         int32_t argumentcount) override {
        return findextensionfunction(testlibraryfunctions, functions, functionname, argumentcount);
    }

    bool calluserfunction(const std::string& functionname, const OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error,
                          const ScriptPosition* /*position*/) override {
        if (functionname == "multiply" && arguments.size() >= 2) {
            return fold(arguments, 1.0, true, result, error);
        }
        if (functionname == "sum" && !arguments.empty()) {
            return fold(arguments, 0.0, false, result, error);
        }
        if (functionname == "newuser" && arguments.empty()) {
            result = makeobjectfromhandler(
                std::make_shared<LivePerson>(std::make_shared<liverecord>(), true));
            return true;
        }
        return false;
    }

    std::string getsummary() override {
        return "UserExtension " + name +
               "\n\nconstants:\nMYLIBCONSTANT\n\nlive variables:\nclock\nusers\n\n"
               "functions:\nsum(a,...)\nmultiply(a,b,...)\nnewuser()\n";
    }

    bool unittests(std::string& report) override {
        report.clear();
        return true;
    }

private:
    // The sum or the product of the arguments read as numbers; an integral result is a long.
    static bool fold(const OstrelObjectList& arguments, double start, bool multiply,
                     OstrelObjectPtr& result, std::string& error) {
        double total = start;
        for (const OstrelObjectPtr& argument : arguments) {
            double number = 0;
            if (!valuetodouble(argument, number, error)) return false;
            total = multiply ? number * total : total + number;
        }
        result = makenumberobject(total);
        return true;
    }

    // Shared with the users handler, which a host may hold after this object is gone.
    LiveRecordTablePtr records;
    ExtensionFunctionCache functions;
    OstrelDataHandlerPtr clock;
    OstrelDataHandlerPtr users;
};

}  // namespace

std::unique_ptr<OstrelUserExtension> makemodulelibrary() {
    return std::make_unique<OstrelTestLibrary>();
}

}  // namespace ostrel
