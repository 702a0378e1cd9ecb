// Formatted output and printing.
//
// sprintf reads its format itself and builds every conversion here; the script's format never
// reaches the C library, which only ever sees the fixed "%.*f" for the digits of a double.
// That keeps conversions the C library would leave undefined (a malformed flag run, '0' with
// a text, a width of INT_MIN) out of its reach, and texts with NUL bytes whole.
#include "engine/sysfunctions/printfunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// The characters of the run between '%' and the conversion letter, and the letters allowed.
constexpr std::string_view flagrunchars = "0123456789.+-*";
constexpr std::string_view conversionletters = "duxXcfs";

// What the run between '%' and the letter asks for, in C's order: flags, width, precision.
struct ConversionSpec {
    bool left = false;  // '-'
    bool plus = false;  // '+'
    bool zero = false;  // '0'
    bool starwidth = false;
    bool starprecision = false;
    int64_t width = 0;
    int64_t precision = -1;  // -1: none given
};

std::string argumenttext(const OstrelObjectList& arguments, size_t index) {
    return index < arguments.size() && arguments[index] ? arguments[index]->tostring()
                                                        : std::string();
}

bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

bool invalidcharacter(std::string_view functionname, std::string_view character,
                      std::string& error) {
    return fail(error,
                TranslatableText("invalid " + std::string(functionname) + " format character",
                                 "interpreter") +
                    ": " + std::string(character));
}

// Digits saturate just above the conversion limit, which the caller then refuses.
int64_t readdigits(std::string_view run, size_t& at) {
    int64_t value = 0;
    for (; at < run.size() && run[at] >= '0' && run[at] <= '9'; ++at) {
        value = std::min<int64_t>(value * 10 + (run[at] - '0'),
                                  static_cast<int64_t>(maxsprintfconversion) + 1);
    }
    return value;
}

// The position of the first character of the run that does not fit C's order of flags, width
// and precision, or npos when the whole run fits.
size_t parseflagrun(std::string_view run, ConversionSpec& layout) {
    size_t at = 0;
    for (; at < run.size(); ++at) {
        if (run[at] == '-') {
            layout.left = true;
        } else if (run[at] == '+') {
            layout.plus = true;
        } else if (run[at] == '0') {
            layout.zero = true;
        } else {
            break;
        }
    }
    if (at < run.size() && run[at] == '*') {
        layout.starwidth = true;
        ++at;
    } else {
        layout.width = readdigits(run, at);
    }
    if (at < run.size() && run[at] == '.') {
        ++at;
        if (at < run.size() && run[at] == '*') {
            layout.starprecision = true;
            ++at;
        } else {
            layout.precision = readdigits(run, at);
        }
    }
    return at < run.size() ? at : std::string_view::npos;
}

// A star argument: the low 32 bits of its number.
bool starvalue(const OstrelObjectList& arguments, size_t& next, int32_t& value,
               std::string& error) {
    return texttoint(argumenttext(arguments, next++), value, error);
}

// Sign and body padded to the width: blanks on the left, blanks on the right with '-', or
// zeros between sign and body.
std::string padded(std::string_view sign, std::string_view body, const ConversionSpec& layout,
                   bool zeropad) {
    const size_t length = sign.size() + body.size();
    const size_t width = static_cast<size_t>(layout.width);
    std::string out;
    out.reserve(std::max(length, width));
    const size_t fill = width > length ? width - length : 0;
    if (layout.left) {
        out.append(sign).append(body).append(fill, ' ');
    } else if (zeropad) {
        out.append(sign).append(fill, '0').append(body);
    } else {
        out.append(fill, ' ').append(sign).append(body);
    }
    return out;
}

