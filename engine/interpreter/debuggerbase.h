// OstrelDebuggerBase: the debugger state that every script context carries as its first base,
// with the evaluation hooks the interpreter calls around every node.
//
// The before-hook decides by the run mode, the breakpoints and the run-to target whether the run
// stops; the after-hook stops after a node that changed a watched variable; the exception hook
// stops where an error is raised. At a stop the base shows the position through the attached
// front end (an OstrelAbstractDebugger) and reads and executes command lines until one resumes
// or quits the run. While nobody debugs (run mode 0) the hooks only keep the bookkeeping that
// the code-position script functions read: the breakable nodes and the index of the one
// evaluated last.
//
// The operations on breakpoints and watches live in breakpoints.cpp, the commands in
// debuggercommands.cpp.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/interpreter/abstractdebugger.h"
#include "engine/interpreter/breakpointtable.h"
#include "engine/syntax/expressionbase.h"
#include "engine/syntax/scriptsource.h"
#include "utility/recentcache.h"

namespace ostrel {

// The run modes of the debugger, set by `setrunmode`.
enum DebuggerRunMode : int32_t {
    runmode_run = 0,        // never stops; watches and the exception hook are off too
    runmode_runtonode = 1,  // stops only at runtotarget
    runmode_continue = 2,   // stops at breakpoints whose condition holds
    runmode_stepinto = 3,   // stops at the next breakable node
    runmode_stepover = 4,   // stops at the next breakable node on another line
    runmode_return = 5,     // a call returning below returnscopedepth switches to step into
};

class OstrelDebuggerBase {
public:
    OstrelDebuggerBase();
    OstrelDebuggerBase(const OstrelDebuggerBase&) = delete;
    OstrelDebuggerBase& operator=(const OstrelDebuggerBase&) = delete;
    // Destroys the attached front end without detaching it.
    virtual ~OstrelDebuggerBase();

    // Milliseconds of a monotonic clock, 64 bits wide so that it never wraps; node times and
    // the time functions read it.
    virtual int64_t currentticks();
    // The profile report (profiler.h): one line per entry, and the report of a tree's
    // evaluated nodes sorted by a key word, at most maxentries lines.
    virtual std::string profiletext(const std::vector<struct ProfileEntry>& entries);
    virtual std::string profilesummary(const ExpressionPtr& root, const std::string& sortkey,
                                       uint32_t maxentries);

    // Before every node evaluation and every queued postfix operation. Raises the fatal
    // "aborted by user" when the user quits at a stop here, or a stop was requested.
    virtual void beforeevaluate(OstrelExpressionBase& node, OstrelContextBase& context);
    // After every node evaluation, a failed one too (then with an empty value). Raises the
    // catchable "aborted by user" when the user quits at a watch stop.
    virtual void afterevaluate(OstrelExpressionBase& node, const OstrelObjectPtr& value,
                               OstrelContextBase& context);
    // Sees every error a node raises with a context, just before it is thrown: the position
    // text, a blank and the message.
    virtual void onexception(const std::string& message, OstrelContextBase* context,
                             const ScriptPosition& position);

