// Argument conversions: how system functions, operators, casts and extensions
// read a script value as a text, a number or a boolean. Numbers are read from
// the value's text after the number-text normalisation, with fixed messages.
//
// Every conversion returns false with its message on failure, sets the result
// to 0 (false, the empty text) unless noted, and empties the error text on
// success. A missing value (empty pointer) and a vector or structure fail
// before any text is read; a null value has the empty text and so fails with
// the text-level message. Note the two integer messages: "integer value
// expected" for a missing value given to valuetolong and for a vector or
// structure given to either integer form, "long value expected" for a missing
// value given to valuetoint and for any text that is no integer.
#pragma once

#include <cstdint>
#include <string>

#include "engine/values/datahandler.h"
#include "engine/values/object.h"

namespace ostrel {

// A vector or structure gives its text form; a null value the empty text.
bool valuetostring(const OstrelObjectPtr& value, std::string& result, std::string& error);
bool valuetodouble(const OstrelObjectPtr& value, double& result, std::string& error);
bool valuetolong(const OstrelObjectPtr& value, int64_t& result, std::string& error);
// The low 32 bits of the 64-bit reading: 2147483648 gives -2147483648.
bool valuetoint(const OstrelObjectPtr& value, int32_t& result, std::string& error);
// valuetobool for every value but a held 0 or 1.
bool valuetoboolbytext(const OstrelObjectPtr& value, bool& result, std::string& error);
// Inline: a comparison's answer, held as the number 0 or 1 (text "0" or "1"), is read without a
// call, and every condition and compare function asks for one.
inline bool valuetobool(const OstrelObjectPtr& value, bool& result, std::string& error) {
    int64_t number = 0;
    if (value && value->isplaintext() && value->knownlong(number) && (number == 0 || number == 1)) {
        result = number == 1;
        error.clear();
        return true;
    }
    return valuetoboolbytext(value, result, error);
}

// Both bounds inclusive; outside them "value out of range MIN-MAX" and 0.
bool valuetolonginrange(const OstrelObjectPtr& value, int64_t minimum, int64_t maximum,
                        int64_t& result, std::string& error);
// The result is written only on success.
bool valuetointinrange(const OstrelObjectPtr& value, int32_t minimum, int32_t maximum,
                       int32_t& result, std::string& error);
// The whole 32-bit range, checked: 2147483648 fails. Written only on success.
bool valuetointchecked(const OstrelObjectPtr& value, int32_t& result, std::string& error);
// 0 whenever valuetodouble fails; the reason is dropped.
double valuetodoubleorzero(const OstrelObjectPtr& value);
// An empty pointer or a value of kind null (not an empty text).
inline bool isnullvalue(const OstrelObjectPtr& value) {
    return !value || value->isnull();
}

}  // namespace ostrel