std::string formatinteger(uint32_t magnitude, bool negative, char letter,
                          const ConversionSpec& layout) {
    char buffer[16];
    const int base = letter == 'x' || letter == 'X' ? 16 : 10;
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base).ptr;
    std::string digits(static_cast<const char*>(buffer), end);
    if (letter == 'X') {
        for (char& c : digits) {
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (layout.precision == 0 && magnitude == 0) digits.clear();
    if (layout.precision > static_cast<int64_t>(digits.size())) {
        digits.insert(0, static_cast<size_t>(layout.precision) - digits.size(), '0');
    }
    const char* sign = negative ? "-" : (layout.plus && letter == 'd' ? "+" : "");
    // A precision sets the digits itself, so '0' no longer pads.
    return padded(sign, digits, layout, layout.zero && layout.precision < 0);
}

bool formatdouble(double value, const ConversionSpec& layout, std::string& out,
                  std::string& error) {
    const char* sign = std::signbit(value) && !std::isnan(value) ? "-" : (layout.plus ? "+" : "");
    if (!std::isfinite(value)) {
        // The same words on every platform, and never zero-padded.
        out = padded(sign, std::isnan(value) ? "nan" : "inf", layout, false);
        return true;
    }
    const int precision = layout.precision < 0 ? 6 : static_cast<int>(layout.precision);
    const double magnitude = std::fabs(value);
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, magnitude);
    if (length < 0 || static_cast<size_t>(length) > maxsprintfconversion) {
        return fail(error,
                    TranslatableText("sprintf conversion too large", "interpreter").totext());
    }
    std::string digits(static_cast<size_t>(length) + 1, '\0');
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude,
                                       std::chars_format::fixed, precision);
    digits.resize(static_cast<size_t>(written.ptr - digits.data()));
    out = padded(sign, digits, layout, layout.zero);
    return true;
}

// One conversion of the value's text by the letter.
bool convert(char letter, const std::string& text, const ConversionSpec& layout, std::string& out,
             std::string& error) {
    switch (letter) {
    case 'd': {
        int32_t value = 0;
        if (!texttoint(text, value, error)) return false;
        const uint32_t bits = static_cast<uint32_t>(value);
        out = formatinteger(value < 0 ? 0u - bits : bits, value < 0, letter, layout);
        return true;
    }
    case 'u':
    case 'x':
    case 'X': {
        int32_t value = 0;
        if (!texttoint(text, value, error)) return false;
        out = formatinteger(static_cast<uint32_t>(value), false, letter, layout);
        return true;
    }
    case 'c': {
        int64_t value = 0;
        if (!texttolong(text, value, error)) return false;
        const char character = static_cast<char>(static_cast<uint8_t>(value));
        out = padded("", std::string_view(&character, 1), layout, false);
        return true;
    }
    case 'f': {
        double value = 0;
        if (!texttodouble(text, value, error)) return false;
        return formatdouble(value, layout, out, error);
    }
    default: {  // 's'
        std::string_view body = text;
        if (layout.precision >= 0) body = body.substr(0, static_cast<size_t>(layout.precision));
        out = padded("", body, layout, false);
        return true;
    }
    }
}

}  // namespace

bool sprintfhandler(const OstrelObjectList& arguments, std::string_view functionname,
                    OstrelObjectPtr& result, std::string& error) {
    const std::string format = argumenttext(arguments, 0);
    if (format.empty()) {
        return fail(error,
                    std::string(functionname) + " requires format parameter as first argument");
    }
    std::string output;
    size_t next = 1;
    size_t at = 0;
    while (at < format.size()) {
        const size_t percent = format.find('%', at);
        if (percent == std::string::npos) {
            output.append(format, at);
            break;
        }
        output.append(format, at, percent - at);
        if (percent + 1 < format.size() && format[percent + 1] == '%') {
            output += '%';
            at = percent + 2;
            continue;
        }
        // No value left: the rest of the format stays as it is.
        if (next >= arguments.size()) {
            output.append(format, percent);
            break;
        }
        const size_t letterat = format.find_first_not_of(flagrunchars, percent + 1);
        if (letterat == std::string::npos) return invalidcharacter(functionname, "", error);
        const char letter = format[letterat];
        if (conversionletters.find(letter) == std::string_view::npos) {
            return invalidcharacter(functionname, std::string_view(&letter, 1), error);
        }
        const std::string_view run =
            std::string_view(format).substr(percent + 1, letterat - percent - 1);
        if (std::count(run.begin(), run.end(), '*') > 2) {
            return fail(error,
                        TranslatableText("too many format * arguments", "interpreter").totext());
        }
        ConversionSpec layout;
        const size_t misplaced = parseflagrun(run, layout);
        if (misplaced != std::string_view::npos) {
            return invalidcharacter(functionname, run.substr(misplaced, 1), error);
        }
        // Star values and the value itself must all be there; otherwise the conversion is
        // left as written, as a conversion without its value is.
        const size_t needed = 1 + (layout.starwidth ? 1 : 0) + (layout.starprecision ? 1 : 0);
        if (arguments.size() - next < needed) {
            output.append(format, percent);
            break;
        }
        if (layout.starwidth) {
            int32_t width = 0;
            if (!starvalue(arguments, next, width, error)) return false;
            // As in C, a negative width asks for left alignment.
            if (width < 0) layout.left = true;
            layout.width = std::abs(static_cast<int64_t>(width));
        }
        if (layout.starprecision) {
            int32_t precision = 0;
            if (!starvalue(arguments, next, precision, error)) return false;
            // As in C, a negative precision counts as none.
            layout.precision = precision < 0 ? -1 : precision;
        }
        if (layout.width > static_cast<int64_t>(maxsprintfconversion) ||
            layout.precision > static_cast<int64_t>(maxsprintfconversion)) {
            return fail(error,
                        TranslatableText("sprintf conversion too large", "interpreter").totext());
        }
        std::string converted;
        if (!convert(letter, argumenttext(arguments, next++), layout, converted, error)) {
            return false;
        }
        if (converted.size() > maxsprintfconversion) {
            return fail(error,
                        TranslatableText("sprintf conversion too large", "interpreter").totext());
        }
        if (output.size() + converted.size() > maxsprintfresult) {
            return fail(error,
                        TranslatableText("sprintf result too large", "interpreter").totext());
        }
        output += converted;
        at = letterat + 1;
    }
    result = makestringobject(std::move(output), typetagstring);
    error.clear();
    return true;
}

