// OstrelContextBase: the state of one script run and the object through which everything that
// runs a script talks to the interpreter: the scope stack with the variables and script
// functions, the run-control flags, the registered extensions, options and script parameters,
// the loop and recursion limits, the file and command permissions, the output and error
// streams, the include folders and the source cache, the settings path, the MIDI output handle
// and the unit-test object of the run.
//
// Its first base is the debugger base; its second is the extension interface, which the context
// answers by asking its registered extensions in registration order.
//
// OstrelConstContext is the context in which the parser evaluates the constant bounds of number
// ranges: nothing with a side effect may run there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/interpreter/debuggerbase.h"
#include "engine/interpreter/extensioninterface.h"
#include "engine/interpreter/largestack.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/scope.h"
#include "engine/syntax/scriptsource.h"
#include "engine/syntax/variablelookupcache.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "utility/dates.h"

namespace vivuzaderez {
class vyunittest;
}

namespace ostrel {

class OstrelGotoStatement;

class OstrelContextBase : public OstrelDebuggerBase, public OstrelUserExtension {
public:
    OstrelContextBase();
    ~OstrelContextBase() override;

    // ---- Operations a derived context may replace ----

    // Appends the text as one line to the program's log file.
    virtual void writelog(const std::string& text);
    // Seconds since 1970 by the system's clock, and the local date and time of day of that
    // moment: the time functions read the clock here and nowhere else, as they read elapsed
    // times from currentticks.
    virtual int64_t currentseconds();
    virtual vivuzaderez::LocalDateTime localnow();
    // How sleep lets one slice of its time pass: the base blocks the thread. A context whose run
    // can be stopped from outside (requeststop) may return early once it is.
    virtual void sleepslice(int32_t milliseconds);
    // How wait lets one slice of its time pass: the base waits in the message queue, where the
    // window messages arrive meanwhile. The same early return.
    virtual void waitslice(int32_t milliseconds);
    // May the script access the path? mode 'r' read, 'i' read an include file or information
    // about a file, 'w' write (create, replace, move, delete), 'a' append. The base lets a
    // script read anywhere and write only under the temporary folder, and refuses any path
    // with a NUL byte.
    virtual bool checkfileaccess(const std::string& path, char mode);
    // May the script start the command? The base refuses every command.
    virtual bool checkexecutecommand(const std::string& command, std::string& error);
    // Queues a postfix ++/-- on the current scope, run when the statement has finished.
    virtual void queuepostexpression(ExpressionPtr node);
    virtual bool definevariable(std::string_view name, const OstrelObjectPtr& value,
                                std::string& error, bool reuse);
    // definevariable without reuse, for a value that nobody else holds (a fresh copy): the
    // value itself becomes the variable instead of lending its data to a new one. markedstamp
    // as for markboundvariablechanged.
    bool adoptvariable(std::string_view name, OstrelObjectPtr value, std::string& error,
                       uint32_t* markedstamp = nullptr);
    virtual bool bindvariable(std::string_view name, const OstrelObjectPtr& value,
                              std::string& error, bool searchoutward);
    virtual bool setvariabletext(std::string_view name, const std::string& text, std::string& error,
                                 bool searchoutward, bool byreference);
    virtual bool setvariable(std::string_view name, const OstrelObjectPtr& value,
                             std::string& error, bool searchoutward, bool byreference,
                             bool definewhenmissing);
    virtual bool getvariabletext(std::string_view name, std::string& text, std::string& error,
                                 bool searchoutward);
    virtual bool getvariable(std::string_view name, OstrelObjectPtr& value, std::string& error,
                             bool searchoutward);
    // The file of an extension module: the name when it is an absolute path of a file, else
    // the name (".so" added when it has no dot) in the program's folder, the library folders,
    // the current folder, the folders of the cached sources and the folders of PATH. A file
    // that another user than root owns or may change, or may swap for another, is passed over
    // (vivuzaderez::trustoffile); when nothing is found, path names the first one passed over,
    // or is empty.
    virtual bool findlibraryfile(const std::string& libraryname, std::string& path);
    // Loads the module file, initialises it and registers it as an extension. A context that
    // hosts no modules refuses with "cannot load library: " and the path.
    virtual bool loadlibrarymodule(const std::string& path, std::string& error);
    // How include obtains a source; the base reads the file (readincludefile).
    virtual bool loadincludesource(const std::string& includename, const std::string& folder,
                                   ScriptSource& source, std::string& error);
    virtual bool exitscript(int32_t code, std::string& error);
    virtual bool readincludefile(const std::string& includename, const std::string& folder,
                                 ScriptSource& source, std::string& error);
    // The file an include names: beside the including file (in folder), else in the include
    // folders, else the name itself (relative to the current folder). As for a module, a file
    // that another user than root owns or may change, or may swap for another, is passed over;
    // when nothing is found, path names the first one passed over (or is empty) and the error
    // names it too.
    virtual bool findincludefile(const std::string& includename, const std::string& folder,
                                 std::string& path, std::string& error);
    // May the built-in function of that name run in this context? Every one may, except in
    // the constant context.
    virtual bool checksystemfunction(const std::string& functionname, std::string& error);

