// The debugger's commands. A command changes only the debugger state of the context (run mode,
// Return depth, run-to target, list position, breakpoints, watches); Print and breakpoint
// conditions run script text in the stopped context. Every failure leaves the run stopped.
#include "engine/interpreter/debuggercommands.h"

#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/foreignerrors.h"
#include "engine/values/object.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// Used in two ways by readlocationfile: a name that contains it ends right behind it, and a bare
// name gets it appended.
constexpr const char* scriptextension = ".ostrel";

// One command code with its words. The views point at string literals, so they stay valid as long
// as the program runs.
struct CommandWords {
    int32_t code;
    std::vector<std::string_view> words;
};

// Built on the first call and then shared. parsedebuggercommand compares whole words, not
// beginnings, so "b" and "break" are commands but "bre" is not; a new short form needs its own
// entry here.
const std::vector<CommandWords>& commandwords() {
    static const std::vector<CommandWords> table = {
        {command_help, {"H", "help"}},
        {command_return, {"R", "return"}},
        {command_list, {"L", "List"}},
        {command_continue, {"C", "Continue"}},
        {command_quit, {"Q", "quit"}},
        {command_stepinto, {"S", "stepinto"}},
        {command_stepover, {"N", "stepover", "next"}},
        {command_breakpoint, {"B", "breakpoint", "break"}},
        {command_removebreakpoint, {"-B", "-breakpoint", "-break"}},
        {command_watch, {"V", "variablechange", "variable"}},
        {command_removewatch, {"-V", "-variablechange", "-variable"}},
        {command_print, {"P", "print"}},
        {command_printvariables, {"M", "Memory", "Variables", "printvariables"}},
        {command_printcallstack, {"T", "Callstack", "PrintCallstack", "stack"}},
    };
    return table;
}

// Several rows may carry the same code. debuggerhelptext prints the rows whose code matches, so
// "help L" gives the three List lines in table order.
struct HelpLine {
    int32_t code;
    const char* text;
};

// The descriptions start in column 30 (31 after a leading "-"). The second Quit line tells what
// the Quit line cannot: a quit at a watch or exception stop is an error like any other there.
constexpr HelpLine helplines[] = {
    {command_return, "Return                        execute till end of current function call"},
    {command_list, "List                          show current source code line"},
    {command_list, "List linenumber               show source code line"},
    {command_list, "List line1-line2              show source code line range"},
    {command_continue, "Continue [filename] [linenr]  execute till end of script or breakpoint"},
    {command_quit, "Quit                          terminate script"},
    {command_quit,
     "                              (at a variable change or exception stop inside try/catch,"
     " the catch block still runs)"},
    {command_stepinto, "Stepinto                      execute next command, step into functions"},
    {command_stepover,
     "Stepover                      execute next command, step over function call"},
    {command_breakpoint, "Breakpoint [filename] linenr  set breakpoint at script line"},
    {command_removebreakpoint, "-Breakpoint [filename] linenr  remove breakpoint at script line"},
    {command_watch, "Variablechange variablename   set breakpoint at variable changes"},
    {command_removewatch, "-Variablechange variablename   remove breakpoint at variable changes"},
    {command_print,
     "Print                         evaluate a script expression and show the result"},
    {command_printvariables, "Printvariables                show the variables in all scopes"},
    {command_printcallstack,
     "Printcallstack                show the source lines of the way to current break position"},
};

// A value's debug text for the listing of variables; where it cannot be read (a module object
// whose debug text throws) the failure stands in its place, as print shows it, and the rest is
// listed all the same.
std::string debugtext(const OstrelObjectPtr& value) {
    if (!value) return "undef";
    try {
        return value->debuginfo();
    } catch (...) {
        return runerrortext();
    }
}

// The answer of a command that leaves the run stopped. An empty error text means success, and
// executedebuggercommand then prints the output text instead.
DebuggerCommandResult stay(std::string errortext = {}) {
    DebuggerCommandResult result;
    result.action = action_stay;
    result.errortext = std::move(errortext);
    return result;
}

