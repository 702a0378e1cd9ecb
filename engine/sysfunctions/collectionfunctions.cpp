// Collection size and vector functions. The growing and shrinking functions first turn a null
// first argument into an empty vector, by assignment, so that a variable holding null becomes
// a vector; a constant null refuses.
#include "engine/sysfunctions/collectionfunctions.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/casts.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "engine/values/vectorhandler.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// "function <signature> <requirement>", translated as one phrase.
std::string requirement(std::string_view signature, const char* what) {
    std::string phrase = "function ";
    phrase += signature;
    phrase += ' ';
    phrase += what;
    return TranslatableText(std::move(phrase), "interpreter").translated();
}

bool nulltovector(const OstrelObjectPtr& value, std::string& error) {
    if (!value || !value->isnull()) return true;
    return value->assign(makeemptyobject(kindvector), error);
}

int64_t textlength(const OstrelObjectPtr& value) {
    if (!value) return 0;
    if (const OstrelObjectStringHandler* plain = value->plainhandler())
        return static_cast<int64_t>(plain->textref().size());
    return static_cast<int64_t>(value->tostring().size());
}

bool isemptytext(const OstrelObjectPtr& value) {
    if (const OstrelObjectStringHandler* plain = value->plainhandler())
        return plain->textref().empty();
    return value->tostring().empty();
}

}  // namespace

bool strlenhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result) {
    result = makelongobject(textlength(value));
    return true;
}

bool lengthhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    if (!value) {
        error = "expected string or vector or structure";
        return false;
    }
    int64_t count = 0;
    switch (value->getkind()) {
    case kindnull: break;
    case kindvector:
        if (!value->vectorsize(count, error)) return false;
        break;
    case kindstructure:
        // Counted in place: a list of the names would cost an allocation per member.
        if (!value->getdatahandler()->structurefieldcount(count, error)) return false;
        break;
    default: count = textlength(value); break;
    }
    result = makelongobject(count);
    error.clear();
    return true;
}

bool isemptyhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error) {
    bool empty = true;
    if (value && !value->isnull()) {
        if (value->getkind() == kindvector) {
            int64_t count = 0;
            if (!value->vectorsize(count, error)) return false;
            empty = count == 0;
        } else {
            // A structure's text is at least "{}": never empty, and not worth building.
            empty = value->getkind() != kindstructure && isemptytext(value);
        }
    }
    result = makeboolobject(empty);
    error.clear();
    return true;
}

bool pushhandler(const OstrelObjectPtr& vector, const OstrelObjectPtr& value,
                 std::string_view callname, OstrelObjectPtr& result, std::string& error) {
    result.reset();
    const bool byreference = callname != "push";
    if (!nulltovector(vector, error)) return false;
    if (!vector || vector->getkind() != kindvector) {
        error = TranslatableText("function", "interpreter") + " " + std::string(callname) + " " +
                TranslatableText("requires a vector", "interpreter");
        return false;
    }
    int64_t count = 0;
    if (!vector->vectorsize(count, error)) return false;
    result = makelongobject(count);
    // The argument list alone may hold the value (a literal, a function's result): the plain
    // vector may then take it without a copy, as the list drops it after the call.
    const OstrelDataHandlerPtr& handler = vector->getdatahandler();
    if (!byreference && handler && typeid(*handler) == typeid(OstrelObjectVectorHandler))
        return static_cast<OstrelObjectVectorHandler&>(*handler).pushunheldvalue(value, error);
    return vector->pushvectorelement(value, byreference, error);
}

bool inserthandler(const OstrelObjectPtr& vector, const OstrelObjectPtr& index,
                   const OstrelObjectPtr& value, std::string_view signature,
                   OstrelObjectPtr& result, std::string& error) {
    result.reset();
    if (!nulltovector(vector, error)) return false;
    if (!vector || vector->getkind() != kindvector) {
        error = requirement(signature, "requires a vector");
        return false;
    }
    int64_t position = 0;
    if (!valuetolong(index, position, error)) return false;
    if (position < 0) {
        error = requirement(signature, "requires a positive index number");
        return false;
    }
    result = makelongobject(position);
    // A copy, as push makes it: the vector must not share the caller's variable, or a later
    // assignment to that variable would change the element too.
    OstrelObjectPtr element = value;
    if (value) {
        element = makenullobject();
        if (!element->assign(value, error)) return false;
    }
    return vector->insertvectorelement(position, element, error);
}

