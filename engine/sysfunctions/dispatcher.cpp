// The system-function dispatcher: the entries of the families resolved against the signature
// rows once, and the guarded call of the entry that serves a call's row.
#include "engine/sysfunctions/dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/sysfunctions/families.h"
#include "engine/sysfunctions/registry.h"
#include "engine/sysfunctions/signaturetable.h"
#include "engine/values/scripterror.h"
#include "utility/splitjoin.h"

namespace ostrel {

namespace {

// Stands in for each row of a family that is not built yet, so that such a call is a clear
// script error rather than "function not existing" or a silent success.
bool notbuiltyet(SystemFunctionCall& call) {
    call.error = "system function not built yet: " + call.name;
    return false;
}

// The pattern of every row, in table order.
std::vector<std::string> rowpatterns() {
    std::vector<std::string> patterns;
    for (size_t row = 0; systemfunctionsignatures[row][0] != '\0'; ++row) {
        patterns.push_back(signaturepattern(systemfunctionsignatures[row]));
    }
    return patterns;
}

}  // namespace

// ---- Registration ----

void SystemFunctionHandlers::exact(std::string_view pattern, SystemFunctionEntry call) {
    entries.push_back(Entry{std::string(pattern), false, call, currentfamily});
}

void SystemFunctionHandlers::prefix(std::string_view text, SystemFunctionEntry call) {
    entries.push_back(Entry{std::string(text), true, call, currentfamily});
}

bool SystemFunctionHandlers::serves(const Entry& entry, std::string_view pattern) {
    return entry.prefix ? pattern.starts_with(entry.text) : pattern == entry.text;
}

SystemFunctionHandlers SystemFunctionHandlers::collect(
    std::span<const SystemFunctionFamily> families) {
    SystemFunctionHandlers handlers;
    std::vector<std::string> patterns;
    for (size_t f = 0; f < families.size(); ++f) {
        handlers.currentfamily = static_cast<int32_t>(f);
        if (families[f].registerhandlers != nullptr) {
            families[f].registerhandlers(handlers);
            continue;
        }
        if (patterns.empty()) patterns = rowpatterns();
        std::vector<std::string> names;
        vivuzaderez::splitwordlist(names, families[f].names, " ");
        for (const std::string& pattern : patterns) {
            if (std::find(names.begin(), names.end(), patternname(pattern)) != names.end()) {
                handlers.exact(pattern, &notbuiltyet);
            }
        }
    }
    handlers.currentfamily = -1;
    return handlers;
}

// ---- The table ----

SystemFunctionDispatchTable::SystemFunctionDispatchTable(
    std::span<const SystemFunctionFamily> families) {
    const SystemFunctionHandlers handlers = SystemFunctionHandlers::collect(families);
    // Entries of different rows never overlap, so the first entry that serves a row is its
    // only one; resolving them here leaves one index per call.
    // Exact entries are found by their text; only the few prefix entries are tried in turn.
    std::unordered_map<std::string_view, size_t> exactentries;
    std::vector<size_t> prefixentries;
    for (size_t i = 0; i < handlers.entries.size(); ++i) {
        if (handlers.entries[i].prefix) {
            prefixentries.push_back(i);
        } else {
            exactentries.emplace(handlers.entries[i].text, i);
        }
    }
    const std::vector<std::string> patterns = rowpatterns();
    rowentries.assign(patterns.size(), nullptr);
    for (size_t row = 0; row < patterns.size(); ++row) {
        size_t first = handlers.entries.size();
        if (auto found = exactentries.find(patterns[row]); found != exactentries.end()) {
            first = found->second;
        }
        for (size_t i : prefixentries) {
            if (i >= first) break;
            if (SystemFunctionHandlers::serves(handlers.entries[i], patterns[row])) first = i;
        }
        if (first < handlers.entries.size()) rowentries[row] = handlers.entries[first].call;
    }
}

SystemFunctionEntry SystemFunctionDispatchTable::entryofrow(int32_t row) const {
    if (row < 0 || static_cast<size_t>(row) >= rowentries.size()) return nullptr;
    return rowentries[static_cast<size_t>(row)];
}

bool SystemFunctionDispatchTable::call(const std::string& name, OstrelObjectList& arguments,
                                       OstrelObjectPtr& result, std::string& error,
                                       OstrelContextBase& context,
                                       const ScriptPosition* position) const {
    error.clear();
    result.reset();
    try {
        SystemFunctionMatch match;
        if (!findsystemfunction(name, arguments.size(), match)) {
            error = "cannot call function " + name;
            return false;
        }
        const SystemFunctionEntry entry = entryofrow(match.row);
        if (entry == nullptr) return false;
        SystemFunctionCall call(name, arguments, result, error, context, position, match.pattern,
                                match.signature);
        return entry(call);
    } catch (const OstrelErrorException& exception) {
        if (exception.fatal) throw;
        error = exception.getfulltext();
        return false;
    }
}

const SystemFunctionDispatchTable& systemfunctiondispatchtable() {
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
        key = (key << 8) | static_cast<unsigned char>(name[i]);
    }
    return key;
}

SystemFunctionDispatchReport checksystemfunctiondispatch(
    std::span<const SystemFunctionFamily> families) {
    const SystemFunctionHandlers handlers = SystemFunctionHandlers::collect(families);
    const std::vector<std::string> patterns = rowpatterns();
    SystemFunctionDispatchReport report;
    report.entriesperrow.assign(patterns.size(), 0);
    report.familyofrow.assign(patterns.size(), -1);
    for (const SystemFunctionHandlers::Entry& entry : handlers.entries) {
        bool used = false;
        for (size_t row = 0; row < patterns.size(); ++row) {
            if (!SystemFunctionHandlers::serves(entry, patterns[row])) continue;
            used = true;
            if (report.entriesperrow[row]++ == 0) report.familyofrow[row] = entry.family;
        }
        if (!used) report.unusedentries.push_back(entry.text);
    }
    return report;
}

}  // namespace ostrel