// Relies on the default action of DebuggerCommandResult being the one that lets the run go on. The
// caller sets the run mode first, since the result itself does not say how far to run.
DebuggerCommandResult resume() {
    return DebuggerCommandResult{};
}

bool isonlyblanks(const char* text) {
    return *vivuzaderez::skipblanks(text) == '\0';
}

// Where the number ending in the digits at digit starts: at its sign where a sign that opens a
// word stands before them ("x -1", "x:+1"), so that the sign is read as part of the number and
// fails it, not as the end of a file name "x -.ostrel"; a sign within a word ("x-1") belongs to
// the name.
size_t signednumberstart(const char* text, size_t digit) {
    // In "x -1" the digit is at 3 and the sign at 2 with a blank before it, so 2 is returned. In
    // "x-1" the sign follows a letter, so the digit's own position 2 is returned and "x-" remains
    // the name.
    size_t sign = digit;
    while (sign > 0 && vivuzaderez::isasciiblank(text[sign - 1])) --sign;
    if (sign == 0 || (text[sign - 1] != '-' && text[sign - 1] != '+')) return digit;
    --sign;
    const bool opensword =
        sign == 0 || vivuzaderez::isasciiblank(text[sign - 1]) || text[sign - 1] == ':';
    return opensword ? sign : digit;
}

// The file-name part of a code location, from text that starts after the blanks; returns where
// the reading of the line goes on.
const char* readlocationfile(const char* text, std::string& filename) {
    filename.clear();
    // A quoted name is taken as it stands, without adding the extension. If the closing quote is
    // missing, the rest of the line becomes the name and the returned position is the end of the
    // text, so the caller finds no line number and reports an error.
    if (*text == '"') {
        const char* end = std::strchr(text + 1, '"');
        if (end == nullptr) {
            filename = text + 1;
            return text + std::strlen(text);
        }
        filename.assign(text + 1, end);
        return end + 1;
    }
    // Tried before the search for a digit, so that digits inside a full name do not end it:
    // "part2.ostrel:7" gives "part2.ostrel" and leaves ":7" to the caller.
    if (const char* extension = std::strstr(text, scriptextension)) {
        const char* end = extension + std::strlen(scriptextension);
        filename.assign(text, end);
        return end;
    }
    const size_t length = std::strlen(text);
    size_t digit = 0;
    while (digit < length && !vivuzaderez::isasciidigit(text[digit])) ++digit;
    // The text starts with a digit or is empty: there is no file name, and the caller reads the
    // number from the same place.
    if (digit == 0) return text;
    const size_t number = signednumberstart(text, digit);
    // Cuts the separator off the name. For "main:12" the number starts at 5, the colon at 4 is
    // dropped, the name becomes "main.ostrel" and reading goes on at "12".
    size_t end = number;
    while (end > 0 && vivuzaderez::isasciiblank(text[end - 1])) --end;
    // The colon is a separator only where a digit was found.
    if (digit < length && end > 0 && text[end - 1] == ':') --end;
    // A lone sign before the digits makes a signed number, which is no line number, not the
    // name of a file "-.ostrel".
    if (end == 1 && (text[0] == '-' || text[0] == '+')) return text;
    if (end > 0) {
        filename.assign(text, end);
        if (!vivuzaderez::endswith(filename, scriptextension)) filename += scriptextension;
    }
    return text + number;
}

// The breakable node the Breakpoint commands mean: a line number with an optional condition
// behind it, or a code location whose file name comes first. Fills the error text when there
// is none.
bool findbreakpointnode(OstrelContextBase& context, const char* argument, int32_t& index,
                        std::string& condition, std::string& error) {
    const char* cursor = argument;
    int32_t line = 0;
    std::string filename;
    if (!vivuzaderez::scanunsigned(cursor, line)) {
        cursor = readlocationfile(vivuzaderez::skipblanks(argument), filename);
        if (*cursor == ':') ++cursor;
        if (!vivuzaderez::scanunsigned(cursor, line)) line = 0;
    }
    // Line numbers count from 1, so 0 also serves as the mark for a number that could not be read.
    if (line < 1) {
        error = "b requires a valid line number";
        return false;
    }
    // What follows the number is the condition, empty if nothing does. The remove command goes
    // through here too but makes no use of it.
    condition = vivuzaderez::skipblanks(cursor);
    if (!context.findbreakablenodeatline(index, line, filename)) {
        error =
            TranslatableText("cannot break at line", "interpreter") + " " + std::to_string(line);
        return false;
    }
    return true;
}

