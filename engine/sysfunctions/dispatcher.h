// The system-function dispatcher: runs the handler that serves the signature row a built-in
// call reaches, and the calling convention every handler family follows.
//
// How a family plugs in. A family is a list of script function names with one registration
// function (see families.h). The registration function adds one entry per fixed row it
// serves, or one prefix entry for a variadic row (and any fixed form that shares its
// handler):
//
//     void registermathfunctions(SystemFunctionHandlers& handlers) {
//         handlers.exact("abs($)", [](SystemFunctionCall& call) {
//             return abshandler(call.argument(0), call.result, call.error);
//         });
//         handlers.exact("round($)", [](SystemFunctionCall& call) {
//             return roundhandler(call.argument(0), call.argument(1), call.result, call.error);
//         });
//         handlers.prefix("min($", [](SystemFunctionCall& call) {
//             return minmaxhandler(call.arguments, call.signature, call.result, call.error, 0);
//         });
//     }
//
// An entry is a plain function of SystemFunctionCall& (a lambda without captures); it hands
// the handler only the inputs it needs, plus the constant selectors of its row. "round($)"
// above passes argument(1), which that row leaves out: an empty pointer, which the handler
// reads as "not given". Exact texts are whole patterns ("mid($$$)"); a prefix text ends in
// "(" or "$" and serves every row whose pattern begins with it ("join($$" serves "join($$)"
// and "join($$$*)"). Every row of the table must reach exactly one entry.
//
// Outcome of an entry: true with the result set (or left empty when there is no value);
// false with the error text, which the call node raises at the call's position. A handler may
// also throw OstrelErrorException: a non-fatal one becomes the error text (its full text), a
// fatal one and every other exception pass through.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct ScriptPosition;
struct SystemFunctionFamily;

// The inputs of one built-in call.
struct SystemFunctionCall {
    SystemFunctionCall(const std::string& name, OstrelObjectList& arguments,
                       OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                       const ScriptPosition* position, std::string_view pattern,
                       std::string_view signature)
        : name(name),
          arguments(arguments),
          result(result),
          error(error),
          context(context),
          position(position),
          pattern(pattern),
          signature(signature) {}

    // Argument i as the caller's own pointer, through which a handler may change the caller's
    // value; an empty pointer for an argument that the row's form leaves out.
    OstrelObjectPtr& argument(size_t i) {
        if (i < arguments.size()) return arguments[i];
        return absent[std::min(i - arguments.size(), absent.size() - 1)];
    }

    const std::string& name;
    OstrelObjectList& arguments;     // every argument, in call order
    OstrelObjectPtr& result;         // empty when the entry starts
    std::string& error;              // empty when the entry starts
    OstrelContextBase& context;      // also the source of the output and error streams
    const ScriptPosition* position;  // null when the call has no position
    std::string_view pattern;        // the call key, or the variadic row's pattern with "*"
    std::string_view signature;      // the row's signature text

private:
    // Enough for the longest parameter list of any row; this call's own, so a handler that
    // writes into a left-out argument disturbs nothing.
    std::array<OstrelObjectPtr, 8> absent;
};

using SystemFunctionEntry = bool (*)(SystemFunctionCall& call);

// The entries that the families register, in registration order.
class SystemFunctionHandlers {
public:
    struct Entry {
        std::string text;
        bool prefix = false;
        SystemFunctionEntry call = nullptr;
        int32_t family = -1;  // index into the family list that registered it
    };

    void exact(std::string_view pattern, SystemFunctionEntry call);
    void prefix(std::string_view text, SystemFunctionEntry call);

    // Whether the entry serves the row of this pattern.
    static bool serves(const Entry& entry, std::string_view pattern);

    // Gathers the entries of every family; a family without a registration function gets an
    // entry for each of its rows that answers that it is not built yet.
    static SystemFunctionHandlers collect(std::span<const SystemFunctionFamily> families);

    std::vector<Entry> entries;
    int32_t currentfamily = -1;
};

// The entries resolved against the rows: one lookup by row index per call.
class SystemFunctionDispatchTable {
public:
    explicit SystemFunctionDispatchTable(std::span<const SystemFunctionFamily> families);

    // The entry serving the row; null when none does.
    SystemFunctionEntry entryofrow(int32_t row) const;

    // Looks the call up in the registry and runs the entry of its row. False with
    // "cannot call function <name>" when no row matches, false with an empty text when no
    // entry serves the row.
    bool call(const std::string& name, OstrelObjectList& arguments, OstrelObjectPtr& result,
              std::string& error, OstrelContextBase& context, const ScriptPosition* position) const;

private:
    std::vector<SystemFunctionEntry> rowentries;
};

// The program's table over every family, built on first use.
const SystemFunctionDispatchTable& systemfunctiondispatchtable();

bool callsystemfunction(const std::string& name, OstrelObjectList& arguments,
                        OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                        const ScriptPosition* position);

// The up to three characters of the name from the position packed into one integer, the
// first in the highest byte used: "abs" gives 6382195.
int32_t dispatchkey(std::string_view name, size_t position);

// How the families cover the table, for the check that every row reaches exactly one handler.
struct SystemFunctionDispatchReport {
    std::vector<int32_t> entriesperrow;      // entries serving each row
    std::vector<int32_t> familyofrow;        // family of the first of them, -1 for none
    std::vector<std::string> unusedentries;  // entry texts that serve no row
};
SystemFunctionDispatchReport checksystemfunctiondispatch(
    std::span<const SystemFunctionFamily> families);

}  // namespace ostrel