    // Whether evaluatenode must count and time every node and call the hooks around it. Only
    // the profile, the trace and a run mode other than plain run need them: breakpoints and
    // watches act only in those modes. Kept, and renewed by every change of the three, since
    // the plain path asks it many times for every node.
    bool isinstrumented() const { return instrumented; }
    int32_t runmode() const { return runmodevalue; }
    void setrunmode(int32_t mode) {
        runmodevalue = mode;
        renewinstrumented();
    }
    // Writes a log line before every node.
    bool traceflag() const { return traceflagvalue; }
    void settraceflag(bool flag) {
        traceflagvalue = flag;
        renewinstrumented();
    }
    // Counts and times every node for the profile report. On unless whoever sets up the run
    // wants no report: a context made anywhere else (an embedding program, a test) keeps every
    // figure and every hook call that its overrides may count on.
    bool profiling() const { return profilingvalue; }
    void setprofiling(bool flag) {
        profilingvalue = flag;
        renewinstrumented();
    }
    // Ends the run from outside, as a quit at a stop does: the next node evaluated raises the
    // fatal "aborted by user" (a plain run takes the hooks from then on), and sleep, wait and the
    // message loop end at once with it. For a program that lets its window's events through
    // while a script runs, whose close box must end any run. Never cleared: the run is over.
    void requeststop() {
        stoprequestedvalue = true;
        renewinstrumented();
    }
    bool stoprequested() const { return stoprequestedvalue; }
    // An error that arose where nothing may throw (a module's release in a destructor): with
    // raise, and none pending yet, the next node evaluated raises it, catchable, as an error of
    // its own; otherwise (one pending already, or the script's own error unwinding it) the next
    // node writes it as a line on the run's error stream, as whoever ends the run does with
    // what is still left (takelatererror, writelaterlines). Unchecked by the sanitizer's
    // dynamic-type check, and calling nothing of this class, since the check would bring its
    // type information, and with it the whole evaluator, into every extension module (a module
    // reports the release of another module's object here).
    __attribute__((no_sanitize("vptr"))) void raiselater(std::string message, bool raise) {
        if (raise && latererror.empty()) {
            latererror = std::move(message);
        } else {
            laterlines.push_back(std::move(message));
        }
        instrumented = true;
    }
    // Writes the lines raiselater left for the error stream and forgets them.
    void writelaterlines(std::ostream& stream);
    // The error raiselater left pending, emptied; the empty text when there is none.
    std::string takelatererror() {
        std::string message = std::move(latererror);
        latererror.clear();
        renewinstrumented();
        return message;
    }
    // Throws the fatal "aborted by user" once a stop was requested, without a position: the
    // node being evaluated places it.
    void endifstopped() const;
    // What the before-hook keeps also while nobody debugs: the index of the breakable node
    // evaluated last, which the code-position script functions read. False for a node that
    // is not breakable or not in the list (nodes of text run by eval are not).
    bool notebreakablenode(const OstrelExpressionBase& node) {
        // A node is breakable or not for good once parsed: one that is not is marked in its
        // memo, so that its next evaluation asks no virtual question.
        if (node.breakablelistowner == notbreakablememo) return false;
        if (!node.isbreakable()) {
            node.breakablelistowner = notbreakablememo;
            return false;
        }
        int32_t index = -1;
        if (!findbreakablenode(&node, index)) return false;
        noted = {};
        currentbreakableindex = index;
        return true;
    }
    // notebreakablenode for the plain run, which nobody watches node by node: a node whose
    // memo places it in the list is only remembered with that place, checked when someone
    // asks for the index (currentbreakable), so that every statement costs two stores.
    void notebreakablenodelater(const OstrelExpressionBase& node) {
        if (node.breakablelistowner == notbreakablememo) return;
        if (breakablelistidentity != 0 && node.breakablelistowner == breakablelistidentity) {
            noted = {&node, node.breakablelistindex};
            return;
        }
        notebreakablenode(node);
    }
    // The index of the breakable node evaluated last; -1 before the first.
    int32_t currentbreakable() const {
        // The remembered place holds while its entry is still that node; the node itself is
        // not read, as it may be gone with a replaced list.
        if (noted.node != nullptr) {
            if (listholdsat(noted.index, noted.node)) currentbreakableindex = noted.index;
            noted = {};
        }
        return currentbreakableindex;
    }

    // ---- The front end ----

    // Detaches and destroys the attached front end, then takes ownership of the new one (null
    // allowed) and attaches it.
    void setdebugger(OstrelAbstractDebugger* newfrontend, OstrelContextBase& context);
    OstrelAbstractDebugger* getdebugger() const { return frontend.get(); }
    // Makes the node the current one and shows it with its trimmed source text. Nothing for a
    // null node or context.
    void showposition(const ExpressionPtr& node, OstrelContextBase* context);
    // Shows the breakable node that stands at the position, when there is one.
    void showpositionat(const ScriptPosition& position, OstrelContextBase* context);
    void readcommand(std::string& text, OstrelContextBase& context);
    void printtext(const std::string& text);
    // Nothing for a null context.
    void listsource(const std::string& filename, int32_t firstline, int32_t lastline,
                    OstrelContextBase* context);

    // ---- Breakable nodes ----

    // The index of the first entry of `breakablenodes` that is this very node; -1 and false
    // for a null node or one that is not there.
    bool findbreakablenode(const OstrelExpressionBase* node, int32_t& index) const {
        // The node's memo, as the full search below checks it, without the call.
        if (node != nullptr && breakablelistidentity != 0 &&
            node->breakablelistowner == breakablelistidentity &&
            indexedbreakablecount <= breakablenodes.size()) {
            const int32_t memo = node->breakablelistindex;
            if (listholdsat(memo, node)) {
                index = memo;
                return true;
            }
        }
        return searchbreakablenode(node, index);
    }
    // The first node on the line of the file (empty: the current node's file; empty too: any
    // file). Files match by full name or by the part after the last "\", "/" or ":".
    bool searchbreakablenode(const OstrelExpressionBase* node, int32_t& index) const;
    // Whether entry `index` of `breakablenodes` is this very node.
    bool listholdsat(int32_t index, const OstrelExpressionBase* node) const {
        return index >= 0 && static_cast<size_t>(index) < breakablenodes.size() &&
               breakablenodes[static_cast<size_t>(index)].get() == node;
    }
    bool findbreakablenodeatline(int32_t& index, int32_t line, const std::string& filename) const;
    // The last node on the position's line that begins at or before its column.
    bool findbreakablenodeatposition(const ScriptPosition& position, int32_t& index) const;
    // Both indices valid and the nodes on the same line of the same file.
    bool issamesourceposition(int32_t first, int32_t second) const;