// With an argument the lines are chosen by number, without one from the remembered list position.
// Both ways move listposition to the last node collected, which is where the next List without an
// argument starts.
DebuggerCommandResult listcommand(OstrelContextBase& context, const char* argument) {
    ExpressionList collected;
    int32_t firstline = 0;
    int32_t lastline = 0;
    const ExpressionPtr& current = context.currentnode;
    // Listing keeps to the file of the node the run is stopped at. Without a current node no file
    // is left out.
    const auto otherfile = [&current](const ExpressionPtr& node) {
        return current && node->position.filename != current->position.filename;
    };
    // A negative count would turn into a huge one in the cast, so it is taken as zero.
    const size_t count = context.listlinecount < 0 ? 0 : static_cast<size_t>(context.listlinecount);
    if (*argument != '\0') {
        const char* cursor = argument;
        if (!vivuzaderez::scanunsigned(cursor, firstline) || firstline < 1) {
            return stay("invalid line number");
        }
        cursor = vivuzaderez::skipblanks(cursor);
        lastline = INT_MAX;
        const bool bounded = *cursor == '-';
        if (bounded) {
            cursor = vivuzaderez::skipblanks(cursor + 1);
            // The end may equal the start, so "5-5" is valid, while "5-3" is refused before the
            // list position is touched.
            if (!vivuzaderez::scannumber(cursor, lastline) || lastline < firstline) {
                return stay("invalid line number");
            }
        }
        for (const ExpressionPtr& node : context.breakablenodes) {
            const int32_t line = node->position.line;
            if (otherfile(node) || line < firstline || line > lastline) continue;
            context.listposition = node;
            collected.push_back(node);
            if (!bounded && collected.size() >= count) break;
        }
    } else {
        // The first List starts at the current node; later ones go on from where the last one
        // ended.
        if (!context.listposition) context.listposition = current;
        int32_t start = 0;
        // A position that is not among the breakable nodes has no index to go on from, so it is
        // listed alone. With no position at all, start stays 0 and the listing begins at the first
        // node.
        if (context.listposition && !context.findbreakablenode(context.listposition.get(), start)) {
            collected.push_back(context.listposition);
        } else {
            // The walk begins at the remembered node itself, so successive listings overlap by
            // one. With a count of 10 and all nodes in one file, a listing from index 0 ends at 9
            // and the next one covers 9 to 18.
            for (size_t i = static_cast<size_t>(start);
                 i < context.breakablenodes.size() && collected.size() < count; ++i) {
                const ExpressionPtr& node = context.breakablenodes[i];
                if (otherfile(node)) continue;
                context.listposition = node;
                collected.push_back(node);
            }
        }
        if (!collected.empty()) {
            firstline = collected.front()->position.line;
            lastline = collected.back()->position.line;
        }
    }
    // When no node matches, nothing is listed and no error is reported.
    if (!collected.empty()) {
        context.listsource(collected.front()->position.filename, firstline, lastline, &context);
    }
    return stay();
}

// Both error returns come before the run-to target and the run mode are changed, so a mistyped
// location leaves the debugger state as it was.
DebuggerCommandResult continuecommand(OstrelContextBase& context, const char* argument) {
    if (isonlyblanks(argument)) {
        context.setrunmode(runmode_continue);
        return resume();
    }
    std::string filename;
    int32_t line = -1;
    // Unlike Breakpoint, nothing but blanks may follow the line number here, so "12 x>3" is
    // refused.
    if (!parsecodelocation(argument, filename, line)) {
        return stay("c requires a valid line number");
    }
    int32_t index = -1;
    if (!context.findbreakablenodeatline(index, line, filename)) {
        return stay(TranslatableText("cannot break at line", "interpreter") + " " + argument);
    }
    // The lookup succeeded, so index is valid. The target is set along with the mode that makes
    // use of it.
    context.runtotarget = context.breakablenodes[index];
    context.setrunmode(runmode_runtonode);
    return resume();
}

