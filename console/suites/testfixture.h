// The fixture every script test case runs in: TestContext, a script context that keeps what the
// script prints and logs as text, answers the include file "myinclude.ostrel" from memory and
// stops loops after 100 passes; and TestUserExtension "usertest", registered on every test
// context, which offers the constant MYUSERCONSTANT, the live variables "tickcount" and
// "persons" (the live test records) and the functions cube(x) and newperson().
//
// The test context keeps the base context's file and command permissions: a script case may
// write only under the temporary folder and may start no command.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "console/suites/liverecords.h"
#include "engine/interpreter/contextbase.h"

namespace ostrelunittests {

// The name under which every test context registers its test extension.
inline constexpr const char* testextensionname = "usertest";
// The one include file a test context serves from memory, and its text.
inline constexpr const char* testincludename = "myinclude.ostrel";
inline constexpr const char* testincludetext =
    "// include filen myinclude.ostrel\nfunction myincludedfunc(x) { return sqrt(x); }";

class TestUserExtension : public ostrel::OstrelUserExtension {
public:
    explicit TestUserExtension(const std::string& extensionname);
    ~TestUserExtension() override;

    bool existslivevariable(const std::string& variablename) override;
    // A new handler on every call; every "persons" handler sees the one table.
    ostrel::OstrelDataHandlerPtr livevariable_create(const std::string& variablename) override;
    bool existsconstant(const std::string& constantname) override;
    bool getconstantvalue(const std::string& constantname, ostrel::OstrelObjectPtr& value) override;
    const ostrel::UserFunction* finduserfunction(const std::string& functionname,
                                                 int32_t argumentcount) override;
    bool calluserfunction(const std::string& functionname,
                          const ostrel::OstrelObjectList& arguments,
                          ostrel::OstrelObjectPtr& result, std::string& error,
                          const ostrel::ScriptPosition* position) override;
    std::string getsummary() override;
    // Checks the constant's text on a registry of its own; the report is that registry's.
    bool unittests(std::string& report) override;

    const LiveRecordTablePtr& getrecords() const { return records; }

private:
    bool callcube(const ostrel::OstrelObjectList& arguments, ostrel::OstrelObjectPtr& result,
                  std::string& error);

    std::unique_ptr<ostrel::UserFunction> cubefunction;
    std::unique_ptr<ostrel::UserFunction> newpersonfunction;
    LiveRecordTablePtr records;
};

class TestContext : public ostrel::OstrelContextBase {
public:
    TestContext();
    ~TestContext() override;

    // Keeps only the last text; nothing reaches the program's log file.
    void writelog(const std::string& text) override;
    bool loadincludesource(const std::string& includename, const std::string& folder,
                           ostrel::ScriptSource& source, std::string& error) override;
    bool loadlibrarymodule(const std::string& path, std::string& error) override;

    std::ostringstream outputstream;
    std::ostringstream errorstream;
    std::string logtext;
};

}  // namespace ostrelunittests
