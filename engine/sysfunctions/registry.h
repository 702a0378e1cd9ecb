// The system-function registry: turns the signature rows into call patterns ("abs(x)" gives
// "abs($)", "join(sep,text1,text2,...)" gives "join($$$*)") and answers which row, if any, a
// call of a name with a number of arguments reaches. Also the texts built around patterns:
// call keys, generic call texts for suggestions, and the split of a pattern into its parts.
//
// The registry is one program-wide instance that starts empty and fills itself on lookups. It
// is not locked: only the script's thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/interpreter/builtinfunctions.h"

namespace ostrel {

// ---- Pure texts ----

// Each parameter becomes "$" and a last "..." becomes "*". A signature with text behind its
// ")" or a "." inside a parameter name gives a pattern ending in "<error>", which no call
// key matches.
std::string signaturepattern(std::string_view signature);
// Everything before the first "(" of a pattern or signature: the function's name.
std::string_view patternname(std::string_view pattern);
// callkey and appendcallkey, the form of a fixed pattern, come with the interpreter's view of
// the built-ins.
// The letters "a" to "z" (at most 26) as parameter names; ",..." when variadic or when the
// count exceeds 26, the comma only after at least one letter: "f(a,b)", "f(...)".
std::string callsignaturetext(std::string_view name, int32_t count, bool variadic);
// Splits a pattern into its name (ASCII letters, digits and "_"), its count of "$" and whether
// it has the "*". False for anything else, also for text behind the ")".
bool parsecallpattern(std::string_view pattern, std::string& name, int32_t& count, bool& variadic);

// ---- Lookups ----

// The row a lookup found. Both texts stay valid while the registry lives.
struct SystemFunctionMatch {
    int32_t row = -1;
    // For a fixed row the call key, for a variadic row the pattern with "*".
    std::string_view pattern;
    std::string_view signature;
};

class SystemFunctionRegistry {
public:
    SystemFunctionRegistry();

    // The first row in table order that the call matches; a fixed call is answered from the
    // cache once a scan has passed its row. False leaves match as it was.
    bool find(std::string_view name, size_t count, SystemFunctionMatch& match);
    // The argument counts under which the rows of the name can be called, in table order and
    // with repeats: a fixed row adds its count when it lies in [lowest, highest]; a variadic
    // row adds its minimum when that does not exceed highest.
    bool arities(std::string_view name, int32_t lowest, int32_t highest,
                 std::vector<int32_t>& counts);
    // The pattern of every row, entry i for row i (completes the list first).
    const std::vector<std::string>& patterns();

    size_t patterncount() const { return patternlist.size(); }
    size_t cachecount() const { return patterncache.size(); }
    void clearcache() { patterncache.clear(); }

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    template <class Value>
    using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

    // Builds the pattern of the next row; false when every row has one.
    bool extendpatternlist();
    void completepatternlist();
    // Whether the row's pattern belongs to the name and matches the call key.
    bool rowmatches(int32_t row, std::string_view name, std::string_view key) const;

    // Declared first so that it goes last: the list is torn down before the cache.
    TextMap<int32_t> patterncache;  // fixed pattern -> row
    std::vector<std::string> patternlist;
    // Once the list is complete, the rows of each name in table order, so that a lookup the
    // cache does not answer tests only the rows of its own name.
    TextMap<std::vector<int32_t>> rowsbyname;
    size_t rowcount = 0;
    std::string keybuffer;  // the call key of the lookup in progress, reused
};

// The program-wide instance; made on first use when initsystemfunctionregistry was not called.
SystemFunctionRegistry& systemfunctionregistry();
void initsystemfunctionregistry();
void destroysystemfunctionregistry();
// Frees the cache alone; lookups go on working from the pattern list.
void destroysystemfunctioncache();

// On the program-wide registry.
bool findsystemfunction(std::string_view name, size_t count, SystemFunctionMatch& match);
// The same with text outputs; when false, both are left as they were.
bool findsystemfunction(std::string_view name, size_t count, std::string& pattern,
                        std::string& signature);
// Clears the list first; true when it is not empty.
bool systemfunctionarities(std::string_view name, int32_t lowest, int32_t highest,
                           std::vector<int32_t>& counts);

}  // namespace ostrel
