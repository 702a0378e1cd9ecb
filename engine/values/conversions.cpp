// Argument conversions: the kind checks in front of the text-level number
// conversions, shared by every value-level form.
#include "engine/values/conversions.h"

#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"

namespace ostrel {

namespace {

// The text a number conversion reads, or null with the message for a value
// that has none. A plain simple value lends its own text (these conversions
// run for almost every argument of every call, so no copy is made); any other
// value's text is built into `storage`.
const std::string* readabletext(const OstrelObjectPtr& value, const char* missing,
                                const char* container, std::string& storage, std::string& error) {
    if (!value) {
        error = missing;
        return nullptr;
    }
    const ObjectKind kind = value->getkind();
    if (kind == kindvector || kind == kindstructure) {
        error = container;
        return nullptr;
    }
    if (const OstrelObjectStringHandler* plain = value->plainhandler()) return &plain->textref();
    storage = value->tostring();
    return &storage;
}

template <typename Result, typename Convert>
bool convertvalue(const OstrelObjectPtr& value, const char* missing, const char* container,
                  Result& result, std::string& error, Convert convert) {
    std::string storage;
    const std::string* text = readabletext(value, missing, container, storage, error);
    if (!text) {
        result = Result{};
        return false;
    }
    return convert(*text, result, error);
}

}  // namespace

bool valuetostring(const OstrelObjectPtr& value, std::string& result, std::string& error) {
    if (!value) {
        result.clear();
        error = "string expected";
        return false;
    }
    result = value->tostring();
    error.clear();
    return true;
}

bool valuetodouble(const OstrelObjectPtr& value, double& result, std::string& error) {
    return convertvalue(value, "double value expected", "double value expected", result, error,
                        texttodouble);
}

bool valuetolong(const OstrelObjectPtr& value, int64_t& result, std::string& error) {
    // A number held as such reads without its text.
    if (value && value->isplaintext() && value->knownlong(result)) {
        error.clear();
        return true;
    }
    return convertvalue(value, "integer value expected", "integer value expected", result, error,
                        texttolong);
}

bool valuetoint(const OstrelObjectPtr& value, int32_t& result, std::string& error) {
    return convertvalue(value, "long value expected", "integer value expected", result, error,
                        texttoint);
}

bool valuetoboolbytext(const OstrelObjectPtr& value, bool& result, std::string& error) {
    return convertvalue(value, "boolean value expected", "boolean value expected", result, error,
                        texttobool);
}

bool valuetolonginrange(const OstrelObjectPtr& value, int64_t minimum, int64_t maximum,
                        int64_t& result, std::string& error) {
    return convertvalue(
        value, "integer value expected", "integer value expected", result, error,
        [minimum, maximum](const std::string& text, int64_t& number, std::string& message) {
            return texttolonginrange(text, minimum, maximum, number, message);
        });
}

bool valuetointinrange(const OstrelObjectPtr& value, int32_t minimum, int32_t maximum,
                       int32_t& result, std::string& error) {
    int64_t number = 0;
    if (!valuetolonginrange(value, minimum, maximum, number, error)) return false;
    result = static_cast<int32_t>(number);
    return true;
}

bool valuetointchecked(const OstrelObjectPtr& value, int32_t& result, std::string& error) {
    return valuetointinrange(value, INT32_MIN, INT32_MAX, result, error);
}

double valuetodoubleorzero(const OstrelObjectPtr& value) {
    double result = 0;
    std::string error;
    valuetodouble(value, result, error);
    return result;
}

}  // namespace ostrel