// The commands that let the run go on set a run mode and return resume(); Quit only reports its
// action to the caller; the others return stay().
DebuggerCommandResult runcommand(OstrelContextBase& context, int32_t code, const char* argument) {
    switch (code) {
    case command_help: {
        DebuggerCommandResult result = stay();
        result.outputtext = debuggerhelptext(argument);
        return result;
    }
    case command_return:
        // callfunction compares this depth with the scope depth after each call that succeeds. If
        // the stop is at depth 3 and a call ends at depth 2, then 2 < 3 and the mode changes to
        // stepinto, so the run can stop again just after the return.
        context.returnscopedepth = context.scopedepth();
        context.setrunmode(runmode_return);
        return resume();
    case command_list: return listcommand(context, argument);
    case command_continue: return continuecommand(context, argument);
    case command_quit: {
        DebuggerCommandResult result;
        result.action = action_quit;
        return result;
    }
    case command_stepinto: context.setrunmode(runmode_stepinto); return resume();
    // The stepping over happens in callfunction: it switches this mode to continue while the
    // called function runs and puts it back afterwards.
    case command_stepover: context.setrunmode(runmode_stepover); return resume();
    case command_breakpoint:
    case command_removebreakpoint: {
        int32_t index = -1;
        std::string condition;
        std::string error;
        if (!findbreakpointnode(context, argument, index, condition, error)) return stay(error);
        const ExpressionPtr node = context.breakablenodes[index];
        if (code == command_breakpoint) {
            context.setbreakpoint(node, condition, context);
        } else {
            context.removebreakpoint(node, context);
        }
        return stay();
    }
    case command_watch:
    case command_removewatch: {
        std::string name = argument;
        vivuzaderez::trim(name);
        // A missing name is no error; the command simply does nothing.
        if (name.empty()) return stay();
        if (code == command_removewatch) {
            context.removevariablewatch(name);
        } else if (!context.addvariablewatch(name)) {
            return stay(TranslatableText("cannot watch variable", "interpreter") + " " + name);
        }
        return stay();
    }
    case command_print: {
        // The action is fixed as stay before the expression runs, and the evaluation fills in only
        // the two texts, so a failing expression cannot resume the run.
        DebuggerCommandResult result = stay();
        context.evaluatedebuggerexpressiontext(context, argument, result.outputtext,
                                               result.errortext);
        return result;
    }
    case command_printvariables: {
        DebuggerCommandResult result = stay();
        result.outputtext = variableslisting(context, argument);
        return result;
    }
    case command_printcallstack: {
        DebuggerCommandResult result = stay();
        result.outputtext = callstacklisting(context);
        return result;
    }
    // Each code in the word table has its own case above, so this is reached only if a code is
    // added there without one here.
    default: return stay("invalid command");
    }
}

}  // namespace

// In "L10-20" the word ends at the first digit, so the command is "L" and the cursor is left at
// "10-20". A "-" is part of the word, which lets "-b" be found as an entry of its own.
bool parsedebuggercommand(const char*& cursor, int32_t& code) {
    if (cursor == nullptr) return false;
    const char* start = vivuzaderez::skipblanks(cursor);
    const char* end = start;
    while (vivuzaderez::isasciiletter(*end) || *end == '-') ++end;
    if (end == start) return false;
    // Moved before the lookup, so the cursor has passed the word even when it turns out to be
    // unknown; code is then left unchanged.
    cursor = vivuzaderez::skipblanks(end);
    const std::string_view word(start, static_cast<size_t>(end - start));
    for (const CommandWords& entry : commandwords()) {
        for (std::string_view candidate : entry.words) {
            if (vivuzaderez::isequalnocase(word, candidate)) {
                code = entry.code;
                return true;
            }
        }
    }
    return false;
}

