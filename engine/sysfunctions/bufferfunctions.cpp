// Byte buffers and shortening. A buffer is the text of a simple value, changed through its data
// handler so that the change reaches the caller's variable. Nothing is written back before every
// check has passed, and a buffer never grows beyond maxbuffersize: a huge position or length
// fails with a message instead of exhausting memory.
#include "engine/sysfunctions/bufferfunctions.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

constexpr int64_t maxbuffersize = int64_t{1} << 31;

// The bytes of a buffer argument. A plain text is read and changed where it lives, so a call
// costs what it touches, not the buffer's length. Any other simple value (a live value, one a
// module keeps) is read through its handler's getstring into a copy that is written back whole
// with setstring.
class ByteBuffer {
public:
    // False, with the function's own message or the failed read's, for anything but a simple
    // value.
    bool open(const OstrelObjectPtr& value, std::string_view signature, std::string& error) {
        if (!value || value->getkind() != kindsimple) {
            error = std::string(signature) +
                    " requires a reference to a string buffer as first argument";
            return false;
        }
        buffer = value;
        // Held: converting the other arguments may run a module's code.
        handler = value->getdatahandler();
        plain = asplainstringhandler(handler.get());
        return plain != nullptr || handler->getstring(copy, error);
    }
    const std::string& bytes() const { return plain ? plain->textref() : copy; }
    // The bytes to change: only once every check has passed, as nothing is written back before.
    std::string& writable() { return plain ? plain->mutabletext() : copy; }
    // Writes the change back (a copy only) and gives the buffer itself as the result.
    bool finish(OstrelObjectPtr& result, std::string& error) {
        if (!plain && !handler->setstring(copy, error)) return false;
        result = buffer;
        error.clear();
        return true;
    }

private:
    OstrelObjectPtr buffer;
    OstrelDataHandlerPtr handler;
    OstrelObjectStringHandler* plain = nullptr;
    std::string copy;
};

// Whether a buffer may grow to end bytes; end is checked before it is added up, so no sum
// overflows.
bool withinlimit(int64_t position, int64_t length, std::string_view signature, std::string& error) {
    if (position <= maxbuffersize && length <= maxbuffersize - position) return true;
    error = std::string(signature) + " would make the buffer larger than 2147483648 bytes";
    return false;
}

// A value 0..255; a negative number taken as unsigned is too large as well.
bool isbytevalue(int64_t value) {
    return static_cast<uint64_t>(value) < 256;
}

bool buffergetbytehandler(const OstrelObjectPtr& argument, const OstrelObjectPtr& position,
                          OstrelObjectPtr& result, std::string& error) {
    constexpr std::string_view signature = "buffergetbyte(&buffer,pos)";
    ByteBuffer buffer;
    int64_t at = 0;
    if (!buffer.open(argument, signature, error)) return false;
    if (!valuetolong(position, at, error)) return false;
    const std::string& bytes = buffer.bytes();
    if (at < 0 || at >= static_cast<int64_t>(bytes.size())) {
        error = "invalid pos argument in buffergetbyte(&buffer,pos)";
        return false;
    }
    result = makelongobject(static_cast<unsigned char>(bytes[static_cast<size_t>(at)]));
    error.clear();
    return true;
}

bool buffersetbytehandler(const OstrelObjectPtr& argument, const OstrelObjectPtr& position,
                          const OstrelObjectPtr& value, OstrelObjectPtr& result,
                          std::string& error) {
    constexpr std::string_view signature = "buffersetbyte(&buffer,pos,value)";
    ByteBuffer buffer;
    int64_t at = 0;
    int64_t byte = 0;
    if (!buffer.open(argument, signature, error)) return false;
    if (!valuetolong(position, at, error)) return false;
    if (at < 0) {
        error = "invalid pos argument in buffersetbyte(&buffer,pos,value)";
        return false;
    }
    if (!valuetolong(value, byte, error)) return false;
    if (!isbytevalue(byte)) {
        error = "invalid value argument in buffersetbyte(&buffer,pos,value) should be 0-255";
        return false;
    }
    if (!withinlimit(at, 1, signature, error)) return false;
    std::string& bytes = buffer.writable();
    if (at >= static_cast<int64_t>(bytes.size())) bytes.resize(static_cast<size_t>(at) + 1, '\0');
    bytes[static_cast<size_t>(at)] = static_cast<char>(byte);
    return buffer.finish(result, error);
}

