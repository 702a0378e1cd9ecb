// A debugger front end for tests: it answers the command prompts from a queue of lines (then
// always with `whenempty`, a quit unless set otherwise, so no test can hang at a stop) and
// writes everything it is shown into a transcript that outlives it. DebugSession runs a script
// under it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/interpreter/abstractdebugger.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/debuggerbase.h"
#include "engine/testsupport/scriptrun.h"

namespace ostrel::testing {

class ScriptedFrontEnd : public OstrelAbstractDebugger {
public:
    using Transcript = std::vector<std::string>;

    ScriptedFrontEnd(std::deque<std::string> commands, std::shared_ptr<Transcript> transcript)
        : commands(std::move(commands)), transcript(std::move(transcript)) {}
    ~ScriptedFrontEnd() override { record("destroyed"); }

    void attach(OstrelContextBase& /*context*/) override { record("attach"); }
    void detach(OstrelContextBase& /*context*/) override { record("detach"); }
    void showposition(const ScriptPosition& position, const std::string& sourcetext,
                      OstrelContextBase& /*context*/) override {
        record("stop " + std::to_string(position.line) + ": " + sourcetext);
    }
    void readcommand(std::string& command, OstrelContextBase& /*context*/) override {
        command = whenempty;
        if (!commands.empty()) {
            command = commands.front();
            commands.pop_front();
        }
        record("> " + command);
    }
    void printtext(const std::string& text) override { record(text); }
    void breakpointschanged(const ScriptPosition& position,
                            OstrelContextBase& /*context*/) override {
        record("breakpoints changed " + std::to_string(position.line));
    }
    void listsource(const std::string& filename, int32_t firstline, int32_t lastline,
                    OstrelContextBase& /*context*/) override {
        record("list " + filename + " " + std::to_string(firstline) + "-" +
               std::to_string(lastline));
    }

    void record(const std::string& line) { transcript->push_back(line); }

    std::deque<std::string> commands;
    std::string whenempty = "q";
    std::shared_ptr<Transcript> transcript;
};

// One context with a scripted front end; runs scripts in it and keeps the transcript.
class DebugSession {
public:
    explicit DebugSession(std::deque<std::string> commands = {})
        : transcript(std::make_shared<ScriptedFrontEnd::Transcript>()) {
        frontend = new ScriptedFrontEnd(std::move(commands), transcript);
        context.setdebugger(frontend, context);
        transcript->clear();
    }

    // Runs the script (cached under its name, so that source lines can be read) in the run
    // mode: the value's text, "<none>", or "<error> " and the full text of the error.
    std::string run(const std::string& script, int32_t mode = runmode_stepinto,
                    const std::string& name = "t.ostrel") {
        context.setrunmode(mode);
        const ScriptRun outcome =
            runtestscript(context, script, {.name = name, .cachesource = true});
        fatal = outcome.fatal;
        return outcome.failed ? outcome.result : outcome.text();
    }

    // The lines recorded since the last call, joined with "|".
    std::string take() {
        std::string text;
        for (const std::string& line : *transcript) {
            if (!text.empty()) text += "|";
            text += line;
        }
        transcript->clear();
        return text;
    }

    std::shared_ptr<ScriptedFrontEnd::Transcript> transcript;
    OstrelContextBase context;
    ScriptedFrontEnd* frontend = nullptr;  // owned by the context
    bool fatal = false;
};

}  // namespace ostrel::testing