    // ---- The extension role: forwarded to the registered extensions in order ----

    bool existslivevariable(const std::string& variablename) override;
    OstrelDataHandlerPtr livevariable_create(const std::string& variablename) override;
    bool existsconstant(const std::string& constantname) override;
    bool getconstantvalue(const std::string& constantname, OstrelObjectPtr& value) override;
    const UserFunction* finduserfunction(const std::string& functionname,
                                         int32_t argumentcount) override;
    bool calluserfunction(const std::string& functionname, const OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error,
                          const ScriptPosition* position) override;
    bool unittests(std::string& report) override;

    // Appends an extension; the context owns it from then on.
    void registerextension(std::unique_ptr<OstrelUserExtension> extension);
    // The first extension whose file title equals that of the name, ignoring case.
    OstrelUserExtension* findextension(const std::string& extensionname) const;

    // ---- Scopes ----

    // Inline, with popscope: every call pushes and pops two scopes.
    void pushscope(std::string_view scopename) {
        if (static_cast<size_t>(depth) == scopes.size()) addscope(scopename);
        OstrelScope& scope = *scopes[depth];
        // A recursion pushes the same names at the same depths again and again.
        scope.rename(scopename);
        if (scopename.empty()) {
            scope.variables.setglobal(depth == 0);
        } else {
            const bool global = depth == 0 || OstrelScope::isglobalname(scopename);
            scope.variables.setglobal(global);
            scope.outerframe = framebase;
            framebase = depth;
            layout.renew(global);
        }
        ++depth;
    }
    // Releases the innermost scope's variables, functions and queued operations.
    void popscope() {
        if (depth == 0) return;
        --depth;
        OstrelScope& scope = *scopes[depth];
        if (!scope.name.empty()) {
            framebase = scope.outerframe;
            // Variables leave through the table, which renews the stamp itself.
            if (scope.variables.empty()) layout.renew(scope.variables.isglobal());
        }
        scope.reset();
    }
    // The layout of the stack as a call begins, for returnedto when it has ended.
    struct LayoutMark {
        uint64_t current;
        uint64_t globals;
    };
    LayoutMark layoutmark() const { return {layout.current, layout.globals}; }
    // A call's scopes are gone again, and the stack is as it was at the mark: a call changes no
    // scope below its own but the global ones. While those are unchanged too, the lookups made
    // under the mark's stamp hold again, so the caller's variables are found without a search.
    void returnedto(const LayoutMark& mark) {
        if (layout.globals == mark.globals) layout.current = mark.current;
    }
    // A script function's body is about to run: its parameters are bound in the scope of its
    // name, an empty scope above it. Every call of that record lays its frame out alike, and
    // lookups in a frame are kept relative to the frame's base; so while the global scopes are
    // unchanged, each call takes the stamp of the earlier ones, and the lookups made in those
    // hold at once, at any depth.
    void enterfunctionbody(const UserFunction& function) {
        FrameStamp& remembered =
            framestamps[(reinterpret_cast<uintptr_t>(&function) >> 4) % framestamps.size()];
        if (remembered.function == &function && remembered.globals == layout.globals) {
            layout.current = remembered.stamp;
            return;
        }
        remembered = {&function, layout.globals, layout.current};
    }
    // The number of scopes; this, currentscope and globalscope create the root "::" first
    // when the stack is empty. A scope reference stays valid until that scope is popped.
    int32_t scopedepth() {
        if (depth == 0) pushscope("::");
        return depth;
    }
    OstrelScope& currentscope() {
        if (depth == 0) pushscope("::");
        return *scopes[depth - 1];
    }
    OstrelScope& globalscope() {
        if (depth == 0) pushscope("::");
        return *scopes[0];
    }
    // Scope i of the stack, 0 the root; i must be below scopedepth().
    OstrelScope& scopeat(int32_t index) { return *scopes[index]; }
    // The scope of the running function call: the innermost above the root with a name.
    OstrelScope* findfunctionscope();
    static bool holdsvalue(const OstrelScope& scope, const OstrelObject* value) {
        return scope.variables.holds(value);
    }

