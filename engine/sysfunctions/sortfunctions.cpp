// The sort functions. Every sort runs on a list of positions into the argument's elements, so
// nothing the comparison does (a compare function that fails, answers at random or sorts
// again) can disturb the argument; its state lives in the sort itself, so a sort inside a
// compare function leaves the outer one as it was.
//
// Without a compare function no script runs while sorting, so each element's text and number
// reading is taken once up front instead of in every comparison.
#include "engine/sysfunctions/sortfunctions.h"

#include <algorithm>
#include <vector>

#include "engine/interpreter/callresolution.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/mergesort.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "engine/values/simplevalues.h"
#include "engine/values/valueblocks.h"
#include "engine/values/vectorhandler.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// One element as the text comparison sees it.
struct SortKey {
    const std::string* text = nullptr;  // the compared bytes: borrowed, or `owned`
    std::string owned;                  // the upper-cased copy
    bool number = false;   // an integer text, or a text with a point that reads as a double
    bool integer = false;  // reads whole as a 64-bit integer
    int64_t integervalue = 0;
    double doublevalue = 0;
};

bool comparesnumbers(SortMode mode) {
    return mode == SortMode::standard || mode == SortMode::numeric;
}

bool comparesuppercase(SortMode mode) {
    return mode == SortMode::numeric || mode == SortMode::ignorecase;
}

// The number reading of a non-empty text. The canonical integer text, which nearly every
// number a script makes has, is read in one pass: its double is the same integer, rounded
// as the decimal parse would round it.
void readsortnumber(SortKey& key, const std::string& text) {
    if (readcanonicallong(text, key.integervalue)) {
        key.integer = true;
        key.number = true;
        key.doublevalue = static_cast<double>(key.integervalue);
        return;
    }
    std::string unused;
    key.integer = islongtext(text);
    key.number = key.integer || isdoubletext(text);
    if (key.integer) texttolong(text, key.integervalue, unused);
    if (key.number) texttodouble(text, key.doublevalue, unused);
}

bool haslowercase(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Fills the key in place: `text` may point into the key itself, so keys never move after.
// The text must outlive the key.
void makesortkey(SortKey& key, const std::string& text, SortMode mode) {
    if (comparesnumbers(mode) && !text.empty()) readsortnumber(key, text);
    key.text = &text;
    // Upper-casing changes only lower-case letters: without one the text is its own key.
    if (comparesuppercase(mode) && haslowercase(text)) {
        key.owned = text;
        vivuzaderez::makeupper(key.owned);
        key.text = &key.owned;
    }
}

template <class Number>
int ordering(Number a, Number b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int comparesortkeys(const SortKey& first, const SortKey& second, bool inverse) {
    const SortKey& a = inverse ? second : first;
    const SortKey& b = inverse ? first : second;
    if (a.number && b.number) {
        if (a.integer && b.integer) return ordering(a.integervalue, b.integervalue);
        return ordering(a.doublevalue, b.doublevalue);
    }
    // std::string compares bytes as unsigned, the shorter of two equal prefixes first.
    return ordering(a.text->compare(*b.text), 0);
}

std::vector<size_t> positions(size_t count) {
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    return order;
}

// The number a plain text element holds without its text.
bool knownlongof(const OstrelObjectPtr& element, int64_t& value) {
    return element && element->isplaintext() && element->knownlong(value);
}

// The positions of whole numbers in their order: they compare as they are, from a dense list.
std::vector<size_t> sortintegers(const std::vector<int64_t>& values, bool inverse) {
    std::vector<size_t> order = positions(values.size());
    stablemergesort(order, [&values, inverse](size_t a, size_t b) {
        return inverse ? values[b] < values[a] : values[a] < values[b];
    });
    return order;
}

// Whether every element holds a whole number without its text, as the elements of a vector that
// a script filled by arithmetic do; their numbers then are the keys, and no key is made.
bool heldintegers(const OstrelObjectList& elements, std::vector<int64_t>& values) {
    values.resize(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!knownlongof(elements[i], values[i])) return false;
    }
    return true;
}

// The positions of the elements in order of their texts.
std::vector<size_t> sortbytexts(const OstrelObjectList& elements, SortMode mode, bool inverse) {
    if (comparesnumbers(mode)) {
        std::vector<int64_t> values;
        if (heldintegers(elements, values)) return sortintegers(values, inverse);
    }
    std::vector<SortKey> keys(elements.size());
    // The texts of elements that do not hold one of their own; reserved in full, so that the
    // keys can point into it (each element adds at most one).
    std::vector<std::string> texts;
    texts.reserve(elements.size());
    // A number held without its text is its own key: its text would be its canonical decimal
    // form. Such keys get their text only if some key turns out not to be an integer.
    for (size_t i = 0; i < elements.size(); ++i) {
        const OstrelObjectStringHandler* plain =
            elements[i] ? elements[i]->plainhandler() : nullptr;
        SortKey& key = keys[i];
        if (comparesnumbers(mode) && knownlongof(elements[i], key.integervalue)) {
            key.integer = true;
            key.number = true;
            key.doublevalue = static_cast<double>(key.integervalue);
        } else if (plain) {
            makesortkey(key, plain->textref(), mode);
        } else {
            texts.push_back(elements[i] ? elements[i]->tostring() : std::string());
            makesortkey(key, texts.back(), mode);
        }
    }
    const bool integersonly =
        std::all_of(keys.begin(), keys.end(), [](const SortKey& key) { return key.integer; });
    if (integersonly) {
        std::vector<int64_t> values(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) values[i] = keys[i].integervalue;
        return sortintegers(values, inverse);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].text != nullptr) continue;
        if (const OstrelObjectStringHandler* plain = elements[i]->plainhandler()) {
            keys[i].text = &plain->textref();
        } else {
            texts.push_back(elements[i]->tostring());
            keys[i].text = &texts.back();
        }
    }
    std::vector<size_t> order = positions(elements.size());
    stablemergesort(order, [&keys, inverse](size_t a, size_t b) {
        return comparesortkeys(keys[a], keys[b], inverse) < 0;
    });
    return order;
}

