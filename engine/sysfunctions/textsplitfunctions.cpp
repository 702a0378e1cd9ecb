// Splitting and joining text. The cutting is the string library's; joining walks vectors and
// structures itself, because a separator goes before an item only when the text built so far
// is not empty, and a missing value adds nothing at all.
#include "engine/sysfunctions/textsplitfunctions.h"

#include <memory>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/valueblocks.h"
#include "engine/values/vectorhandler.h"
#include "utility/splitjoin.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// A new vector of new texts (tag 0). The pieces are moved into their values rather than
// copied, since every one of them is fresh.
OstrelObjectPtr maketextvector(std::vector<std::string>&& pieces) {
    auto handler = std::make_shared<OstrelObjectVectorHandler>();
    handler->reserveelements(pieces.size());
    for (std::string& piece : pieces)
        handler->appendelement(makestringobject(std::move(piece), typetagnone));
    return makevalue<OstrelObject>(std::move(handler));
}

// The text being joined, with the separator rule.
class Joiner {
public:
    explicit Joiner(std::string separator) : separator(std::move(separator)) {}

    // One item; an empty pointer still earns the separator (an empty slot of a vector).
    void add(const OstrelObjectPtr& item) {
        if (!text.empty()) text += separator;
        if (item) text += item->tostring();
    }

    // Element by element, without a list of them all: a long vector's list would be a large
    // block of fresh memory for one pass.
    bool addvector(const OstrelObject& vector, std::string& error) {
        int64_t size = 0;
        if (!vector.vectorsize(size, error)) return false;
        for (int64_t i = 0; i < size; ++i) {
            OstrelObjectPtr element;
            if (!vector.getvectorelement(i, element, error)) return false;
            add(element);
        }
        return true;
    }

    bool addstructure(const OstrelObject& structure, std::string& error) {
        std::vector<std::string> names;
        if (!structure.getstructurefields(names, error)) return false;
        for (const std::string& name : names) {
            OstrelObjectPtr member;
            if (!structure.getstructuremember(name, member, error)) return false;
            add(member);
        }
        return true;
    }

    std::string text;

private:
    std::string separator;
};

}  // namespace

bool splithandler(const OstrelObjectPtr& text, const OstrelObjectPtr& separator,
                  OstrelObjectPtr& result, std::string& error) {
    std::string source;
    if (!valuetostring(text, source, error)) return false;
    std::string between = separator ? separator->tostring() : std::string();
    if (between.empty()) between.assign(1, ',');
    // Each field straight into its value: a list of the field texts first would be as large
    // again as the result.
    auto handler = std::make_shared<OstrelObjectVectorHandler>();
    vivuzaderez::splitfields(source, between, [&handler](std::string_view field) {
        handler->appendelement(makestringobject(std::string(field), typetagnone));
    });
    result = makevalue<OstrelObject>(std::move(handler));
    return true;
}

bool splitwordshandler(const OstrelObjectPtr& text, const OstrelObjectPtr& separators,
                       OstrelObjectPtr& result, std::string& error) {
    std::string source;
    if (!valuetostring(text, source, error)) return false;
    const std::string characters = separators ? separators->tostring() : std::string();
    std::vector<std::string> words;
    vivuzaderez::splitwordlist(words, source, characters);
    result = maketextvector(std::move(words));
    return true;
}

bool splitlineshandler(const OstrelObjectPtr& text, const OstrelObjectPtr& trimends,
                       OstrelObjectPtr& result, std::string& error) {
    std::string source;
    bool trimmed = false;
    if (!valuetostring(text, source, error) || !valuetobool(trimends, trimmed, error)) return false;
    std::vector<std::string> lines;
    vivuzaderez::splitintolines(source, lines);
    if (trimmed) vivuzaderez::trimvector(lines, false);
    result = maketextvector(std::move(lines));
    return true;
}

bool joinhandler(const OstrelObjectList& arguments, const OstrelObjectPtr& separator, size_t start,
                 OstrelObjectPtr& result, std::string& error) {
    Joiner joiner(separator ? separator->tostring() : std::string());
    for (size_t i = start; i < arguments.size(); ++i) {
        const OstrelObjectPtr& argument = arguments[i];
        if (!argument) continue;
        switch (argument->getkind()) {
        case kindvector:
            if (!joiner.addvector(*argument, error)) return false;
            break;
        case kindstructure:
            if (!joiner.addstructure(*argument, error)) return false;
            break;
        default: joiner.add(argument); break;
        }
    }
    result = makestringobject(std::move(joiner.text), typetagstring);
    return true;
}

namespace {

constexpr SystemFunctionEntry splitentry = [](SystemFunctionCall& call) {
    return splithandler(call.argument(0), call.argument(1), call.result, call.error);
};
constexpr SystemFunctionEntry splitwordsentry = [](SystemFunctionCall& call) {
    return splitwordshandler(call.argument(0), call.argument(1), call.result, call.error);
};
constexpr SystemFunctionEntry joinentry = [](SystemFunctionCall& call) {
    return joinhandler(call.arguments, call.argument(0), 1, call.result, call.error);
};
constexpr SystemFunctionEntry concatentry = [](SystemFunctionCall& call) {
    return joinhandler(call.arguments, nullptr, 0, call.result, call.error);
};

constexpr SystemFunctionRow rows[] = {
    {"split(text)", splitentry},
    {"split(text,separator)", splitentry},
    {"splitlines(text, trimends)",
     [](SystemFunctionCall& call) {
         return splitlineshandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"splitwords(text)", splitwordsentry},
    {"splitwords(text,sepcharacters)", splitwordsentry},
    {"join(sep,vector)", joinentry},
    {"join(sep,text1,text2,...)", joinentry},
    {"concat(vector)", concatentry},
    {"concat(text1,...)", concatentry},
};

}  // namespace

std::span<const SystemFunctionRow> textsplitfunctionrows() {
    return rows;
}

}  // namespace ostrel
