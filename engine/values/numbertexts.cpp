// Number texts: the canonical form, the text-level conversions and the
// comparisons of value texts.
//
// Every conversion reads the canonical form of its text. Normalising a text
// without an exponent only drops what does not change its value (leading
// zeros, trailing fraction zeros, ".0" of an integral decimal), so for such
// texts the conversions parse the text as it is and skip the work. Two kinds
// of text always take the full path: exponent texts, which can change value
// ("9999999e-7" becomes "1"), and texts ending in a point, which become
// integers and so are read exactly instead of through a double
// ("204000600004859700." must not lose its last digits).
#include "engine/values/numbertexts.h"

#include <algorithm>

#include <set>

#include "engine/values/regexsearch.h"
#include "engine/values/simplevalues.h"
#include "utility/numbertext.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using namespace vivuzaderez;

constexpr double int64limit = 9223372036854775808.0;  // 2^63

bool hasdot(const std::string& text) {
    return text.find('.') != std::string::npos;
}

bool hasexponent(const std::string& text) {
    return text.find_first_of("eE") != std::string::npos;
}

// Only blanks behind the cursor, up to the end of the zero-terminated text
// (the scanners' own notion of the end).
bool onlyblanksafter(const char* cursor) {
    return *skipblanks(cursor) == '\0';
}

bool parsesint64(const std::string& text) {
    int64_t value = 0;
    return parseint64(text, value);
}

bool parsesdecimal(const std::string& text, double& value) {
    return hasdot(text) && parsedouble(text, value);
}

bool parsesdecimal(const std::string& text) {
    double value = 0;
    return parsesdecimal(text, value);
}

// The double truncated toward zero, when it lies inside the 64-bit range;
// outside it (and for NaN) the conversion would be undefined.
bool truncatetoint64(double value, int64_t& result) {
    if (!(value >= -int64limit && value < int64limit)) return false;
    result = static_cast<int64_t>(value);
    return true;
}

// The five rewriting steps on a work copy.
std::string normalizefully(const std::string& text) {
    std::string b = text;

    // 1. Leading zeros, only of a text that is a number as a whole.
    if (!b.empty() && (parsesint64(b) || parsesdecimal(b))) {
        size_t strip = 0;
        while (b.size() - strip >= 2 && b[strip] == '0' && isasciidigit(b[strip + 1])) ++strip;
        b.erase(0, strip);
    }

    // 2. Exponent notation written out.
    if (hasexponent(b)) {
        if (parsesint64(b) && !containsnocase(b, "e-", 0)) {
            // parseint64 scales by the exponent; "e-" would truncate 1e-3 to 0.
            const char* cursor = b.c_str();
            int64_t value = 0;
            if (scanunsigned64(cursor, value) && onlyblanksafter(cursor)) b = hugeval2str(value);
        } else if (!b.empty()) {
            const char* cursor = b.c_str();
            double value = 0;
            if (scandouble(cursor, value) && onlyblanksafter(cursor)) b = doubleval2str(value, 6);
        }
    }

    // 3. Trailing point.
    if (!b.empty() && b.back() == '.' && parsesdecimal(b)) b.pop_back();

    // 4. Integral decimals.
    double value = 0;
    if (parsesdecimal(b, value) && b.find(".0") != std::string::npos) {
        double unsignedvalue = 0;
        if (!parseunsigneddouble(b, unsignedvalue)) return text;  // a sign keeps the text whole
        int64_t integral = 0;
        if (truncatetoint64(value, integral) && static_cast<double>(integral) == value)
            b = hugeval2str(integral);
    }

    // 5. Trailing fraction zeros, keeping one digit behind the point.
    if (!b.empty() && b.back() == '0' && parsesdecimal(b)) {
        const size_t point = b.find('.');
        size_t removable = b.size() - point - 2;
        while (removable > 0 && b.back() == '0') {
            b.pop_back();
            --removable;
        }
    }
    return b;
}

// The text a conversion reads: the canonical form where reading it can give
// another value, else the text itself.
const std::string& conversiontext(const std::string& text, std::string& storage) {
    const bool mayread = hasexponent(text) || (!text.empty() && text.back() == '.');
    if (mayread && normalizenumbertextchanges(text, storage)) return storage;
    return text;
}

