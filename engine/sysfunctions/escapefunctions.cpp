// Escaping, quoting and CSV. The escape form and the CSV reading and writing are the string
// library's; the handlers convert the arguments, supply the defaults and make the values.
#include "engine/sysfunctions/escapefunctions.h"

#include <string>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/csv.h"
#include "utility/escapes.h"

namespace ostrel {

namespace {

using TextOperation = std::string (*)(const std::string& text);

// The shape of the four escape functions: a text in, a new text (tag 0) out.
bool texthandler(const OstrelObjectPtr& value, TextOperation operation, OstrelObjectPtr& result,
                 std::string& error) {
    std::string text;
    // The result is made only after the conversion succeeds, so on failure the error from
    // valuetostring goes back and result is left as it was.
    if (!valuetostring(value, text, error)) return false;
    result = makestringobject(operation(text), typetagnone);
    return true;
}

std::string escaped(const std::string& text) {
    return vivuzaderez::escapestring(text, "");
}

// The quotes are added after the escaping, so the escaping never sees them. The form is always
// single-quoted, while unquoted accepts a text that starts with either kind of quote.
std::string quoted(const std::string& text) {
    return '\'' + vivuzaderez::escapestring(text, "") + '\'';
}

std::string unescaped(const std::string& text) {
    return vivuzaderez::unescapestring(text);
}

// Only a text that starts with a quote is taken for a quoted one: anything else keeps its
// backslashes, so unquoting a plain text never changes it.
std::string unquoted(const std::string& text) {
    // The length test comes first, so text[0] is never read from an empty text, and a lone quote
    // character comes back unchanged: it cannot hold both an opening and a closing quote.
    if (text.size() < 2 || (text[0] != '"' && text[0] != '\'')) return text;
    // The quotes go before the unescaping. In the other order, an escaped quote inside the text
    // would already be a bare one when stripquotes looks for the character the text starts with.
    return vivuzaderez::unescapestring(vivuzaderez::stripquotes(text, text[0]));
}

// The element texts of a vector value (or of what casts to one); an empty slot gives "".
bool fieldtexts(const OstrelObjectPtr& value, std::vector<std::string>& fields,
                std::string& error) {
    OstrelObjectPtr vector = value;
    // A null value must not reach getkind, so it takes the cast path and casttovector decides what
    // becomes of it. A value that is already a vector is read in place through the shared pointer.
    if (!value || value->getkind() != kindvector) {
        if (!casttovector(value, vector, error)) return false;
    }
    int64_t count = 0;
    if (!vector->vectorsize(count, error)) return false;
    for (int64_t i = 0; i < count; ++i) {
        OstrelObjectPtr element;
        if (!vector->accessvectorelement(i, element, error)) return false;
        // Texts are appended to fields, which the caller passes in empty. An empty slot still adds
        // an entry, so later fields keep their column. A failure part way leaves the earlier texts
        // in place, and the caller drops them.
        fields.push_back(element ? element->tostring() : std::string());
    }
    return true;
}

bool makecsvlinehandler(const OstrelObjectPtr& vector, const OstrelObjectPtr& separator,
                        OstrelObjectPtr& result, std::string& error) {
    std::string separatortext;
    if (!valuetostring(separator, separatortext, error)) return false;
    std::vector<std::string> fields;
    if (!fieldtexts(vector, fields, error)) return false;
    // Only the first byte of the separator counts: ";|" writes with ';', and an empty text falls
    // back to a comma. parsecsvlinehandler differs here, as it passes its whole separator text on.
    const char separatorbyte = separatortext.empty() ? ',' : separatortext[0];
    result = makestringobject(vivuzaderez::makecsvline(fields, separatorbyte), typetagnone);
    error.clear();
    return true;
}

bool splitcsvlineshandler(const OstrelObjectPtr& text, const OstrelObjectPtr& quotes,
                          OstrelObjectPtr& result, std::string& error) {
    std::string source;
    std::string quotetext;
    if (!valuetostring(text, source, error)) return false;
    // The quote characters are optional: a null argument skips the conversion and quotetext stays
    // empty. A value that is given but has no text is still an error.
    if (quotes && !valuetostring(quotes, quotetext, error)) return false;
    std::vector<std::string> records;
    vivuzaderez::splitcsvlines(source, records, quotetext);
    result = makestringvectorobject(records);
    return true;
}

bool parsecsvlinehandler(const OstrelObjectPtr& line, const OstrelObjectPtr& separators,
                         OstrelObjectPtr& result, std::string& error) {
    std::string source;
    std::string separatortext;
    if (!valuetostring(line, source, error)) return false;
    if (separators && !valuetostring(separators, separatortext, error)) return false;
    // A missing separator argument and an empty one end up the same here, both replaced by the
    // library's default separators.
    if (separatortext.empty()) separatortext = vivuzaderez::defaultcsvseparators;
    std::vector<std::string> fields;
    // The parser can reject a line, and its message then becomes the call's error. Until it
    // succeeds, the fields stay in the local vector and result is untouched.
    if (!vivuzaderez::parsecsvline(source, fields, separatortext, vivuzaderez::defaultcsvquotes,
                                   error)) {
        return false;
    }
    result = makestringvectorobject(fields);
    error.clear();
    return true;
}

// The text operation is a template argument, not a captured value, so each instantiation is a
// plain function whose address fits a constexpr row of the table.
template <TextOperation operation>
bool textentry(SystemFunctionCall& call) {
    return texthandler(call.argument(0), operation, call.result, call.error);
}

// Named, unlike the inline lambdas in the table, because two rows share it: the signature with
// separators and the one without.
constexpr SystemFunctionEntry parsecsvlineentry = [](SystemFunctionCall& call) {
    return parsecsvlinehandler(call.argument(0), call.argument(1), call.result, call.error);
};
constexpr SystemFunctionEntry splitcsvlinesentry = [](SystemFunctionCall& call) {
    return splitcsvlineshandler(call.argument(0), call.argument(1), call.result, call.error);
};

// A function with an optional argument has one row for each signature, both leading to the same
// entry; the handler tells the cases apart by testing the second argument for null.
constexpr SystemFunctionRow rows[] = {
    {"escapestring(text)", &textentry<escaped>},
    {"unescapestring(text)", &textentry<unescaped>},
    {"quotestring(text)", &textentry<quoted>},
    {"unquotestring(text)", &textentry<unquoted>},
    {"makecsvline(stringvector,fieldseparator)",
     [](SystemFunctionCall& call) {
         return makecsvlinehandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"parsecsvline(csvline, fieldseparator)", parsecsvlineentry},
    {"parsecsvline(csvline)", parsecsvlineentry},
    {"splitcsvlines(text, quotecharacters)", splitcsvlinesentry},
    {"splitcsvlines(text)", splitcsvlinesentry},
};

}  // namespace

std::span<const SystemFunctionRow> escapefunctionrows() {
    return rows;
}

}  // namespace ostrel