DebuggerCommandResult executedebuggercommand(OstrelContextBase& context,
                                             const std::string& commandline, bool print) {
    // The cursor points into commandline, and the commands receive their argument as a pointer
    // into it, so the string must stay unchanged until runcommand returns.
    const char* cursor = commandline.c_str();
    int32_t code = 0;
    DebuggerCommandResult result;
    // A line without a word and a line with an unknown word get the same answer.
    if (!parsedebuggercommand(cursor, code)) {
        result = stay("invalid command");
    } else {
        try {
            result = runcommand(context, code, cursor);
        } catch (...) {
            // An answer that cannot be made (memory runs out for a listing of large values):
            // the failure is the answer, and the run stays stopped where it was.
            result = stay(runerrortext());
        }
    }
    // The error text takes precedence over the output. Printing does not change the result, so the
    // caller gets both texts either way.
    if (print) {
        context.printtext(result.errortext.empty() ? result.outputtext : result.errortext);
    }
    return result;
}

std::string debuggerhelptext(const std::string& argument) {
    const char* cursor = argument.c_str();
    int32_t code = 0;
    // The argument goes through the same word reader as a command line, so "help N" and "help
    // next" select the same line. If it names no command, the full table is printed.
    const bool one = parsedebuggercommand(cursor, code);
    std::string text;
    for (const HelpLine& line : helplines) {
        if (one && line.code != code) continue;
        text += line.text;
        text += '\n';
    }
    return text;
}

bool parsecodelocation(const std::string& text, std::string& filename, int32_t& line) {
    line = -1;
    filename.clear();
    if (isonlyblanks(text.c_str())) return false;
    const char* cursor = readlocationfile(vivuzaderez::skipblanks(text.c_str()), filename);
    // A colon is left here only after a quoted name or one written with its extension; for a bare
    // name such as "main:7" readlocationfile has already passed it.
    if (*cursor == ':') ++cursor;
    uint32_t value = 0;
    if (!vivuzaderez::parseunsigned(vivuzaderez::skipblanks(cursor), value)) return false;
    line = static_cast<int32_t>(value);
    return true;
}

// The scope heading is written even if none of its variables match the filter. Level 0 is shown as
// Scope[1].
std::string variableslisting(OstrelContextBase& context, const std::string& filter) {
    std::string text;
    const int32_t depth = context.scopedepth();
    for (int32_t level = 0; level < depth; ++level) {
        const OstrelScope& scope = context.scopeat(level);
        text += "Scope[" + std::to_string(level + 1) + "] " + scope.name + "\n";
        for (const auto& [name, value] : scope.variables.ordered()) {
            if (!vivuzaderez::containsnocase(name, filter)) continue;
            text += "var " + name + " = " + debugtext(value) + "\n";
        }
    }
    return text;
}

// The call stack holds indices into breakablenodes, pushed by callfunction on entry and popped
// after the call. A call that is not a breakable node is not pushed and so has no line here.
std::string callstacklisting(OstrelContextBase& context) {
    const auto nodeline = [&context](const ExpressionPtr& node) {
        std::string source;
        context.getsourceline(node->position, source);
        vivuzaderez::trim(source);
        return node->position.toshorttext() + " " + source + "\n";
    };
    std::string text;
    const ExpressionList& nodes = context.breakablenodes;
    const OstrelExpressionBase* last = nullptr;
    for (const int32_t index : context.callstack) {
        // Reset for each entry, so that after the loop it stands for the innermost call only, and
        // is null if that entry had no node.
        last = nullptr;
        // An index outside the node list still gets a line, which keeps the number of lines equal
        // to the depth of the call stack.
        if (index < 0 || static_cast<size_t>(index) >= nodes.size()) {
            text += "unknown\n";
            continue;
        }
        last = nodes[index].get();
        text += nodeline(nodes[index]);
    }
    // Avoids a doubled last line when the run is stopped at the innermost call itself. With the
    // call stack 4, 9 and the current node 9 there are two lines; with the current node 12 there
    // are three.
    if (context.currentnode && context.currentnode.get() != last) {
        text += nodeline(context.currentnode);
    }
    return text;
}

}  // namespace ostrel
