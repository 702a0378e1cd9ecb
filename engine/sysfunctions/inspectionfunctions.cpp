// Code position and value inspection.
#include "engine/sysfunctions/inspectionfunctions.h"

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/fileops.h"
#include "utility/numbertext.h"
#include "utility/paths.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// Tells a script where it is running and what a value looks like. The position calls share one
// path: the row fixes the kind, codepositionhandler gets a node from getcallernode, which lets
// getcallstacknode turn the level into an entry of the context's breakable nodes, and that node's
// position or source line becomes the result. The value calls need nothing but the value. They
// differ on a null pointer: hexdump prints a mark for it, gettype passes it on, and tostring,
// getdebuginfo and duplicate fail.
OstrelObjectPtr textobject(std::string text) {
    return makestringobject(std::move(text), typetagnone);
}

const char* functionname(CodePositionKind kind) {
    switch (kind) {
    case CodePositionKind::line: return "__LINE__";
    case CodePositionKind::pos: return "__POS__";
    case CodePositionKind::file: return "__FILE__";
    case CodePositionKind::folder: return "__FOLDER__";
    case CodePositionKind::code: return "__CODE__";
    case CodePositionKind::codepos: return "__CODEPOS__";
    }
    // Reached only by a value outside the enumeration, as every listed kind returns above.
    return "";
}

// The source name, made absolute only when it names a file that exists: a script run from
// text keeps its plain name ("console").
std::string filepath(const ScriptPosition& position) {
    if (vivuzaderez::isexistingfile(position.filename))
        return vivuzaderez::getlongfullpath(position.filename);
    return position.filename;
}

// The whole line that holds the node, from the cached source; the node's own text when the
// source is not cached.
std::string sourceline(const OstrelContextBase& context, const OstrelExpressionBase& node) {
    std::string line;
    if (context.getsourceline(node.position, line)) return line;
    return node.getsourcetext();
}

}  // namespace

// The call stack holds indexes into breakablenodes, not nodes, with the newest call at the back. A
// level is therefore resolved in two steps: to a place in the stack, then through nodeat to the
// node. Every miss gives an empty pointer, which getcallernode turns into an error.
ExpressionPtr getcallstacknode(const OstrelContextBase& context, int64_t level) {
    const int32_t current = context.currentbreakable();
    if (level < 0 || current < 0) return {};
    const ExpressionList& nodes = context.breakablenodes;
    // Checks the index against the node list, so an index outside it gives an empty pointer
    // instead of a read out of bounds.
    const auto nodeat = [&nodes](int64_t index) -> ExpressionPtr {
        if (index < 0 || static_cast<uint64_t>(index) >= nodes.size()) return {};
        return nodes[static_cast<size_t>(index)];
    };
    // Level 0 does not depend on the stack, so it also works outside any call.
    if (level == 0) return nodeat(current);
    const std::vector<int32_t>& calls = context.callstack;
    // The call being made right now stands on top when its node is the one evaluated last;
    // it is level 0, not level 1.
    int64_t top = static_cast<int64_t>(calls.size());
    // With calls {3, 8, 15} and current 15, top becomes 2: level 1 is node 8, level 2 is node 3,
    // and level 3 is past the end. With current 17, top stays 3 and level 1 is node 15.
    if (!calls.empty() && calls.back() == current) --top;
    if (top < level) return {};
    // Level is at least 1 and at most top here, so k runs from top - 1 for the nearest call down
    // to 0 for the outermost.
    const int64_t k = top - level;
    if (k >= static_cast<int64_t>(calls.size())) return {};
    return nodeat(calls[static_cast<size_t>(k)]);
}

// Empties the node first, so after a failure the caller never holds one from an earlier call.
bool getcallernode(const OstrelObjectPtr& level, OstrelContextBase& context, ExpressionPtr& node,
                   std::string& error) {
    node.reset();
    if (context.evaldepth >= 1) {
        error = "no permission to access call stack during eval";
        return false;
    }
    int64_t wanted = 0;
    // Without a level object wanted stays 0, which makes __LINE__() and __LINE__(0) the same.
    if (level && !valuetolong(level, wanted, error)) return false;
    if (wanted < 0) wanted = 0;
    // Equality is let through because with three calls on the stack level 3 can be the outermost
    // one; when the top entry is not counted, getcallstacknode returns empty for it instead. The
    // clamp above keeps the cast to unsigned meaningful.
    if (static_cast<uint64_t>(wanted) <= context.callstack.size())
        node = getcallstacknode(context, wanted);
    if (!node) {
        error = "current function not found on callstack";
        return false;
    }
    error.clear();
    return true;
}

bool codepositionhandler(CodePositionKind kind, OstrelContextBase& context,
                         const OstrelObjectPtr& sublevel, OstrelObjectPtr& result,
                         std::string& error) {
    // Tested ahead of getcallernode, which makes the same test, so that the message names the
    // function the script called.
    if (context.evaldepth >= 1) {
        error = TranslatableText(std::string(functionname(kind)) + "() is not allowed during eval",
                                 "interpreter")
                    .translated();
        return false;
    }
    ExpressionPtr node;
    if (!getcallernode(sublevel, context, node, error)) return false;
    // A reference into the node, valid as long as node is held.
    const ScriptPosition& position = node->position;
    switch (kind) {
    // The only kind that gives a number; the others give text.
    case CodePositionKind::line: result = makelongobject(position.line); break;
    case CodePositionKind::pos: result = textobject(position.linecolumntext()); break;
    case CodePositionKind::file: result = textobject(filepath(position)); break;
    case CodePositionKind::folder:
        // Cut from the same text that __FILE__ returns, so the two agree for one level.
        result = textobject(vivuzaderez::extractfolder(filepath(position)));
        break;
    case CodePositionKind::code: result = textobject(sourceline(context, *node)); break;
    case CodePositionKind::codepos:
        result = textobject(position.toshorttext() + ": " + sourceline(context, *node));
        break;
    }
    error.clear();
    return true;
}