    // ---- Variables ----

    OstrelScope* findvariablescope(std::string_view name, bool searchoutward);
    OstrelObjectPtr findvariable(std::string_view name, bool searchoutward);
    // findvariable searching outward, for a node that looks up the same name again and again:
    // the place found is kept in the cache and taken as it is while no scope has gained or
    // lost a variable and no function or global scope has come or gone since.
    OstrelObjectPtr findvariable(std::string_view name, VariableLookupCache& cache) {
        if (OstrelObjectPtr* slot = findvariableslot(name, cache)) return *slot;
        return makelivevariable(name);
    }
    // The same search, giving the variable's slot in its table instead of a new reference to
    // its value: null where no table holds the name (findvariable would look for a live
    // variable then). The slot stays valid until a table gains or loses a name.
    OstrelObjectPtr* findvariableslot(std::string_view name, VariableLookupCache& cache) {
        if (cachevariablelookups && cache.context == this && cache.generation == layout.current) {
            // The stamp alone vouches for the place; the bounds keep a cache that outlived its
            // context harmless.
            const int32_t index = cache.scope + (framebase & cache.framemask);
            if (index < depth) {
                VariableTable& table = scopes[index]->variables;
                if (cache.position < table.size()) return &table.valueat(cache.position);
            }
        }
        return findvariableuncached(name, cache);
    }
    // A new object for the live variable of an extension, empty when there is none and for
    // an empty or qualified name.
    OstrelObjectPtr makelivevariable(std::string_view name);
    // Lets the randomised tests compare runs with and without the lookup cache.
    bool cachevariablelookups = true;
    // The root scope's variable of that name.
    OstrelObjectPtr getglobalvariable(std::string_view name);
    // Removes a variable found searching outward; succeeds also when there is none.
    bool undefinevariable(std::string_view name, std::string& error);
    void markvariablechanged(std::string_view name);
    // The same for the variable's own name (or its variable part), which an assignment marks
    // again and again: remembered in the variable, so that a repeated mark costs no search.
    void markvariablechanged(OstrelObject& variable, std::string_view name) {
        if (ismarkedchanged(variable)) return;
        markvariablechanged(name);
        variable.setchangestamp(changedstamp);
    }
    // The same for a name just bound in the current scope. A caller that keeps a stamp for the
    // name (see UserFunction) passes it: the name is then marked without a search while the
    // stamp is current, and the stamp kept up to date. A template, so that a caller's string
    // becomes a view only where a mark is made: a call binds with the stamp current nearly
    // always.
    template <class Name>
    void markboundvariablechanged(const Name& name, uint32_t* markedstamp) {
        if (markedstamp != nullptr && *markedstamp == changedstamp) return;
        markvariablechanged(name);
        if (markedstamp != nullptr) *markedstamp = changedstamp;
    }
    // Whether the variable's name is in the record already, so that a caller may skip working
    // out the name to mark.
    bool ismarkedchanged(const OstrelObject& variable) const {
        return variable.getchangestamp() == changedstamp;
    }
    // The value a function returns: an r-value copy when it is one of the current scope's
    // variables, else the value itself.
    OstrelObjectPtr copyiflocalvariable(const OstrelObjectPtr& value);
    // The value a function returns when it is one of the function's own variables holding a
    // plain text that nobody else holds: its scopes go when the call ends, so the value itself
    // becomes the r-value result (no name, not an l-value) and true; false, with nothing
    // changed, for anything else and whenever the hooks could still look at the variable.
    bool takereturnedlocal(const OstrelObjectPtr& value);