// What a sort with a compare function needs while it runs.
struct SortState {
    std::string functionname;
    OstrelObjectList extraarguments;
    OstrelContextBase* context = nullptr;
    SortFunctionCaller caller = nullptr;
    bool inverse = false;
    // Reused from one comparison to the next: the list and the error text's storage, and what
    // the first call found, since every comparison calls the same name with the same argument
    // count.
    OstrelObjectList callarguments;
    std::string callerror;
    int32_t builtinrow = OstrelFunctionCall::unresolvedbuiltin;
    FunctionLookupCache functionlookup;
};

[[noreturn]] void comparefunctionfailure(const std::string& functionname, const char* phrase) {
    throw OstrelErrorException(TranslatableText("compare function", "interpreter") + " " +
                               functionname + "($$) " + TranslatableText(phrase, "interpreter"));
}

bool sortlessthan(SortState& state, const OstrelObjectPtr& a, const OstrelObjectPtr& b) {
    // The call may take the arguments over, so each comparison fills every slot anew.
    OstrelObjectList& arguments = state.callarguments;
    arguments.resize(2 + state.extraarguments.size());
    arguments[0] = a;
    arguments[1] = b;
    std::copy(state.extraarguments.begin(), state.extraarguments.end(), arguments.begin() + 2);
    OstrelObjectPtr result;
    std::string& error = state.callerror;
    error.clear();
    if (state.context == nullptr || state.caller == nullptr ||
        !state.caller(state.functionname, arguments, result, error, *state.context, nullptr,
                      state.builtinrow, &state.functionlookup))
        comparefunctionfailure(state.functionname, "not found");
    bool answer = false;
    if (!valuetobool(result, answer, error))
        comparefunctionfailure(state.functionname, "must return true if a < b");
    return state.inverse ? !answer : answer;
}

std::vector<size_t> sortbyfunction(const OstrelObjectList& elements, SortState& state) {
    std::vector<size_t> order = positions(elements.size());
    stablemergesort(order, [&elements, &state](size_t a, size_t b) {
        return sortlessthan(state, elements[a], elements[b]);
    });
    return order;
}