// Has no failure of its own, hence no error parameter; a null pointer goes to valuetypename like
// any other value.
bool gettypehandler(const OstrelObjectPtr& value, OstrelObjectPtr& result) {
    result = textobject(valuetypename(value));
    return true;
}

// One handler serves two script functions. The call name decides which text is made and also
// appears in the error message.
bool tostringhandler(const OstrelObjectPtr& value, std::string_view callname,
                     OstrelObjectPtr& result, std::string& error) {
    result.reset();
    if (!value) {
        error =
            TranslatableText("function " + std::string(callname) + " expects an object parameter",
                             "interpreter")
                .translated();
        return false;
    }
    // Any name other than exactly "getdebuginfo" gets the plain text.
    result = textobject(callname == "getdebuginfo" ? value->debuginfo() : value->tostring());
    error.clear();
    return true;
}

// Always succeeds. A null pointer and an empty text get different marks, so the script can tell
// them apart.
bool hexdumphandler(const OstrelObjectPtr& value, OstrelObjectPtr& result) {
    std::string dump;
    if (!value) {
        dump = "<null>";
    } else {
        // The dump covers the bytes of the text form, not the object's memory: the integer 12
        // shows as the two bytes 31 and 32.
        const std::string text = value->tostring();
        if (text.empty()) {
            dump = "<empty>";
        } else {
            // The tab between the hex part and the preview is the only one: the preview shows
            // every control byte as ".".
            const std::string lines = vivuzaderez::buf2hexdump(text.data(), text.size());
            // Each tab turns into three characters, two more than before, and the extra sixteenth
            // makes room for that once a line has 32 characters or more. It is only an estimate; a
            // short one costs a reallocation, not a wrong result.
            dump.reserve(lines.size() + lines.size() / 16);
            for (const char c : lines) {
                if (c == '\t')
                    dump += " | ";
                else
                    dump += c;
            }
        }
    }
    result = textobject(std::move(dump));
    return true;
}

bool duplicatehandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    result.reset();
    if (!value) {
        error = TranslatableText("function duplicate(obj) requires an object as parameter",
                                 "interpreter")
                    .translated();
        return false;
    }
    // An empty pointer from the object means it offers no copy, which is reported as an error of
    // its own, apart from the missing argument above.
    result = value->duplicate();
    if (!result) {
        error =
            TranslatableText("function duplicate(obj) not available", "interpreter").translated();
        return false;
    }
    error.clear();
    return true;
}

namespace {

// A row holds a bare function pointer that can carry no data, so the kind is built in as a
// template argument, with one instance per kind.
template <CodePositionKind kind>
bool codeposition(SystemFunctionCall& call) {
    // Both the form with a sublevel and the one without come through here; getcallernode reads an
    // empty pointer as level 0.
    return codepositionhandler(kind, call.context, call.argument(0), call.result, call.error);
}

// Passes the name the script used, the only thing that tells getdebuginfo from tostring further
// down.
constexpr SystemFunctionEntry tostringentry = [](SystemFunctionCall& call) {
    return tostringhandler(call.argument(0), call.name, call.result, call.error);
};

// Each position function has two rows with the same handler because its sublevel is optional. A
// new kind needs its pair of rows here and a case in both functionname and codepositionhandler.
constexpr SystemFunctionRow rows[] = {
    {"__LINE__()", &codeposition<CodePositionKind::line>},
    {"__LINE__(sublevel)", &codeposition<CodePositionKind::line>},
    {"__POS__()", &codeposition<CodePositionKind::pos>},
    {"__POS__(sublevel)", &codeposition<CodePositionKind::pos>},
    {"__FILE__()", &codeposition<CodePositionKind::file>},
    {"__FILE__(sublevel)", &codeposition<CodePositionKind::file>},
    {"__FOLDER__()", &codeposition<CodePositionKind::folder>},
    {"__FOLDER__(sublevel)", &codeposition<CodePositionKind::folder>},
    {"__CODE__()", &codeposition<CodePositionKind::code>},
    {"__CODE__(sublevel)", &codeposition<CodePositionKind::code>},
    {"__CODEPOS__()", &codeposition<CodePositionKind::codepos>},
    {"__CODEPOS__(sublevel)", &codeposition<CodePositionKind::codepos>},
    {"getdebuginfo(obj)", tostringentry},
    {"gettype(obj)",
     [](SystemFunctionCall& call) { return gettypehandler(call.argument(0), call.result); }},
    {"tostring(obj)", tostringentry},
    {"hexdump(obj)",
     [](SystemFunctionCall& call) { return hexdumphandler(call.argument(0), call.result); }},
    {"duplicate(obj)",
     [](SystemFunctionCall& call) {
         return duplicatehandler(call.argument(0), call.result, call.error);
     }},
};
}  // namespace

std::span<const SystemFunctionRow> inspectionfunctionrows() {
    return rows;
}

}  // namespace ostrel
