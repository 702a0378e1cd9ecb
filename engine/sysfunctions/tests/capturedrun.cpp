// Scripts run in a capturing context.
#include "engine/sysfunctions/tests/capturedrun.h"

#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"

namespace ostrel::calltest {

CapturedRun runcaptured(const std::string& script) {
    CapturingContext context;
    CapturedRun run;
    // Parsing stands inside the try block as well, so a syntax error comes back as a result text
    // just like an error at run time.
    try {
        ScriptSource source{"t", nullptr};
        source.settext(script);
        ScriptParser parser(source);
        // Declared inside the try block, so the value is released before the streams are read and
        // while the context is still alive.
        OstrelObjectPtr result;
        runscript(parser.parsescript(), result, &context);
        if (result) run.result = result->tostring();
    } catch (const OstrelErrorException& error) {
        run.result = "<error> " + error.getfulltext();
        run.fatal = error.fatal;
    }
    // Read on both paths, so whatever a script printed before its error is kept.
    run.output = context.outputbuffer.str();
    run.errors = context.errorbuffer.str();
    run.outputflushes = context.outputbuffer.flushes;
    run.errorflushes = context.errorbuffer.flushes;
    run.logged = context.logged;
    run.exitrequested = context.exitrequested;
    run.exitcode = context.exitcode;
    return run;
}

}  // namespace ostrel::calltest