bool printfhandler(const OstrelObjectList& arguments, std::string_view signature,
                   std::ostream* stream, OstrelObjectPtr& result, std::string& error) {
    OstrelObjectPtr formatted;
    if (!sprintfhandler(arguments, signature, formatted, error)) return false;
    return printhandler(OstrelObjectList{formatted}, signature, stream, result, error);
}

bool printhandler(const OstrelObjectList& arguments, std::string_view signature,
                  std::ostream* stream, OstrelObjectPtr& result, std::string& error) {
    std::ostream& out = stream != nullptr ? *stream : std::cout;
    const std::string text = jointexts(arguments);
    if (!text.empty()) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Only the line rows flush: a line is what someone watching the output waits for.
    if (signature.find("ln") != std::string_view::npos) {
        out.put('\n');
        out.flush();
    }
    result = makelongobject(1);
    error.clear();
    return true;
}

bool logmessagehandler(const OstrelObjectList& arguments, OstrelContextBase& context,
                       OstrelObjectPtr& result, std::string& error) {
    std::string text = jointexts(arguments);
    context.writelog(text);
    result = makestringobject(std::move(text), typetagnone);
    error.clear();
    return true;
}

namespace {

constexpr SystemFunctionEntry printentry = [](SystemFunctionCall& call) {
    return printhandler(call.arguments, call.signature, call.context.outstream, call.result,
                        call.error);
};
constexpr SystemFunctionEntry printerrorentry = [](SystemFunctionCall& call) {
    return printhandler(call.arguments, call.signature, call.context.errstream, call.result,
                        call.error);
};

constexpr SystemFunctionRow rows[] = {
    {"sprintf(format,...)",
     [](SystemFunctionCall& call) {
         return sprintfhandler(call.arguments, "sprintf", call.result, call.error);
     }},
    {"printf(format,...)",
     [](SystemFunctionCall& call) {
         return printfhandler(call.arguments, call.signature, call.context.outstream, call.result,
                              call.error);
     }},
    {"print(format,...)", printentry},
    {"println(text,...)", printentry},
    {"println()", printentry},
    {"printerrorf(format,...)",
     [](SystemFunctionCall& call) {
         return printfhandler(call.arguments, call.signature, call.context.errstream, call.result,
                              call.error);
     }},
    {"printerror(text,...)", printerrorentry},
    {"printerrorln(text,...)", printerrorentry},
    {"printerrorln()", printerrorentry},
    {"logmessage(text1,...)",
     [](SystemFunctionCall& call) {
         return logmessagehandler(call.arguments, call.context, call.result, call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> printfunctionrows() {
    return rows;
}

}  // namespace ostrel
