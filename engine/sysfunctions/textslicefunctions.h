// Text slicing and searching: mid, left, right, index, rindex, containstext (also named
// textcontains), textstartswith, textendswith, fill, trim, trimleft, trimright and
// reservespace. Positions and lengths count bytes from 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

// reservespace asks no more room than one vector access may add slots.
inline constexpr int64_t maxreservespace = int64_t(1) << 26;

// An empty pointer for pos or len means the row leaves it out.
bool midhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& pos, const OstrelObjectPtr& len,
                OstrelObjectPtr& result, std::string& error);
// A length beyond the text gives the text argument itself.
bool lefthandler(const OstrelObjectPtr& text, const OstrelObjectPtr& len, OstrelObjectPtr& result,
                 std::string& error);
// A length beyond the text gives the empty text.
bool righthandler(const OstrelObjectPtr& text, const OstrelObjectPtr& len, OstrelObjectPtr& result,
                  std::string& error);
bool indexhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                  const OstrelObjectPtr& offset, OstrelObjectPtr& result, std::string& error);
bool rindexhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                   const OstrelObjectPtr& offset, OstrelObjectPtr& result, std::string& error);
bool containstexthandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                         OstrelObjectPtr& result, std::string& error);
bool textstartswithhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                           OstrelObjectPtr& result, std::string& error);
bool textendswithhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                         OstrelObjectPtr& result, std::string& error);
bool fillhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& pos,
                 const OstrelObjectPtr& len, const OstrelObjectPtr& filltext,
                 OstrelObjectPtr& result, std::string& error);
// The selectors pick the ends: both for trim, one for trimleft and trimright.
bool trimhandler(const OstrelObjectPtr& text, bool left, bool right, OstrelObjectPtr& result,
                 std::string& error);
// Changes only the capacity of the value's own text.
bool reservespacehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& len,
                         OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> textslicefunctionrows();

}  // namespace ostrel
