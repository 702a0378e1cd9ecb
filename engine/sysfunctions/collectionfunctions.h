// The functions that measure a value and that grow, shrink, empty and exchange vectors and
// variables: strlen, length, size, isempty, push, pushreference, insert, unshift, shift, pop,
// clear, swap. A handler that changes its first argument changes the caller's variable, since
// a variable argument arrives as the variable's own value.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

bool strlenhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result);
// length and size.
bool lengthhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error);
bool isemptyhandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error);
// push appends a copy, pushreference (any other call name) a value sharing the argument's
// data. The result is the new element's index.
bool pushhandler(const OstrelObjectPtr& vector, const OstrelObjectPtr& value,
                 std::string_view callname, OstrelObjectPtr& result, std::string& error);
// Inserts a copy of the value before the index, padding with nulls past the end; the result
// is the index. unshift is insert at 0.
bool inserthandler(const OstrelObjectPtr& vector, const OstrelObjectPtr& index,
                   const OstrelObjectPtr& value, std::string_view signature,
                   OstrelObjectPtr& result, std::string& error);
bool shifthandler(const OstrelObjectPtr& vector, std::string_view signature,
                  OstrelObjectPtr& result, std::string& error);
bool pophandler(const OstrelObjectPtr& vector, std::string_view signature, OstrelObjectPtr& result,
                std::string& error);
bool clearhandler(const OstrelObjectPtr& value, std::string_view signature, OstrelObjectPtr& result,
                  std::string& error);
bool swaphandler(const OstrelObjectPtr& first, const OstrelObjectPtr& second, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> collectionfunctionrows();

}  // namespace ostrel