bool bufferfillbyteshandler(const OstrelObjectPtr& argument, const OstrelObjectPtr& position,
                            const OstrelObjectPtr& length, const OstrelObjectPtr& value,
                            OstrelObjectPtr& result, std::string& error) {
    constexpr std::string_view signature = "bufferfillbytes(&buffer,pos,len,value)";
    ByteBuffer buffer;
    int64_t at = 0;
    int64_t count = 0;
    int64_t byte = 0;
    if (!buffer.open(argument, signature, error)) return false;
    if (!valuetolong(position, at, error)) return false;
    if (at < 0) {
        error = "invalid pos argument in bufferfillbytes(&buffer,pos,len,value)";
        return false;
    }
    if (!valuetolong(value, byte, error) || !valuetolong(length, count, error)) return false;
    if (count < 0) {
        error = "invalid len value argument in bufferfillbytes(&buffer,pos,len,value) ";
        return false;
    }
    if (!isbytevalue(byte)) {
        error = "invalid value argument in bufferfillbytes(&buffer,pos,len,value) should be 0-255";
        return false;
    }
    if (!withinlimit(at, count, signature, error)) return false;
    // Growing fills every new byte, also those before the position.
    std::string& bytes = buffer.writable();
    const auto end = static_cast<size_t>(at + count);
    if (bytes.size() < end) bytes.resize(end, static_cast<char>(byte));
    std::fill_n(bytes.begin() + at, count, static_cast<char>(byte));
    return buffer.finish(result, error);
}

using Shortening = std::string (*)(std::string_view text, int64_t maxlength,
                                   std::string_view ellipsis);

// A text that fits is given back as the argument itself.
bool shortenhandler(const OstrelObjectPtr& text, const OstrelObjectPtr& maximum,
                    std::string_view function, Shortening shorten, OstrelObjectPtr& result,
                    std::string& error) {
    std::string source;
    int64_t length = 0;
    if (!valuetostring(text, source, error) || !valuetolong(maximum, length, error)) return false;
    if (length <= 0) {
        error = std::string(function) + " maxlen argument must be a positive number";
        return false;
    }
    if (length > static_cast<int64_t>(source.size()))
        result = text;
    else
        result = makestringobject(shorten(source, length, "..."), typetagnone);
    error.clear();
    return true;
}

// The buffers are checked before they grow; memory may still run out below the limit.
template <typename Handler>
bool guardedgrowth(SystemFunctionCall& call, Handler handler) {
    try {
        return handler();
    } catch (const std::bad_alloc&) {
        call.error = std::string(call.signature) + " cannot get memory for the buffer";
        return false;
    }
}

constexpr SystemFunctionRow rows[] = {
    {"shortcut(text, maxlen)",
     [](SystemFunctionCall& call) {
         return shortenhandler(call.argument(0), call.argument(1), "shortcut",
                               &vivuzaderez::shortcut, call.result, call.error);
     }},
    {"shortmiddlecut(text, maxlen)",
     [](SystemFunctionCall& call) {
         return shortenhandler(call.argument(0), call.argument(1), "shortmiddlecut",
                               &vivuzaderez::shortmiddlecut, call.result, call.error);
     }},
    {"buffergetbyte(&buffer,pos)",
     [](SystemFunctionCall& call) {
         return buffergetbytehandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"buffersetbyte(&buffer,pos,value)",
     [](SystemFunctionCall& call) {
         return guardedgrowth(call, [&call] {
             return buffersetbytehandler(call.argument(0), call.argument(1), call.argument(2),
                                         call.result, call.error);
         });
     }},
    {"bufferfillbytes(&buffer,pos,len,value)",
     [](SystemFunctionCall& call) {
         return guardedgrowth(call, [&call] {
             return bufferfillbyteshandler(call.argument(0), call.argument(1), call.argument(2),
                                           call.argument(3), call.result, call.error);
         });
     }},
};

}  // namespace

std::span<const SystemFunctionRow> bufferfunctionrows() {
    return rows;
}

}  // namespace ostrel
