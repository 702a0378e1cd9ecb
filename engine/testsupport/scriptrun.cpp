// Script runs for tests: the preparation of the context, the parse, the run and what is kept
// of it.
#include "engine/testsupport/scriptrun.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/sysfunctions/installsystemfunctions.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"

namespace ostrel::testing {

CapturingContext::CapturingContext() {
    outstream = &output;
    errstream = &errors;
}

CapturingContext::~CapturingContext() {
    setoutputstream(nullptr);
    errstream = &std::cerr;
}

void CapturingContext::writelog(const std::string& text) {
    logged.push_back(text);
}

std::string ScriptRun::text() const {
    if (failed) return error;
    return hasvalue ? result : "<none>";
}

ScriptRun runtestscript(const std::string& script, const ScriptRunOptions& options) {
    CapturingContext context;
    return runtestscript(context, script, options);
}

namespace {

// The one place where a context gets what a test run needs before its script runs.
void preparecontext(OstrelContextBase& context, const ScriptRunOptions& options) {
    // Scripts under test call built-ins as the program's scripts do.
    installsystemfunctions();
    if (options.maxloopcount) context.maxloopcount = *options.maxloopcount;
    // Without a profile, as the program runs scripts; a setup may ask for one.
    context.setprofiling(false);
    if (options.setup) options.setup(context);
}

}  // namespace

ScriptRun runtestscript(OstrelContextBase& context, const std::string& script,
                        const ScriptRunOptions& options) {
    ScriptRun run;
    preparecontext(context, options);
    try {
        ScriptSource source{options.name, nullptr};
        source.settext(script);
        if (options.cachesource) context.addsourcetocache(source);
        ScriptParser parser(source);
        OstrelObjectPtr result;
        runscript(parser.parsescript(), result, &context);
        run.hasvalue = result != nullptr;
        if (result) run.result = result->tostring();
    } catch (const OstrelErrorException& error) {
        run.failed = true;
        run.fatal = error.fatal;
        run.error = error.getfulltext();
        run.result = "<error> " + run.error;
    }
    run.exitrequested = context.exitrequested;
    run.exitcode = context.exitcode;
    return run;
}

ScriptRun runtestscript(CapturingContext& context, const std::string& script,
                        const ScriptRunOptions& options) {
    // A context may run several scripts; the run keeps only what it added itself.
    const size_t outputstart = context.outputbuffer.str().size();
    const size_t errorstart = context.errorbuffer.str().size();
    const int32_t outputflushes = context.outputbuffer.flushes;
    const int32_t errorflushes = context.errorbuffer.flushes;
    const size_t loggedstart = context.logged.size();
    ScriptRun run = runtestscript(static_cast<OstrelContextBase&>(context), script, options);
    run.output = context.outputbuffer.str().substr(outputstart);
    run.errors = context.errorbuffer.str().substr(errorstart);
    run.outputflushes = context.outputbuffer.flushes - outputflushes;
    run.errorflushes = context.errorbuffer.flushes - errorflushes;
    run.logged.assign(context.logged.begin() + static_cast<std::ptrdiff_t>(loggedstart),
                      context.logged.end());
    return run;
}

void expectscripts(std::initializer_list<NamedScriptCase> cases, const ScriptRunOptions& options,
                   TablePlace table) {
    const ::testing::ScopedTrace trace(table.file, table.line, "the table of scripts");
    int row = 0;
    for (const NamedScriptCase& testcase : cases) {
        ++row;
        ScriptRunOptions named = options;
        named.name = testcase.name;
        EXPECT_EQ(runtestscript(testcase.script, named).result, testcase.expected)
            << "row " << row << " (" << testcase.name << "): " << testcase.script;
    }
}

}  // namespace ostrel::testing
