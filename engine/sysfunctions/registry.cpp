// The system-function registry: patterns of the signature rows, the lookup of a call with its
// cache, the arity listing, and the pattern texts around them.
#include "engine/sysfunctions/registry.h"

#include <algorithm>

#include "engine/sysfunctions/signaturetable.h"
#include "utility/stringbasics.h"
#include "utility/wildcard.h"

namespace ostrel {

using vivuzaderez::isasciialnum;
using vivuzaderez::isasciiblank;

namespace {

// The "(" must follow the name directly, so "abs" does not claim "absolute($)". The size test
// comes first because it makes the index in the last test valid.
bool hasname(std::string_view pattern, std::string_view name) {
    return pattern.size() > name.size() && pattern.compare(0, name.size(), name) == 0 &&
           pattern[name.size()] == '(';
}

// Null until first use and again after destroysystemfunctionregistry; the next access then makes a
// new, empty registry.
std::unique_ptr<SystemFunctionRegistry> registryinstance;

}  // namespace

// ---- Pure texts ----

std::string_view patternname(std::string_view pattern) {
    // Without a "(" find gives npos, which min turns into the full length, so the whole text
    // counts as the name.
    return pattern.substr(0, std::min(pattern.find('('), pattern.size()));
}

// Each turn of the loop takes one parameter. For "join(sep,text1,text2,...)" three turns add "$"
// and skip the comma, the fourth adds "*", and the ")" ends the loop: "join($$$*)". A signature
// without "(" comes back unchanged.
std::string signaturepattern(std::string_view signature) {
    const size_t open = signature.find('(');
    if (open == std::string_view::npos) return std::string(signature);
    std::string pattern(signature.substr(0, open + 1));
    const size_t size = signature.size();
    size_t i = open + 1;
    bool malformed = false;
    bool closed = false;
    while (i < size) {
        if (signature[i] == ')') {
            pattern += ')';
            ++i;
            closed = true;
            break;
        }
        if (signature.compare(i, 3, "...") == 0) {
            pattern += '*';
            i += 3;
            continue;
        }
        size_t end = signature.find_first_of(",)", i);
        if (end == std::string_view::npos) end = size;
        // A dot counts as an error only inside a parameter: "f(x...)" does not start with "..." at
        // the x, so it is read as the parameter "x..." and gives "f($)<error>".
        if (signature.substr(i, end - i).find('.') != std::string_view::npos) malformed = true;
        pattern += '$';
        i = end;
        // The blanks after a comma have to go too, or a " ..." would be taken for a parameter with
        // dots in its name.
        if (i < size && signature[i] == ',') {
            ++i;
            while (i < size && isasciiblank(signature[i])) ++i;
        }
    }
    if ((closed && i < size) || malformed) pattern += "<error>";
    return pattern;
}

std::string callsignaturetext(std::string_view name, int32_t count, bool variadic) {
    // A negative count is treated as 0 and a count of 30 gives the 26 letters followed by ",...".
    const int32_t letters = std::clamp(count, 0, 26);
    std::string text(name);
    text += '(';
    for (int32_t i = 0; i < letters; ++i) {
        if (i > 0) text += ',';
        text += static_cast<char>('a' + i);
    }
    if (variadic || count > 26) {
        if (count > 0) text += ',';
        text += "...";
    }
    text += ')';
    return text;
}

// Resets the outputs first, so on false they hold only what was read up to the bad character.
// "join($$$*)" gives the name "join", count 3 and variadic true.
bool parsecallpattern(std::string_view pattern, std::string& name, int32_t& count, bool& variadic) {
    name.clear();
    count = 0;
    variadic = false;
    const size_t open = pattern.find('(');
    if (open == std::string_view::npos) return false;
    for (size_t i = 0; i < open; ++i) {
        if (!isasciialnum(pattern[i]) && pattern[i] != '_') return false;
    }
    name.assign(pattern.substr(0, open));
    size_t i = open + 1;
    for (; i < pattern.size() && pattern[i] != ')'; ++i) {
        if (pattern[i] == '$') {
            ++count;
        } else if (pattern[i] == '*') {
            // Leaving the loop here means only the ")" may follow the "*": "f(*$)" is refused by
            // the last test.
            variadic = true;
            ++i;
            break;
        } else {
            return false;
        }
    }
    // If the loop ran off the end, i equals the size and the first comparison fails, so pattern[i]
    // is not read out of range.
    return i + 1 == pattern.size() && pattern[i] == ')';
}

// ---- The registry ----

SystemFunctionRegistry::SystemFunctionRegistry() {
    while (systemfunctionsignatures[rowcount][0] != '\0') ++rowcount;
    // Matches hand out views of the patterns: the list must never move its entries.
    patternlist.reserve(rowcount);
}

bool SystemFunctionRegistry::extendpatternlist() {
    // The list grows strictly in table order, so its size is also the number of the next row.
    const size_t row = patternlist.size();
    if (row >= rowcount) return false;
    patternlist.push_back(signaturepattern(systemfunctionsignatures[row]));
    const std::string& pattern = patternlist.back();
    // Only fixed patterns can be cached: a variadic one stands for many call keys, and an exact
    // lookup would not find it.
    if (pattern.find('*') == std::string::npos) {
        patterncache.insert_or_assign(pattern, static_cast<int32_t>(row));
    }
    // The name index is built once, when the last row gets its pattern. Walking the rows upwards
    // keeps each name's rows in table order, which find() and arities() depend on.
    if (patternlist.size() == rowcount) {
        for (size_t i = 0; i < rowcount; ++i) {
            const std::string_view name = patternname(patternlist[i]);
            auto found = rowsbyname.find(name);
            if (found == rowsbyname.end()) {
                found = rowsbyname.emplace(std::string(name), std::vector<int32_t>()).first;
            }
            found->second.push_back(static_cast<int32_t>(i));
        }
    }
    return true;
}

void SystemFunctionRegistry::completepatternlist() {
    while (extendpatternlist()) {}
}

const std::vector<std::string>& SystemFunctionRegistry::patterns() {
    completepatternlist();
    return patternlist;
}

// The row must already have its pattern. The name is tested first, then a fixed pattern must equal
// the key, while "join($$$*)" takes "join($$$)" and anything with more "$" but not "join($$)".
bool SystemFunctionRegistry::rowmatches(int32_t row, std::string_view name,
                                        std::string_view key) const {
    const std::string& pattern = patternlist[static_cast<size_t>(row)];
    if (!hasname(pattern, name)) return false;
    if (pattern.find('*') == std::string::npos) return pattern == key;
    // The switch is shared with every other user of the matcher; set it for each test.
    vivuzaderez::wildcardcasesensitive = true;
    return vivuzaderez::wildcardmatch(key.data(), key.size(), pattern.data(), pattern.size());
}

bool SystemFunctionRegistry::find(std::string_view name, size_t count, SystemFunctionMatch& match) {
    // appendcallkey adds to the buffer, so the key of the previous lookup has to be cleared first.
    keybuffer.clear();
    appendcallkey(keybuffer, name, count);
    int32_t found = -1;
    if (auto cached = patterncache.find(std::string_view(keybuffer));
        cached != patterncache.end()) {
        found = cached->second;
    } else if (patternlist.size() < rowcount) {
        // Until every row has its pattern, scan in table order and build on the way.
        for (size_t row = 0; found < 0; ++row) {
            // Builds a pattern only when the scan reaches the end of the list, so an early hit
            // leaves the later rows for another lookup. An unknown name runs through the whole
            // table; the break then keeps rowmatches from indexing past the list.
            if (row == patternlist.size() && !extendpatternlist()) break;
            if (rowmatches(static_cast<int32_t>(row), name, keybuffer)) {
                found = static_cast<int32_t>(row);
            }
        }
    } else if (auto rows = rowsbyname.find(name); rows != rowsbyname.end()) {
        // Rows of other names can never match, so their order among them is all that counts.
        for (int32_t row : rows->second) {
            if (rowmatches(row, name, keybuffer)) {
                found = row;
                break;
            }
        }
    }
    // A miss returns before match is written, which the callers rely on.
    if (found < 0) return false;
    match.row = found;
    // The view points into patternlist and not into the cache, so clearing the cache does not
    // invalidate it.
    match.pattern = patternlist[static_cast<size_t>(found)];
    match.signature = systemfunctionsignatures[found];
    return true;
}

// For rows "f($$)", "f($$$$)" and "f($*)" with the range 2 to 3 the counts are 2 and 1. The
// variadic row reports its minimum even below lowest, since more arguments may be added to reach
// the range.
bool SystemFunctionRegistry::arities(std::string_view name, int32_t lowest, int32_t highest,
                                     std::vector<int32_t>& counts) {
    counts.clear();
    completepatternlist();
    const auto rows = rowsbyname.find(name);
    if (rows == rowsbyname.end()) return false;
    for (int32_t row : rows->second) {
        const std::string& pattern = patternlist[static_cast<size_t>(row)];
        const size_t close = pattern.find(')');
        const std::string_view parameters = std::string_view(pattern).substr(0, close);
        const auto n = static_cast<int32_t>(std::count(parameters.begin(), parameters.end(), '$'));
        const bool variadic = parameters.find('*') != std::string_view::npos;
        // A variadic row whose minimum lies above the range cannot be called within it.
        if (variadic ? n <= highest : (lowest <= n && n <= highest)) counts.push_back(n);
    }
    // False covers both a name without rows and a name whose rows all lie outside the range.
    return !counts.empty();
}

// ---- The program-wide instance ----

SystemFunctionRegistry& systemfunctionregistry() {
    if (!registryinstance) initsystemfunctionregistry();
    return *registryinstance;
}

void initsystemfunctionregistry() {
    if (!registryinstance) registryinstance = std::make_unique<SystemFunctionRegistry>();
}

// Every view held in a SystemFunctionMatch dies with the instance.
void destroysystemfunctionregistry() {
    registryinstance.reset();
}

// Does not create a registry just to clear it. Rows that already have a pattern are not put back
// in the cache; their calls are found by scanning instead.
void destroysystemfunctioncache() {
    if (registryinstance) registryinstance->clearcache();
}

bool findsystemfunction(std::string_view name, size_t count, SystemFunctionMatch& match) {
    return systemfunctionregistry().find(name, count, match);
}

bool findsystemfunction(std::string_view name, size_t count, std::string& pattern,
                        std::string& signature) {
    SystemFunctionMatch match;
    if (!systemfunctionregistry().find(name, count, match)) return false;
    // Copies the texts, so unlike the views in a match they outlive the registry.
    pattern.assign(match.pattern);
    signature.assign(match.signature);
    return true;
}

bool systemfunctionarities(std::string_view name, int32_t lowest, int32_t highest,
                           std::vector<int32_t>& counts) {
    return systemfunctionregistry().arities(name, lowest, highest, counts);
}

}  // namespace ostrel