    // Applies the postfix operations queued on the current scope, after the statement node;
    // keeps them queued when an application fails.
    // Inline for the common case of nothing queued, which nearly every statement meets.
    void runpostexpressions(const ExpressionPtr& statement) {
        if (depth > 0 && scopes[depth - 1]->postexpressions.empty()) return;
        runqueuedpostexpressions(statement);
    }
    void clearpostexpressions() {
        ExpressionList& queued = currentscope().postexpressions;
        if (!queued.empty()) queued.clear();
    }
    // Queued postfix operations that have run, kept for the next ones: i++ in a loop then
    // queues without allocating.
    std::vector<std::shared_ptr<OstrelPostExpression>> sparepostexpressions;
    // Argument lists of finished calls, their values released, kept with their storage for the
    // next calls.
    std::vector<OstrelObjectList> spareargumentlists;

    // ---- Script functions ----

    const UserFunction* findscopefunction(const OstrelScope& scope, std::string_view name,
                                          int32_t count) const;
    const UserFunction* findscriptfunction(std::string_view name, int32_t count);
    // The same for a call site that asks with the same name and count again: the record found
    // last, while the root's functions are as they were (inline: every call asks).
    const UserFunction* findscriptfunction(std::string_view name, int32_t count,
                                           FunctionLookupCache& cache) {
        if (depth != 0 && cache.scope == scopes[0].get() &&
            cache.version == scopes[0]->functionsversion) {
            return static_cast<const UserFunction*>(cache.function);
        }
        return findscriptfunctionuncached(name, count, cache);
    }
    bool isscriptfunctiondefined(std::string_view name, int32_t count);
    // The argument counts under which the name can be called, script functions and built-ins,
    // sorted ascending; false when there are none.
    bool getfunctionarities(const std::string& functionname, int32_t minimum, int32_t maximum,
                            std::vector<int32_t>& counts);

    // ---- Options, parameters, limits ----

    bool applyoptions(const std::map<std::string, std::string>& newoptions, std::string& error);
    bool setscriptparameters(const std::vector<std::string>& parameters, std::string& error);
    std::vector<std::string> getscriptparameters() const { return scriptparameters; }
    std::map<std::string, std::string> getoptions() const { return options; }
    std::string getsettingspath() const { return settingspath; }
    static std::string getversion();

    // ---- Streams, log, unit tests, MIDI ----

    // A null stream restores standard output.
    void setoutputstream(std::ostream* stream);
    // A null stream restores standard error.
    void seterrorstream(std::ostream* stream);
    std::ostream& getoutputstream() const { return *outstream; }
    std::ostream& geterrorstream() const { return *errstream; }
    // Made on first use.
    vivuzaderez::vyunittest& getunittest();
    // Opens MIDI output device 1, else 0; 0 with the error when neither opens.
    int64_t openmidioutput(std::string& error);

    // ---- Include folders and the source cache ----

    bool addincludefolder(const std::string& folder, std::string& error);
    // The first cached source of exactly that file name.
    bool findcachedsource(const std::string& filename, ScriptSource& source) const;
    void addsourcetocache(const ScriptSource& source);
    // The parsed tree of an include file's source, parsed once for as long as the text is the
    // one it was parsed from: a file included again and again runs the same tree, and holds no
    // more memory than once. A syntax error is thrown as the parser throws it.
    ExpressionPtr includedtree(const ScriptSource& source);
    // The source line that holds the position, from its first character, without the line
    // feed and without white space at its end.
    bool getsourceline(const ScriptPosition& position, std::string& text) const;

    // ---- Run state ----

