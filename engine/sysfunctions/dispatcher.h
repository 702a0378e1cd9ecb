// The system-function dispatcher: runs the handler that serves the signature row a built-in
// call reaches, and the calling convention every handler family follows.
//
// How a family plugs in. A family's file holds one table of rows, each a signature text
// exactly as it stands in the signature table and the entry that serves it, and offers the
// table through a function that the family list (families.cpp) names:
//
//     constexpr SystemFunctionEntry minentry = [](SystemFunctionCall& call) {
//         return minhandler(call.arguments, call.result, call.error);
//     };
//
//     constexpr SystemFunctionRow rows[] = {
//         {"abs(x)", [](SystemFunctionCall& call) {
//              return abshandler(call.argument(0), call.result, call.error);
//          }},
//         {"min(vector)", minentry},
//         {"min(x,y,...)", minentry},
//     };
//
//     std::span<const SystemFunctionRow> mathfunctionrows() { return rows; }
//
// An entry is a plain function of SystemFunctionCall& (a lambda without captures); it hands
// the handler only the inputs it needs, plus the constant selectors of its row. Forms that
// share a handler name the same entry; a short form such as "round(value)" passes
// argument(1), which it leaves out: an empty pointer, which the handler reads as "not given".
// The signature table stays the catalogue: its order decides which row a call reaches, and
// the dispatcher finds each row's entry once, by its text. Every row of the table must have
// exactly one entry, and every entry a row.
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

// One row of a family's table.
struct SystemFunctionRow {
    const char* signature;  // as in the signature table, byte for byte
    SystemFunctionEntry entry;
};

// The entries resolved against the signature rows once: one lookup by row index per call.
class SystemFunctionDispatchTable {
public:
    explicit SystemFunctionDispatchTable(std::span<const SystemFunctionFamily> families);

    // The entry serving the row; null when none does.
    SystemFunctionEntry entryofrow(int32_t row) const;

    // Runs the entry of a row that a lookup of the name gave. False with an empty text when
    // no entry serves the row.
    bool callrow(int32_t row, const std::string& name, OstrelObjectList& arguments,
                 OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                 const ScriptPosition* position) const;
    // Looks the call up in the registry and runs the entry of its row. False with
    // "cannot call function <name>" when no row matches.
    bool call(const std::string& name, OstrelObjectList& arguments, OstrelObjectPtr& result,
              std::string& error, OstrelContextBase& context, const ScriptPosition* position) const;

private:
    std::vector<SystemFunctionEntry> rowentries;
    std::vector<std::string> rowpatterns;
};

// The program's table over every family, built on first use.
const SystemFunctionDispatchTable& systemfunctiondispatchtable();

bool callsystemfunction(const std::string& name, OstrelObjectList& arguments,
                        OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                        const ScriptPosition* position);

// The up to three characters of the name from the position packed into one integer, the
// first in the highest byte used: "abs" gives 6382195.
int32_t dispatchkey(std::string_view name, size_t position);

// How the families cover the table, for the check that every row has exactly one entry.
struct SystemFunctionDispatchReport {
    std::vector<int32_t> entriesperrow;      // family rows naming each signature row
    std::vector<int32_t> familyofrow;        // family of the first of them, -1 for none
    std::vector<std::string> unmatchedrows;  // family row texts that name no signature row
};
SystemFunctionDispatchReport checksystemfunctiondispatch(
    std::span<const SystemFunctionFamily> families);

}  // namespace ostrel