// texttolong and texttoint share every step; only the cut differs.
bool readinteger(const std::string& text, int64_t& result) {
    // The canonical text (every vector index a loop counts) has nothing to normalise and
    // reads as itself.
    if (readcanonicallong(text, result)) return true;
    std::string storage;
    const std::string& t = conversiontext(text, storage);
    if (parseint64(t, result)) return true;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        uint64_t hex = 0;
        if (parsehex(t.substr(2), hex)) {
            result = static_cast<int64_t>(hex);
            return true;
        }
    }
    double value = 0;
    return parsedouble(t, value) && truncatetoint64(value, result);
}

// The end of every conversion: the value and an empty error text, or zero
// and the message.
template <typename Number>
bool converted(bool read, Number value, Number& result, const char* message, std::string& error) {
    if (!read) {
        result = Number();
        error = message;
        return false;
    }
    result = value;
    error.clear();
    return true;
}

int sign(int64_t a, int64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
int sign(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int64_t comparablelong(const std::string& text, int64_t parsed) {
    if (!hasexponent(text)) return parsed;
    int64_t value = 0;
    std::string error;
    texttolong(text, value, error);
    return value;
}

double comparabledouble(const std::string& text, double parsed) {
    if (!hasexponent(text)) return parsed;
    double value = 0;
    std::string error;
    texttodouble(text, value, error);
    return value;
}

// Both texts read as integers, or both as decimals: their values compared.
// False when they are not numbers of one sort.
bool comparenumerically(const std::string& a, const std::string& b, int& result) {
    int64_t x = 0;
    int64_t y = 0;
    if (parseint64(a, x) && parseint64(b, y)) {
        result = sign(comparablelong(a, x), comparablelong(b, y));
        return true;
    }
    double u = 0;
    double v = 0;
    if (parsesdecimal(a, u) && parsesdecimal(b, v)) {
        result = sign(comparabledouble(a, u), comparabledouble(b, v));
        return true;
    }
    return false;
}

bool readsunsigned(const std::string& text, int32_t& number) {
    const char* cursor = text.c_str();
    return !text.empty() && scanunsigned(cursor, number) && onlyblanksafter(cursor);
}

bool readsrangeset(const std::string& item, std::set<int32_t>& numbers) {
    const char* cursor = item.c_str();
    return !item.empty() && scanintrangeset(cursor, numbers) && onlyblanksafter(cursor);
}

bool regexfound(const std::string& value, const std::string& pattern, bool& found,
                std::string& error) {
    return regexmatches(value, pattern, "", found, error);
}

}  // namespace

bool normalizenumbertextchanges(const std::string& text, std::string& normalized) {
    // Without a point or an exponent only a leading zero before a digit can
    // go: most texts (words, canonical integers) leave here untouched. Nor
    // can a text without a digit be a number ("name", "e", "."), whatever it holds.
    // One pass answers both: every structure key and vector index comes here.
    bool digit = false;
    bool mark = false;
    for (const char c : text) {
        digit = digit || isasciidigit(c);
        mark = mark || c == '.' || c == 'e' || c == 'E';
    }
    if (!digit) return false;
    if (!mark && !(text.size() >= 2 && text[0] == '0' && isasciidigit(text[1]))) return false;
    std::string result = normalizefully(text);
    if (result == text) return false;
    normalized = std::move(result);
    return true;
}

std::string normalizenumbertext(const std::string& text) {
    std::string normalized;
    if (normalizenumbertextchanges(text, normalized)) return normalized;
    return text;
}

bool texttodouble(const std::string& text, double& result, std::string& error) {
    std::string storage;
    double value = 0;
    const bool read = parsedouble(conversiontext(text, storage), value);
    return converted(read, value, result, "double value expected", error);
}

bool texttolong(const std::string& text, int64_t& result, std::string& error) {
    int64_t value = 0;
    const bool read = readinteger(text, value);
    return converted(read, value, result, "long value expected", error);
}

bool texttoint(const std::string& text, int32_t& result, std::string& error) {
    int64_t value = 0;
    const bool read = texttolong(text, value, error);
    result = static_cast<int32_t>(static_cast<uint32_t>(value));  // the low 32 bits
    return read;
}

bool texttolonginrange(const std::string& text, int64_t minimum, int64_t maximum, int64_t& result,
                       std::string& error) {
    if (!texttolong(text, result, error)) return false;
    if (result < minimum || result > maximum) {
        result = 0;
        error = "value out of range " + hugeval2str(minimum) + "-" + hugeval2str(maximum);
        return false;
    }
    return true;
}

bool texttointinrange(const std::string& text, int32_t minimum, int32_t maximum, int32_t& result,
                      std::string& error) {
    int64_t value = 0;
    if (!texttolonginrange(text, minimum, maximum, value, error)) return false;
    result = static_cast<int32_t>(value);
    error.clear();
    return true;
}

bool texttobool(const std::string& text, bool& result, std::string& error) {
    // Every condition of every loop and branch comes here, most often with a comparison's
    // "0" or "1", which need neither normalisation nor the token scan.
    if (text.size() == 1 && (text[0] == '0' || text[0] == '1')) {
        return converted(true, text[0] == '1', result, "", error);
    }
    bool value = false;
    // Any other text nearly always needs no normalisation either: it is read where it is
    // instead of copied.
    std::string normalized;
    const bool changed = normalizenumbertextchanges(text, normalized);
    const bool read = readbooltoken(changed ? normalized : text, value);
    return converted(read, value, result, "boolean value expected", error);
}

bool readbooltoken(const std::string& text, bool& value) {
    const char* cursor = text.c_str();
    return !text.empty() && scanbool(cursor, value) && onlyblanksafter(cursor);
}

bool comparetextvalues(const std::string& a, const std::string& b, int& result,
                       std::string& error) {
    error.clear();
    if (!comparenumerically(a, b, result)) {
        // std::string compares bytes as unsigned, the shorter text first.
        const int order = a.compare(b);
        result = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return true;
}

bool isgreatertext(const std::string& a, const std::string& b, bool& result, std::string& error) {
    int order = 0;
    comparetextvalues(b, a, order, error);
    result = order == -1;
    return true;
}

bool isequaltext(const std::string& a, const std::string& b, bool& result, std::string& error) {
    error.clear();
    int order = 0;
    result = a == b || (comparenumerically(a, b, order) && order == 0);
    return true;
}

bool isinlist(const std::string& value, const std::string& list, bool& result, std::string& error) {
    error.clear();
    result = false;
    std::string items = list;
    if (items.size() >= 2 && items.front() == '[' && items.back() == ']')
        items = items.substr(1, items.size() - 2);
    // Neither a range nor the value itself: no item can match.
    if (items.find('-') == std::string::npos && items.find(value) == std::string::npos) return true;

    std::vector<std::string> parts;
    splitbychar(items, items.find(',') != std::string::npos ? ',' : ';', parts);
    int32_t number = 0;
    const bool valueisnumber = readsunsigned(value, number);
    for (std::string& part : parts) {
        std::set<int32_t> numbers;
        if (valueisnumber && readsrangeset(part, numbers)) {
            if (numbers.count(number) == 0) continue;
            result = true;
            return true;
        }
        trim(part, true, true);
        if (part == value) {
            result = true;
            return true;
        }
    }
    return true;
}

bool comparebyoperator(const std::string& value, const std::string& op, const std::string& pattern,
                       bool& result, std::string& error) {
    result = false;
    bool holds = false;
    bool negate = false;
    if (op.empty() || op == "==" || op == "=") {
        isequaltext(value, pattern, holds, error);
    } else if (op == "!=" || op == "!" || op == "<>") {
        isequaltext(value, pattern, holds, error);
        negate = true;
    } else if (op == ">") {
        isgreatertext(value, pattern, holds, error);
    } else if (op == ">=") {
        isgreatertext(pattern, value, holds, error);
        negate = true;
    } else if (op == "<") {
        isgreatertext(pattern, value, holds, error);
    } else if (op == "<=") {
        isgreatertext(value, pattern, holds, error);
        negate = true;
    } else if (op == "in" || op == "!in") {
        isinlist(value, pattern, holds, error);
        negate = op[0] == '!';
    } else if (op == "=~" || op == "~" || op == "!~") {
        if (!regexfound(value, pattern, holds, error)) return false;
        negate = op[0] == '!';
    } else {
        error = TranslatableText("invalid compare operator", "interpreter") + ": " + op;
        return false;
    }
    result = negate ? !holds : holds;
    error.clear();
    return true;
}

bool operatorcomparelistand(const std::vector<std::string>& operators, const std::string& value,
                            const std::vector<std::string>& patterns, bool& result,
                            std::string& error) {
    result = false;
    if (operators.size() != patterns.size()) {
        error = "error: operatorcomparelistAND compareoperators and patterns count must match";
        return false;
    }
    result = true;
    for (size_t i = 0; i < operators.size(); ++i) {
        bool holds = false;
        if (!comparebyoperator(value, operators[i], patterns[i], holds, error)) return false;
        if (!holds) {
            result = false;
            break;
        }
    }
    error.clear();
    return true;
}

}  // namespace ostrel
