// The system-function dispatcher: the rows of the family tables resolved against the signature
// table once, and the guarded call of the entry that serves a call's row.
#include "engine/sysfunctions/dispatcher.h"

#include <unordered_map>

#include "engine/sysfunctions/families.h"
#include "engine/sysfunctions/registry.h"
#include "engine/sysfunctions/signaturetable.h"
#include "engine/values/scripterror.h"

namespace ostrel {

namespace {

// Calls are dispatched by the index of a row in the signature table. The constructor matches the
// families' signature texts to that table once and keeps entries and patterns in two vectors with
// the same indexes. A call by name first finds its row in the registry; callrow then bundles the
// inputs, runs the entry and turns a non-fatal script exception into an error text. The coverage
// check repeats the matching on its own and counts entries instead of storing them.
size_t signaturerowcount() {
    size_t count = 0;
    while (systemfunctionsignatures[count][0] != '\0') ++count;
    return count;
}

// The signature row of each text, for matching the family rows against the table.
std::unordered_map<std::string_view, size_t> rowsbysignature() {
    // The keys are views into the signature table, so no text is copied and lookup compares
    // contents, not pointers. An empty text ends the table.
    std::unordered_map<std::string_view, size_t> rows;
    for (size_t row = 0; systemfunctionsignatures[row][0] != '\0'; ++row) {
        rows.emplace(systemfunctionsignatures[row], row);
    }
    return rows;
}

}  // namespace

// ---- The table ----

SystemFunctionDispatchTable::SystemFunctionDispatchTable(
    std::span<const SystemFunctionFamily> families) {
    const size_t count = signaturerowcount();
    // Null marks a row that no family has claimed; the matching below depends on it to let the
    // first entry win.
    rowentries.assign(count, nullptr);
    rowpatterns.reserve(count);
    for (size_t row = 0; row < count; ++row) {
        rowpatterns.push_back(signaturepattern(systemfunctionsignatures[row]));
    }
    const std::unordered_map<std::string_view, size_t> rows = rowsbysignature();
    for (const SystemFunctionFamily& family : families) {
        for (const SystemFunctionRow& familyrow : family.rows) {
            // The text must match exactly, spaces included. A family row without a match is
            // skipped silently here and appears only in the check's unmatchedrows.
            const auto found = rows.find(familyrow.signature);
            // The first family naming a row serves it; the check reports any second one.
            if (found != rows.end() && rowentries[found->second] == nullptr) {
                rowentries[found->second] = familyrow.entry;
            }
        }
    }
}

SystemFunctionEntry SystemFunctionDispatchTable::entryofrow(int32_t row) const {
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (row < 0 || static_cast<size_t>(row) >= rowentries.size()) return nullptr;
    return rowentries[static_cast<size_t>(row)];
}

bool SystemFunctionDispatchTable::callrow(int32_t row, const std::string& name,
                                          OstrelObjectList& arguments, OstrelObjectPtr& result,
                                          std::string& error, OstrelContextBase& context,
                                          const ScriptPosition* position) const {
    // Both outputs are emptied before the entry lookup, so a row without an entry cannot hand back
    // values from an earlier call.
    error.clear();
    result.reset();
    const SystemFunctionEntry entry = entryofrow(row);
    if (entry == nullptr) return false;
    try {
        // A fixed row's pattern is the call key itself; a variadic row's keeps its "*".
        SystemFunctionCall call(name, arguments, result, error, context, position,
                                rowpatterns[static_cast<size_t>(row)],
                                systemfunctionsignatures[row]);
        // The bundle holds references to the caller's objects, so what the entry writes to result,
        // error or an argument reaches the caller directly.
        return entry(call);
    } catch (const OstrelErrorException& exception) {
        // The bare throw passes on the original exception object, so a fatal error reaches the
        // outer handlers unchanged.
        if (exception.fatal) throw;
        error = exception.getfulltext();
        return false;
    }
}

bool SystemFunctionDispatchTable::call(const std::string& name, OstrelObjectList& arguments,
                                       OstrelObjectPtr& result, std::string& error,
                                       OstrelContextBase& context,
                                       const ScriptPosition* position) const {
    SystemFunctionMatch match;
    if (!findsystemfunction(name, arguments.size(), match)) {
        // callrow clears the result itself, but this path never gets there.
        result.reset();
        error = "cannot call function " + name;
        return false;
    }
    return callrow(match.row, name, arguments, result, error, context, position);
}

const SystemFunctionDispatchTable& systemfunctiondispatchtable() {
    // The local static is built once, on the first call, even when several threads arrive
    // together.
    static const SystemFunctionDispatchTable table(systemfunctionfamilies());
    return table;
}

bool callsystemfunction(const std::string& name, OstrelObjectList& arguments,
                        OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                        const ScriptPosition* position) {
    return systemfunctiondispatchtable().call(name, arguments, result, error, context, position);
}

int32_t dispatchkey(std::string_view name, size_t position) {
    int32_t key = 0;
    for (size_t i = position; i < name.size() && i < position + 3; ++i) {
        // The cast keeps bytes from 128 up from becoming negative and spoiling the higher bits.
        // "ab" from position 0 gives 97 * 256 + 98 = 24930, and a position past the end gives 0.
        // Three bytes at most keep the key positive.
        key = (key << 8) | static_cast<unsigned char>(name[i]);
    }
    return key;
}

SystemFunctionDispatchReport checksystemfunctiondispatch(
    std::span<const SystemFunctionFamily> families) {
    const std::unordered_map<std::string_view, size_t> rows = rowsbysignature();
    SystemFunctionDispatchReport report;
    // Both vectors are indexed by signature row, so their size is right only while all signature
    // texts differ from one another.
    report.entriesperrow.assign(rows.size(), 0);
    report.familyofrow.assign(rows.size(), -1);
    for (size_t f = 0; f < families.size(); ++f) {
        for (const SystemFunctionRow& familyrow : families[f].rows) {
            const auto found = rows.find(familyrow.signature);
            if (found == rows.end()) {
                report.unmatchedrows.emplace_back(familyrow.signature);
            } else if (report.entriesperrow[found->second]++ == 0) {
                // The increment above returns the old count, so this runs only for the first
                // family row naming the signature. If families 0 and 3 both name it, the count is
                // 2 and the family stays 0.
                report.familyofrow[found->second] = static_cast<int32_t>(f);
            }
        }
    }
    return report;
}

}  // namespace ostrel