// The sorted vector: each element a new object over the data of the argument's element, as an
// append by reference makes it, put straight into place since the count is known and fits.
OstrelObjectPtr sharingvector(const OstrelObjectList& elements, const std::vector<size_t>& order) {
    auto vector = std::make_shared<OstrelObjectVectorHandler>();
    vector->reserveelements(order.size());
    std::string unused;
    // The sorted order visits the elements all over memory: each is fetched a few steps
    // before it is needed, its handler a few steps later.
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 2 * ahead < order.size()) __builtin_prefetch(elements[order[i + 2 * ahead]].get());
        if (i + ahead < order.size()) elements[order[i + ahead]]->prefetchhandler();
        auto element = makevalue<OstrelObject>(kindnull);
        // Cannot fail: the new element is not constant and every element read is a value.
        element->assignreference(elements[order[i]], unused);
        vector->appendelement(std::move(element));
    }
    return makevalue<OstrelObject>(std::move(vector));
}

template <SortMode mode, bool inverse>
bool sortentry(SystemFunctionCall& call) {
    return sorthandler(nullptr, call.arguments, 1, mode, inverse, call.result, call.error,
                       &call.context, nullptr);
}

template <bool inverse>
bool comparefunctionsortentry(SystemFunctionCall& call) {
    return sorthandler(call.argument(1), call.arguments, 2, SortMode::standard, inverse,
                       call.result, call.error, &call.context, &evaluatefunctioncall);
}

}  // namespace

int comparesorttexts(const std::string& a, const std::string& b, SortMode mode, bool inverse) {
    SortKey first;
    SortKey second;
    makesortkey(first, a, mode);
    makesortkey(second, b, mode);
    return comparesortkeys(first, second, inverse);
}

bool sorthandler(const OstrelObjectPtr& comparefunction, const OstrelObjectList& arguments,
                 size_t firstextra, SortMode mode, bool inverse, OstrelObjectPtr& result,
                 std::string& error, OstrelContextBase* context, SortFunctionCaller caller) {
    result.reset();
    const OstrelObjectPtr vector = arguments.empty() ? nullptr : arguments[0];
    OstrelObjectList elements;
    if (!isnullvalue(vector)) {
        if (vector->getkind() != kindvector) {
            error = "function sortvector requires an vector variable";
            return false;
        }
        int64_t count = 0;
        if (!vector->vectorsize(count, error)) return false;
        elements.resize(static_cast<size_t>(count));
        // Access fills a slot left empty by padding with a null value, which the result can
        // then share.
        for (int64_t i = 0; i < count; ++i) {
            if (!vector->accessvectorelement(i, elements[static_cast<size_t>(i)], error))
                return false;
        }
    }

    std::vector<size_t> order;
    const std::string functionname = comparefunction ? comparefunction->tostring() : "";
    if (functionname.empty()) {
        order = sortbytexts(elements, mode, inverse);
    } else {
        SortState state;
        state.functionname = functionname;
        if (firstextra < arguments.size())
            state.extraarguments.assign(arguments.begin() + static_cast<ptrdiff_t>(firstextra),
                                        arguments.end());
        state.context = context;
        state.caller = caller;
        state.inverse = inverse;
        order = sortbyfunction(elements, state);
    }

    result = sharingvector(elements, order);
    error.clear();
    return true;
}

namespace {

constexpr SystemFunctionRow rows[] = {
    {"sort(vector)", &sortentry<SortMode::standard, false>},
    {"sortnumeric(vector)", &sortentry<SortMode::numeric, false>},
    {"sortalphabetic(vector)", &sortentry<SortMode::alphabetic, false>},
    {"sortignorecase(vector)", &sortentry<SortMode::ignorecase, false>},
    {"sort(vector,comparefunctionname,...)", &comparefunctionsortentry<false>},
    {"inversesort(vector)", &sortentry<SortMode::standard, true>},
    {"inversesortnumeric(vector)", &sortentry<SortMode::numeric, true>},
    {"inversesortalphabetic(vector)", &sortentry<SortMode::alphabetic, true>},
    {"inversesortignorecase(vector)", &sortentry<SortMode::ignorecase, true>},
    {"inversesort(vector,comparefunctionname,...)", &comparefunctionsortentry<true>},
};

}  // namespace

std::span<const SystemFunctionRow> sortfunctionrows() {
    return rows;
}

}  // namespace ostrel