    bool returnpending = false;
    bool breakpending = false;
    bool continuepending = false;
    bool exitrequested = false;
    int32_t exitcode = 0;
    // A write to an open file failed where no call of the script could report it (when its last
    // value went, or at the end of the run): the error stream has told which.
    bool filewritefailed = false;
    // A goto whose label has not been found yet; not owned.
    const OstrelGotoStatement* pendinggoto = nullptr;
    // Every label name defined in the prepared trees.
    std::set<std::string> labelnames;
    // Names of variables created or assigned since the debugger last looked. Emptied only
    // through clearchangedvariables.
    std::set<std::string, std::less<>> changedvariables;
    void clearchangedvariables();
    // Stands for the present content of changedvariables in the values marked into it; taken
    // afresh, from a count that all contexts share, whenever it is emptied.
    uint32_t changedstamp = 0;
    std::vector<std::unique_ptr<OstrelUserExtension>> extensions;
    // The native libraries that loadlibrary opened, by the handle the script was given; each is
    // closed by freelibrary or when the context goes.
    std::map<int64_t, std::shared_ptr<void>> nativelibraries;
    int64_t lastnativelibrary = 0;
    std::vector<std::string> scriptparameters;
    std::map<std::string, std::string> options;
    // The ini file of the program that owns the context; empty for none.
    std::string settingspath;
    // Where the print and printerror functions write; not owned. Whoever redirects them puts
    // both back.
    std::ostream* outstream;
    std::ostream* errstream;
    std::vector<std::string> includefolders;
    std::vector<ScriptSource> sourcecache;
    struct IncludedTree {
        std::shared_ptr<const std::string> text;
        ExpressionPtr tree;
    };
    std::map<std::string, IncludedTree> includetrees;
    int64_t midioutputhandle = 0;
    std::unique_ptr<vivuzaderez::vyunittest> unittest;
    // The most passes of one loop (and jumps in one statement list).
    int64_t maxloopcount = 10000;
    // A call is refused when the nesting depth (nestingdepth) has reached this.
    int32_t maxrecursions = 100;
    // How many runs of this context are in progress; the outermost one is 1.
    int32_t runnesting = 0;
    // How deep the running code is nested, as the recursion limit counts it: the scopes on the
    // stack, and one more for every run nested in another (an included file, eval's text, a file
    // run by ostrelexecute, an expression the debugger evaluates). Such runs push no scope of
    // their own, yet a file that includes itself or a text that evaluates itself nests as deep
    // as a recursive call and must stop as soon.
    int32_t nestingdepth() { return scopedepth() + (runnesting > 1 ? runnesting - 1 : 0); }

private:
    void runqueuedpostexpressions(const ExpressionPtr& statement);

    struct VariableLocation {
        int32_t scope = -1;  // index in the stack, -1 for none
        size_t position = 0;
    };
    // Where findvariablescope's rules find the variable.
    VariableLocation locatevariable(std::string_view name, bool searchoutward) const;
    // The table of scope `index` alone.
    VariableLocation locatein(int32_t index, std::string_view key) const;
    // The running function's own scopes, from the innermost outward up to the first with a
    // name; boundary ends at that scope's index (-1 when there was none).
    VariableLocation locateinfunction(std::string_view name, int32_t& boundary) const;
    // The root and the scopes named "::", from the scope below index `from` downward.
    VariableLocation locateinglobals(int32_t from, std::string_view key) const;
    // locateinfunction, then locateinglobals from where it stopped.
    VariableLocation locateoutward(std::string_view name) const;
    // Where findvariable's rules find the variable, live variables aside.
    VariableLocation locateforread(std::string_view name, bool searchoutward) const;
    OstrelObjectPtr& valueat(VariableLocation location) {
        return scopes[location.scope]->variables.valueat(location.position);
    }
    OstrelObjectPtr* findvariableuncached(std::string_view name, VariableLookupCache& cache);
    const UserFunction* findscriptfunctionuncached(std::string_view name, int32_t count,
                                                   FunctionLookupCache& cache);
    // Whether every scope above index `index` is empty and has no name.
    bool nothingabove(int32_t index) const;
    // findvariableuncached's search when the variable is not where the cache had it.
    OstrelObjectPtr* searchvariable(std::string_view name, VariableLookupCache& cache);
    // A new scope at the top of the stack's storage, for a push beyond every earlier depth.
    void addscope(std::string_view scopename);

