// Text slicing and searching. The cutting, searching and trimming are the string library's;
// the handlers add the argument checks, the clamping and the choice of the result value.
#include "engine/sysfunctions/textslicefunctions.h"

#include <algorithm>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

// Offsets of index and rindex: a 16-bit range that scripts rely on, kept even for longer
// texts.
constexpr int32_t maxsearchoffset = 32767;

OstrelObjectPtr maketext(std::string&& text) {
    return makestringobject(std::move(text), typetagnone);
}

bool fail(std::string& error, const char* message) {
    error = message;
    return false;
}

// Reads the two texts of the search functions.
bool searchtexts(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext, std::string& haystack,
                 std::string& needle, std::string& error) {
    return valuetostring(text, haystack, error) && valuetostring(subtext, needle, error);
}

// The optional offset of index and rindex: false with the range message when it is given and
// outside 0..32767; given tells whether it was there at all.
bool searchoffset(const OstrelObjectPtr& offset, int64_t& position, bool& given,
                  std::string& error) {
    given = offset != nullptr;
    if (!given) return true;
    int32_t number = 0;
    if (!valuetointinrange(offset, 0, maxsearchoffset, number, error)) return false;
    position = number;
    return true;
}

// The length argument of left and right: a number that is not negative.
bool cutlength(const OstrelObjectPtr& len, const char* negative, int64_t& length,
               std::string& error) {
    if (!valuetolong(len, length, error)) return false;
    if (length < 0) return fail(error, negative);
    return true;
}

}  // namespace

bool midhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& pos, const OstrelObjectPtr& len,
                OstrelObjectPtr& result, std::string& error) {
    const std::string source = text ? text->tostring() : std::string();
    const int64_t size = static_cast<int64_t>(source.size());
    int64_t position = 0;
    if (pos) {
        if (!valuetolong(pos, position, error)) return false;
        if (position < 0) return fail(error, "mid position argument must be a positive number");
    }
    int64_t length = size;
    if (len) {
        if (!valuetolong(len, length, error)) return false;
        if (length < 0)
            return fail(error, "mid optional length argument must be a positive number");
    }
    result = maketext(vivuzaderez::mid(source, std::min(position, size), std::min(length, size)));
    return true;
}

bool lefthandler(const OstrelObjectPtr& text, const OstrelObjectPtr& len, OstrelObjectPtr& result,
                 std::string& error) {
    std::string source;
    int64_t length = 0;
    if (!valuetostring(text, source, error) ||
        !cutlength(len, "left optional length position argument must be a positive number", length,
                   error))
        return false;
    if (length > static_cast<int64_t>(source.size()))
        result = text;
    else
        result = maketext(vivuzaderez::left(source, length));
    return true;
}

bool righthandler(const OstrelObjectPtr& text, const OstrelObjectPtr& len, OstrelObjectPtr& result,
                  std::string& error) {
    std::string source;
    int64_t length = 0;
    if (!valuetostring(text, source, error) ||
        !cutlength(len, "right optional length position argument must be a positive number", length,
                   error))
        return false;
    if (length > static_cast<int64_t>(source.size()))
        result = maketext(std::string());
    else
        result = maketext(vivuzaderez::right(source, length));
    return true;
}

bool indexhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                  const OstrelObjectPtr& offset, OstrelObjectPtr& result, std::string& error) {
    std::string haystack, needle;
    int64_t position = 0;
    bool given = false;
    if (!searchtexts(text, subtext, haystack, needle, error) ||
        !searchoffset(offset, position, given, error))
        return false;
    // The offset is at most 32767, so it fits size_t; find gives npos for an offset past the
    // end, also for an empty subtext.
    const size_t found = haystack.find(needle, static_cast<size_t>(position));
    result = makelongobject(found == std::string::npos ? -1 : static_cast<int64_t>(found));
    return true;
}

bool rindexhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                   const OstrelObjectPtr& offset, OstrelObjectPtr& result, std::string& error) {
    std::string haystack, needle;
    int64_t position = 0;
    bool given = false;
    if (!searchtexts(text, subtext, haystack, needle, error) ||
        !searchoffset(offset, position, given, error))
        return false;
    const size_t start = given ? static_cast<size_t>(position) : haystack.size();
    // rfind starts at the smaller of start and the length, so an empty subtext gives exactly
    // that smaller value.
    const size_t found = haystack.rfind(needle, start);
    result = makelongobject(found == std::string::npos ? -1 : static_cast<int64_t>(found));
    return true;
}

namespace {

// The three text tests read their two texts the same way and differ only in the test.
template <class Test>
bool texttestresult(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext, Test test,
                    OstrelObjectPtr& result, std::string& error) {
    std::string haystack, needle;
    if (!searchtexts(text, subtext, haystack, needle, error)) return false;
    result = makeboolobject(test(haystack, needle));
    return true;
}

}  // namespace

bool containstexthandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                         OstrelObjectPtr& result, std::string& error) {
    return texttestresult(
        text, subtext,
        [](const std::string& h, const std::string& n) { return vivuzaderez::contains(h, n); },
        result, error);
}