    // ---- Breakpoints and watches ----

    // Sets or replaces the node's breakpoint and tells the front end; false for a null node.
    bool setbreakpoint(const ExpressionPtr& node, const std::string& condition,
                       OstrelContextBase& context);
    void removebreakpoint(const ExpressionPtr& node, OstrelContextBase& context);
    bool findbreakpoint(const OstrelExpressionBase* node, std::string& condition) const;
    // The condition of the first breakpoint on that line of exactly that file.
    bool getbreakpointcondition(const std::string& filename, int32_t line,
                                std::string& condition) const;
    // Whether a breakpoint with this condition stops the run; prints why it does.
    bool checkbreakpointcondition(OstrelContextBase& context, const std::string& condition);
    // False for a name that is not an identifier once every "::" is taken out.
    bool addvariablewatch(const std::string& name);
    void removevariablewatch(const std::string& name);
    // The watched names changed since the last stop, in watch order.
    bool changedwatchedvariables(std::vector<std::string>& names,
                                 const OstrelContextBase& context) const;

    // ---- Stops and expressions ----

    // Reads and executes commands until one resumes or quits the run; returns that result.
    DebuggerCommandResult debuggercommandloop(OstrelContextBase& context);
    // Runs script text in the stopped context without stopping; what it printed becomes the
    // value when it has none. The run mode, depths, return flag and output stream are put back.
    bool evaluatedebuggerexpression(OstrelObjectPtr& value, const std::string& text,
                                    OstrelContextBase* context, std::string& error);
    // The same, giving the value's text (empty without a value).
    bool evaluatedebuggerexpressiontext(OstrelContextBase& context, const std::string& text,
                                        std::string& valuetext, std::string& error);

    // ---- State ----

    // Breakpoints by node, with their condition text (empty: always), and by file and line.
    BreakpointTable breakpoints;
    // Watched variable names, as typed.
    std::set<std::string> watchedvariables;
    // Every breakable node of every tree run at eval depth 0, in depth-first order; only grows.
    ExpressionList breakablenodes;
    // The node runmode_runtonode waits for.
    ExpressionPtr runtotarget;
    // The scope count at the debugger's Return command.
    int32_t returnscopedepth = 0;
    // Above 0 while text run by eval (or by the debugger) runs.
    int32_t evaldepth = 0;
    // Above 0 while the debugger evaluates an expression; eval then leaves its cache alone.
    int32_t debuggerevaldepth = 0;
    // Indices into breakablenodes of the calls now running, outermost first.
    std::vector<int32_t> callstack;
    // The trees of texts that eval parsed, by text; only the most recently used are kept, so
    // a script that evaluates ever new texts does not grow without end.
    static constexpr size_t evalcachecapacity = 1000;
    vivuzaderez::RecentlyUsedCache<std::string, ExpressionPtr> evalcache{evalcachecapacity};
    // The node last shown at a stop.
    ExpressionPtr currentnode;
    // Where the next List without a line number starts.
    ExpressionPtr listposition;
    // How many breakable nodes a List without a line number covers.
    int32_t listlinecount = 10;
    std::unique_ptr<OstrelAbstractDebugger> frontend;
    // The last command executed at a stop; a quit keeps the exception hook out of the command
    // loop while "aborted by user" travels up.
    DebuggerCommandResult lastcommandresult;
    // Folders searched for extension modules, in the order added.
    std::vector<std::string> libraryfolders;

private:
    void renewinstrumented() {
        instrumented = profilingvalue || traceflagvalue || runmodevalue != runmode_run ||
                       stoprequestedvalue || !latererror.empty() || !laterlines.empty();
    }
    int32_t runmodevalue = runmode_run;
    bool traceflagvalue = false;
    bool profilingvalue = true;
    bool stoprequestedvalue = false;
    std::string latererror;
    std::vector<std::string> laterlines;
    bool instrumented = true;

    // The front end, or "no debugger found".
    OstrelAbstractDebugger& requirefrontend() const;
    // Shows the node and runs the command loop; true when the user quit.
    bool stopat(const ExpressionPtr& node, OstrelContextBase& context);

    mutable std::unordered_map<const OstrelExpressionBase*, int32_t> breakableindex;
    mutable size_t indexedbreakablecount = 0;
    // Tells this state's memos in the nodes (breakablelistowner) from those of any other
    // context that runs the same tree; renewed whenever the index is rebuilt.
    mutable uint64_t breakablelistidentity = 0;
    // The index currentbreakable answers, and the node noted later than it was worked out.
    struct NotedBreakable {
        const OstrelExpressionBase* node = nullptr;
        int32_t index = -1;
    };
    mutable int32_t currentbreakableindex = -1;
    mutable NotedBreakable noted;
    // The memo of a node that is not breakable; no state's identity ever reaches it.
    static constexpr uint64_t notbreakablememo = UINT64_MAX;
};

}  // namespace ostrel