    // The stack is scopes[0 .. depth-1]; the scopes above it wait, emptied, for reuse, so
    // that a call does not allocate its two scopes anew.
    std::vector<std::unique_ptr<OstrelScope>> scopes;
    int32_t depth = 0;
    // Renewed whenever a lookup searching outward could find another place than before: a
    // variable table gains or loses a name, or a scope with a name is pushed or popped. An
    // empty unnamed scope changes no such lookup, so blocks and loops leave it alone.
    LayoutStamps layout;
    // The innermost scope with a name (0 when none): where the running function's own scopes
    // begin, and what a cached lookup in them is relative to.
    int32_t framebase = 0;
    // The stamp a function's body last began under, by function record (see
    // enterfunctionbody); a record that shares its entry with another only loses its stamp.
    struct FrameStamp {
        const UserFunction* function = nullptr;
        uint64_t globals = 0;
        uint64_t stamp = 0;
    };
    std::array<FrameStamp, 64> framestamps{};
};

// A context in which nothing of a script runs but pure expressions: no postfix operations are
// queued, no live variables exist, files and commands are refused, and built-in functions with
// a side effect fail with "not allowed in constant expression".
class OstrelConstContext : public OstrelContextBase {
public:
    void queuepostexpression(ExpressionPtr node) override;
    bool existslivevariable(const std::string& variablename) override;
    bool checkfileaccess(const std::string& path, char mode) override;
    bool checkexecutecommand(const std::string& command, std::string& error) override;
    bool checksystemfunction(const std::string& functionname, std::string& error) override;
};

// The program's one constant context.
extern OstrelConstContext globalconstcontext;

// Appends the folder's full path to the context's library folders; fails with "library folder
// does not found" when it is no existing folder.
bool addlibraryfolder(const std::string& folder, std::string& error, OstrelContextBase& context);
// Makes the module of that name available: "library not found: " and the name when no file is
// found (with " (refused PATH: another user owns it or may change it)" where one was passed
// over); nothing more when an extension of that name is registered; else the context loads it.
bool uselibrarymodule(std::string& error, OstrelContextBase& context, const std::string& name);

// Adds a script function to the root scope (the name without a leading "::"). Duplicates are
// not tested: every preparation of a definition appends, and the lookups decide.
void registerfunction(OstrelContextBase& context, const std::string& name,
                      const std::vector<std::string>& parameters,
                      const std::vector<bool>& byreference, bool variadic,
                      const ExpressionPtr& body);

// Raises the fatal error of a goto whose label was never reached. Inline, as every call asks.
inline void checkpendinggoto(OstrelContextBase& context) {
    if (context.pendinggoto != nullptr) raisependinggoto(context);
}

// Evaluates a node into result (emptied first). While the context is instrumented
// (isinstrumented) the evaluation goes through the context's hooks and is counted and timed;
// an OstrelErrorException then still gets its time and the after-hook (with an empty value).
// Otherwise only the index of the breakable node evaluated last is kept. Either way an error
// without a position (the values' own errors, which do not know where in the script they
// are) is raised again at this node. Raises the fatal "stack limit reached" when the thread's
// stack is nearly used up. Inline: it is the step between any two nodes.
inline void evaluatenode(const ExpressionPtr& node, OstrelObjectPtr& result,
                         OstrelContextBase& context) {
    result.reset();
    if (!node) return;
    if (isstacknearlyfull()) raisestacklimit(*node, context);
    if (context.isinstrumented()) {
        evaluateinstrumented(*node, result, context);
        return;
    }
    // Nobody profiles or debugs: no clock, no hooks, only what the hooks would have kept.
    context.notebreakablenodelater(*node);
    try {
        node->evaluate(result, context);
    } catch (const OstrelErrorException& error) {
        result.reset();
        placeerror(*node, error, context);
        throw;
    }
}

// The truth of a condition, read without making its value where the node can (a comparison)
// and nothing is instrumented: true with the truth, as evaluatenode and the truth test of its
// value would give. False when nothing was evaluated: the caller evaluates the node then.
inline bool evaluatenodetruth(const ExpressionPtr& node, bool& truth, OstrelContextBase& context) {
    if (!node || context.isinstrumented()) return false;
    if (isstacknearlyfull()) raisestacklimit(*node, context);
    context.notebreakablenodelater(*node);
    try {
        return node->evaluatetruth(truth, context);
    } catch (const OstrelErrorException& error) {
        placeerror(*node, error, context);
        throw;
    }
}

}  // namespace ostrel