// Unlike the string library's startswith, an empty subtext counts as found.
bool textstartswithhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                           OstrelObjectPtr& result, std::string& error) {
    return texttestresult(
        text, subtext, [](const std::string& h, const std::string& n) { return h.starts_with(n); },
        result, error);
}

// The string library's endswith: an empty text or subtext never matches.
bool textendswithhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& subtext,
                         OstrelObjectPtr& result, std::string& error) {
    return texttestresult(
        text, subtext,
        [](const std::string& h, const std::string& n) { return vivuzaderez::endswith(h, n); },
        result, error);
}

bool fillhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& pos,
                 const OstrelObjectPtr& len, const OstrelObjectPtr& filltext,
                 OstrelObjectPtr& result, std::string& error) {
    using vivuzaderez::TranslatableText;
    std::string source, pattern;
    int64_t position = 0, length = 0;
    if (!valuetostring(text, source, error) || !valuetolong(pos, position, error) ||
        !valuetolong(len, length, error) || !valuetostring(filltext, pattern, error))
        return false;
    if (length <= 0) {
        error = TranslatableText("fill size must be a positive number", "interpreter").totext();
        return false;
    }
    const int64_t size = static_cast<int64_t>(source.size());
    length = std::min(length, size);
    if (position < 0 || position >= size) {
        error = TranslatableText("fill pos must be a positive number inside text", "interpreter")
                    .totext();
        return false;
    }
    // Repeating an empty pattern has no meaning; the library would silently keep the text.
    if (pattern.empty()) {
        error = TranslatableText("fill text must not be empty", "interpreter").totext();
        return false;
    }
    result = maketext(vivuzaderez::fill(source, position, length, pattern));
    return true;
}

bool trimhandler(const OstrelObjectPtr& text, bool left, bool right, OstrelObjectPtr& result,
                 std::string& error) {
    std::string source;
    if (!valuetostring(text, source, error)) return false;
    vivuzaderez::trim(source, left, right);
    result = maketext(std::move(source));
    return true;
}

bool reservespacehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& len,
                         OstrelObjectPtr& result, std::string& error) {
    // Only a missing value fails the text conversion, and the text itself is not needed, so a
    // long text is not copied just to be checked.
    if (!text) {
        std::string unused;
        return valuetostring(text, unused, error);
    }
    int64_t length = 0;
    if (!valuetolong(len, length, error)) return false;
    if (length <= 0) return fail(error, "reservespace length argument must be a positive number");
    if (length > maxreservespace) return fail(error, "reservespace length argument too large");
    OstrelObjectStringHandler* handler = asplainstringhandler(text->getdatahandler().get());
    if (handler) handler->reservespace(length);
    result = makeboolobject(handler != nullptr);
    return true;
}

namespace {

// The short forms of mid, index and rindex pass the left-out argument as an empty pointer.
constexpr SystemFunctionEntry midentry = [](SystemFunctionCall& call) {
    return midhandler(call.argument(0), call.argument(1), call.argument(2), call.result,
                      call.error);
};
constexpr SystemFunctionEntry indexentry = [](SystemFunctionCall& call) {
    return indexhandler(call.argument(0), call.argument(1), call.argument(2), call.result,
                        call.error);
};
constexpr SystemFunctionEntry rindexentry = [](SystemFunctionCall& call) {
    return rindexhandler(call.argument(0), call.argument(1), call.argument(2), call.result,
                         call.error);
};
constexpr SystemFunctionEntry containsentry = [](SystemFunctionCall& call) {
    return containstexthandler(call.argument(0), call.argument(1), call.result, call.error);
};

constexpr SystemFunctionRow rows[] = {
    {"mid(text,pos)", midentry},
    {"mid(text,pos,len)", midentry},
    {"left(text,len)",
     [](SystemFunctionCall& call) {
         return lefthandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"right(text,len)",
     [](SystemFunctionCall& call) {
         return righthandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"index(text,subtext)", indexentry},
    {"index(text,subtext, offset)", indexentry},
    {"fill(text, pos, len, filltext)",
     [](SystemFunctionCall& call) {
         return fillhandler(call.argument(0), call.argument(1), call.argument(2), call.argument(3),
                            call.result, call.error);
     }},
    {"containstext(text,subtext)", containsentry},
    {"textcontains(text,subtext)", containsentry},
    {"textstartswith(text,subtext)",
     [](SystemFunctionCall& call) {
         return textstartswithhandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"textendswith(text,subtext)",
     [](SystemFunctionCall& call) {
         return textendswithhandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"rindex(text,subtext)", rindexentry},
    {"rindex(text,subtext,offset)", rindexentry},
    {"reservespace(text,len)",
     [](SystemFunctionCall& call) {
         return reservespacehandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"trim(text)",
     [](SystemFunctionCall& call) {
         return trimhandler(call.argument(0), true, true, call.result, call.error);
     }},
    {"trimleft(text)",
     [](SystemFunctionCall& call) {
         return trimhandler(call.argument(0), true, false, call.result, call.error);
     }},
    {"trimright(text)",
     [](SystemFunctionCall& call) {
         return trimhandler(call.argument(0), false, true, call.result, call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> textslicefunctionrows() {
    return rows;
}

}  // namespace ostrel
