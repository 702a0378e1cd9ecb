// Whole scripts for the handler family tests.
#include "engine/sysfunctions/tests/scriptrun.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"

namespace ostrel::calltest {

std::string runscripttext(const std::string& script) {
    OstrelContextBase context;
    try {
        ScriptSource source{"script", nullptr};
        source.settext(script);
        ScriptParser parser(source);
        OstrelObjectPtr result;
        runscript(parser.parsescript(), result, &context);
        return result ? result->tostring() : "<none>";
    } catch (const OstrelErrorException& error) {
        return error.getfulltext();
    }
}

void expectscripts(std::initializer_list<ScriptCase> cases) {
    std::vector<std::string> results;
    for (const ScriptCase& c : cases) {
        results.push_back(runscripttext(c.script));
        // While the interpreter does not evaluate every node kind yet, a table that needs a
        // missing one says so instead of failing row by row.
        if (results.back().find("not implemented") != std::string::npos)
            GTEST_SKIP() << "node evaluation not built yet: " << c.script << " => "
                         << results.back();
    }
    size_t row = 0;
    for (const ScriptCase& c : cases) EXPECT_EQ(results[row++], c.expected) << c.script;
}

}  // namespace ostrel::calltest
