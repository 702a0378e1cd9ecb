// Value factories: every value outside the handlers is made here, so these
// functions fix the text form of numbers and the tags of new values for the
// whole system. A result is a new value with an empty name, lvalue set and
// constflag cleared. "build" forms return false with an error text; "make"
// forms throw OstrelErrorException with that text as the bare message.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/values/datahandler.h"
#include "engine/values/object.h"

namespace ostrel {

class MemberStore;

OstrelObjectPtr makenullobject();
// 0 null, 1 the empty text (tag 0), 2 an empty vector, 3 an empty structure.
OstrelObjectPtr makeemptyobject(ObjectKind kind);
// Inline, as every operation with a whole-number result makes one.
inline OstrelObjectPtr makelongobject(int64_t value) {
    return makevalue<OstrelObject>(value);
}
// The long value 1 or 0. Inline, as every comparison makes one.
inline OstrelObjectPtr makeboolobject(bool value) {
    return makelongobject(value ? 1 : 0);
}
OstrelObjectPtr makeintegerobject(int64_t value);
// Six decimals, tag 5: 2.5 gives "2.500000".
OstrelObjectPtr makedoubleobject(double value);
// A long when the double is integral and fits 64 bits, else a double.
OstrelObjectPtr makenumberobject(double value);
OstrelObjectPtr makestringobject(const std::string& text, ValueTypeTag tag);
OstrelObjectPtr makestringobject(std::string&& text, ValueTypeTag tag);
// Sets the tag of a non-empty value; returns the same pointer. Either order
// of the two arguments is accepted.
OstrelObjectPtr withtypetag(ValueTypeTag tag, OstrelObjectPtr value);
inline OstrelObjectPtr withtypetag(OstrelObjectPtr value, ValueTypeTag tag) {
    return withtypetag(tag, std::move(value));
}
// Empty for an empty handler; the kind comes from the handler.
OstrelObjectPtr makeobjectfromhandler(const OstrelDataHandlerPtr& handler);
// Takes ownership of a newly created handler; empty for null.
OstrelObjectPtr makeobjectfromrawhandler(OstrelDataHandler* handler);

bool buildstringvectorobject(const std::vector<std::string>& texts, OstrelObjectPtr& result,
                             std::string& error);
OstrelObjectPtr makestringvectorobject(const std::vector<std::string>& texts);
// 32-bit integers, sign-extended; an empty result when an append fails.
OstrelObjectPtr makelongvectorobject(const std::vector<int32_t>& values);
// Each value pushed with the flag: a copy, or with the flag a shared handler.
bool buildvectorobject(const OstrelObjectList& values, bool byreference, OstrelObjectPtr& result,
                       std::string& error);
OstrelObjectPtr makevectorobject(const OstrelObjectList& values, bool byreference);
// A structure over a copy of the map: the member objects are shared.
bool buildstructureobject(const OstrelObjectMap& members, OstrelObjectPtr& result,
                          std::string& error);
OstrelObjectPtr makestructureobject(const OstrelObjectMap& members);
// The same over the map itself, which is left empty: a literal's members are built once.
OstrelObjectPtr makestructureobject(OstrelObjectMap&& members);
// The same over a member store, which is left empty.
OstrelObjectPtr makestructurefrommembers(MemberStore&& members);
OstrelObjectPtr makestringstructureobject(const std::map<std::string, std::string>& texts);

// The r-value copy: empty stays empty, null gives a new null value, anything
// else the handler's castrvalue with lvalue cleared.
bool buildrvalueobject(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error);
OstrelObjectPtr castrvalueobject(const OstrelObjectPtr& value);
// castrvalueobject of a value the caller hands over. A plain text that nobody else holds,
// without a name, is its own copy: it is only marked as an r-value, and nothing is allocated.
// A plain vector that nobody else holds, without a name, keeps its handler and the elements
// that nobody else holds; the others are replaced by their copies. The plain text's case is
// inline: every call binds its arguments and returns its result through it.
OstrelObjectPtr takeothervalueobject(OstrelObjectPtr&& value);
// A value that nobody else holds and that is nothing but a plain text: its own r-value copy,
// and what an operator may overwrite with its result.
inline bool isfreshplaintext(const OstrelObjectPtr& value) {
    return value && value.use_count() == 1 && value->isunsharedplaintext();
}
inline OstrelObjectPtr takervalueobject(OstrelObjectPtr&& value) {
    if (isfreshplaintext(value)) {
        value->setlvalue(false);
        return std::move(value);
    }
    return takeothervalueobject(std::move(value));
}

// The tostring of each value in order; empty pointers are skipped.
std::string jointexts(const OstrelObjectList& values);

}  // namespace ostrel