bool shifthandler(const OstrelObjectPtr& vector, std::string_view signature,
                  OstrelObjectPtr& result, std::string& error) {
    result.reset();
    if (!nulltovector(vector, error)) return false;
    if (!vector || vector->getkind() != kindvector) {
        error = requirement(signature, "requires a vector");
        return false;
    }
    int64_t count = 0;
    if (!vector->vectorsize(count, error)) return false;
    if (count > 0) {
        if (!vector->getvectorelement(0, result, error) ||
            !vector->removevectorelements(0, 0, error))
            return false;
    }
    // An empty vector, or a slot left empty by padding, gives null.
    if (!result) result = makenullobject();
    error.clear();
    return true;
}

bool pophandler(const OstrelObjectPtr& vector, std::string_view signature, OstrelObjectPtr& result,
                std::string& error) {
    result.reset();
    if (!vector) {
        error = requirement(signature, "requires a vector");
        return false;
    }
    if (!nulltovector(vector, error) || !vector->popvectorelement(result, error)) return false;
    if (!result) result = makenullobject();
    error.clear();
    return true;
}

bool clearhandler(const OstrelObjectPtr& value, std::string_view signature, OstrelObjectPtr& result,
                  std::string& error) {
    result.reset();
    if (!value) {
        error = "function " + std::string(signature) + " requires a variable";
        return false;
    }
    // Emptying the shared data first lets every alias see the empty collection; the variable
    // then gets a new empty value of its own.
    const ObjectKind kind = value->getkind();
    if (kind == kindvector && !clearvector(value, error)) return false;
    if (kind == kindstructure && !clearstructure(value, error)) return false;
    if (kind != kindnull && !value->assign(makeemptyobject(kind), error)) return false;
    error.clear();
    return true;
}

bool swaphandler(const OstrelObjectPtr& first, const OstrelObjectPtr& second, std::string& error) {
    error.clear();
    if (!first || !second) {
        error = TranslatableText("function swap requires references to variables", "interpreter")
                    .translated();
        return false;
    }
    // Both flags are checked before the first step: a refusal at the second step would leave
    // the first variable sharing the second's data, its own value lost. A refused reference
    // assignment changes nothing and reports in the value layer's words.
    for (const OstrelObjectPtr* value : {&first, &second}) {
        if ((*value)->isconst()) return (*value)->assignreference(*value, error);
    }
    const OstrelObjectPtr temporary = makenullobject();
    return temporary->assignreference(first, error) && first->assignreference(second, error) &&
           second->assignreference(temporary, error);
}

namespace {

constexpr SystemFunctionEntry lengthentry = [](SystemFunctionCall& call) {
    return lengthhandler(call.argument(0), call.result, call.error);
};
constexpr SystemFunctionEntry pushentry = [](SystemFunctionCall& call) {
    return pushhandler(call.argument(0), call.argument(1), call.name, call.result, call.error);
};

constexpr SystemFunctionRow rows[] = {
    {"strlen(text)",
     [](SystemFunctionCall& call) { return strlenhandler(call.argument(0), call.result); }},
    {"length(text)", lengthentry},
    {"size(text)", lengthentry},
    {"isempty(text)",
     [](SystemFunctionCall& call) {
         return isemptyhandler(call.argument(0), call.result, call.error);
     }},
    {"push(vector,value)", pushentry},
    {"pushreference(vector,refvalue)", pushentry},
    {"pop(vector)",
     [](SystemFunctionCall& call) {
         return pophandler(call.argument(0), call.signature, call.result, call.error);
     }},
    {"shift(vector)",
     [](SystemFunctionCall& call) {
         return shifthandler(call.argument(0), call.signature, call.result, call.error);
     }},
    {"insert(vector,index,value)",
     [](SystemFunctionCall& call) {
         return inserthandler(call.argument(0), call.argument(1), call.argument(2), call.signature,
                              call.result, call.error);
     }},
    {"unshift(vector,value)",
     [](SystemFunctionCall& call) {
         return inserthandler(call.argument(0), makelongobject(0), call.argument(1), call.signature,
                              call.result, call.error);
     }},
    {"clear(variable)",
     [](SystemFunctionCall& call) {
         return clearhandler(call.argument(0), call.signature, call.result, call.error);
     }},
    {"swap(&x,&y)",
     [](SystemFunctionCall& call) {
         return swaphandler(call.argument(0), call.argument(1), call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> collectionfunctionrows() {
    return rows;
}

}  // namespace ostrel
