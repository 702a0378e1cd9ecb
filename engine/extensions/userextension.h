// The extension interface OstrelUserExtension (the interpreter's, since the context is an
// extension too) and findextensionfunction, the finduserfunction of an extension that describes
// its functions by a fixed table of prototype texts ("win32::MessageBox(options)").
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/interpreter/extensioninterface.h"
#include "engine/interpreter/userfunction.h"

namespace ostrel {

// What the lookups of one prototype table learnt, kept for the extension's life: the parsed
// records by table index, filled on first use, and names that no entry mentions as a call.
// Every call of a built-in function asks each extension first, so the common answer "not
// here" must not cost a pass over the whole table each time.
struct ExtensionFunctionCache {
    std::map<uint32_t, std::unique_ptr<UserFunction>> records;
    std::unordered_set<std::string> unmentioned;
    // Beyond this many names (a script calling functions by made-up names) no more are kept.
    static constexpr size_t unmentionedlimit = 1024;
    // The unmentioned names asked for last: a loop calls the same few built-in functions over
    // and over, and comparing a short name costs less than hashing it.
    std::array<std::string, 4> recent;
    size_t nextrecent = 0;
};

// The table-driven finduserfunction over a table of prototype texts that ends with an empty
// entry; the cache belongs to that one table. An entry is parsed only when the name leads to
// it, and at most once; a malformed one throws OstrelErrorException with the parser's message.
const UserFunction* findextensionfunction(const char* const* table, ExtensionFunctionCache& cache,
                                          const std::string& functionname, int32_t argumentcount);

}  // namespace ostrel
