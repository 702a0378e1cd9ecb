// Fuzz target "builtins": calls one built-in function with fuzzed arguments, as a script call
// on variables. Input: two bytes choose the row of the signature table (modulo the number of
// rows; rows that reach outside the process or stall are skipped), the rest is the arguments,
// separated by NUL bytes. An argument's first byte gives its kind: 'i' a whole number, 'd' a
// double, 'v' a vector of the texts between commas, 's' a structure of key=value pairs between
// commas, 'n' null, 't' a text; any other first byte makes the whole argument a text. A fixed
// row gets exactly its number of arguments (empty texts when the input has fewer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sysfunctions/registry.h"
#include "engine/sysfunctions/signaturetable.h"
#include "engine/values/factories.h"
#include "fuzzcontext.h"
#include "fuzzinput.h"
#include "utility/splitjoin.h"

namespace {

using ostrel::OstrelObjectPtr;

int32_t rowcount() {
    int32_t count = 0;
    while (*ostrel::systemfunctionsignatures[count] != '\0') ++count;
    return count;
}

std::vector<std::string> splitat(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

OstrelObjectPtr makeargument(const std::string& piece) {
    const std::string rest = piece.empty() ? std::string() : piece.substr(1);
    switch (piece.empty() ? '\0' : piece[0]) {
    case 'i': return ostrel::makelongobject(std::strtoll(rest.c_str(), nullptr, 10));
    case 'd': return ostrel::makedoubleobject(std::strtod(rest.c_str(), nullptr));
    case 'v': return ostrel::makestringvectorobject(splitat(rest, ','));
    case 's': {
        std::map<std::string, std::string> members;
        for (const std::string& pair : splitat(rest, ',')) {
            const size_t equals = pair.find('=');
            members[pair.substr(0, equals)] =
                equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        }
        return ostrel::makestringstructureobject(members);
    }
    case 'n': return ostrel::makenullobject();
    case 't': return ostrel::makestringobject(rest, ostrel::typetagnone);
    default: return ostrel::makestringobject(piece, ostrel::typetagnone);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const int32_t rows = rowcount();
    const int32_t row = ((data[0] << 8) | data[1]) % rows;
    std::string name;
    int32_t count = 0;
    bool variadic = false;
    if (!ostrel::parsecallpattern(ostrel::signaturepattern(ostrel::systemfunctionsignatures[row]),
                                  name, count, variadic) ||
        ostrel::fuzzing::isrefusedfunction(name)) {
        return 0;
    }
    std::vector<std::string> pieces;
    if (size > 2) pieces = splitat(ostrel::fuzzing::inputtext(data + 2, size - 2), '\0');
    if (!variadic || pieces.size() < static_cast<size_t>(count)) pieces.resize(count);

    ostrel::fuzzing::FuzzContext context;
    std::string call = name + "(";
    std::string error;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string variable = "a" + std::to_string(i);
        context.definevariable(variable, makeargument(pieces[i]), error, false);
        call += (i == 0 ? "" : ",") + variable;
    }
    ostrel::fuzzing::runfuzzscript(context, "builtin", call + ");");
    return 0;
}
