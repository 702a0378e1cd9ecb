// The one way tests run a script text: parsed under a source name and run in a fresh context,
// or in a context the test prepared, keeping everything the run left behind: the value's text,
// what went to the output and error streams (and how often each was flushed), the lines logged,
// how the run ended and the full text, with its position, of an error no script code caught.
// Tables of named scripts compare the suites' result form of each run.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/interpreter/contextbase.h"

namespace ostrel::testing {

// A text buffer that counts its flushes.
class FlushCountingBuffer : public std::stringbuf {
public:
    int32_t flushes = 0;

protected:
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

// A context that keeps what scripts print and log; tests that need a context of their own
// (other permissions, a clock, include files) derive from it.
class CapturingContext : public OstrelContextBase {
public:
    CapturingContext();
    // The base destructor releases the variables after the two streams are gone; anything a
    // value prints while it goes must not reach them.
    ~CapturingContext() override;
    void writelog(const std::string& text) override;

    FlushCountingBuffer outputbuffer;
    FlushCountingBuffer errorbuffer;
    std::ostream output{&outputbuffer};
    std::ostream errors{&errorbuffer};
    std::vector<std::string> logged;
};

struct ScriptRunOptions {
    // The source name: the file name in error positions and in the source cache.
    std::string name = "t";
    // Puts the source into the context's cache, so that its lines can be read back (code
    // positions, the debugger) as when the console runs a script.
    bool cachesource = false;
    // The loop limit for this run; the context's own when not given.
    std::optional<int64_t> maxloopcount = std::nullopt;
    // Runs on the context just before the script: variables, extensions, permissions.
    std::function<void(OstrelContextBase&)> setup = nullptr;
};

struct ScriptRun {
    // The value's text, empty for no value; after an uncaught error "<error> " and the
    // error's full text.
    std::string result;
    bool hasvalue = false;
    bool failed = false;
    bool fatal = false;
    std::string error;  // the full text of the uncaught error, with its position
    // What this run wrote; filled only when it ran in a capturing context.
    std::string output;
    std::string errors;
    int32_t outputflushes = 0;
    int32_t errorflushes = 0;
    std::vector<std::string> logged;
    bool exitrequested = false;
    int32_t exitcode = 0;

    // The value's text, "<none>" for no value, or the error's full text.
    std::string text() const;
};

// Runs the script in a fresh capturing context.
ScriptRun runtestscript(const std::string& script, const ScriptRunOptions& options = {});
// Runs the script in the given context, which keeps its streams.
ScriptRun runtestscript(OstrelContextBase& context, const std::string& script,
                        const ScriptRunOptions& options = {});
// Runs the script in the given capturing context and keeps what this run printed and logged.
ScriptRun runtestscript(CapturingContext& context, const std::string& script,
                        const ScriptRunOptions& options = {});

// Where a case table stands in its test file, taken from the caller by the default arguments:
// a failing row names it. (std::source_location is not there for every compiler the project
// builds with.)
struct TablePlace {
    TablePlace(const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : file(file), line(line) {}
    const char* file;
    int line;
};

// One script, the source name it runs under and the result text it must give.
struct NamedScriptCase {
    const char* name;
    const char* script;
    const char* expected;
};

// Runs every case under its own name in a fresh context (the options give everything but the
// name) and reports each difference with the place of the table, the row's number, its name
// and its script.
void expectscripts(std::initializer_list<NamedScriptCase> cases,
                   const ScriptRunOptions& options = {}, TablePlace table = {});

}  // namespace ostrel::testing
