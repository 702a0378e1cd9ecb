// Run control. Ending the run is the context's business (exitscript); these handlers only read
// the arguments, and the message pump is the utility library's.
#include "engine/sysfunctions/runcontrolfunctions.h"

#include <algorithm>

#include "engine/interpreter/contextbase.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "utility/messages.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

bool exithandler(const OstrelObjectPtr& code, OstrelContextBase& context, OstrelObjectPtr& result,
                 std::string& error) {
    int64_t value = 0;
    if (code && !valuetolong(code, value, error)) return false;
    // The low 32 bits, as the program's exit status has them: exit(4294967297) ends with 1.
    if (!context.exitscript(static_cast<int32_t>(static_cast<uint32_t>(value)), error)) {
        return false;
    }
    result = makelongobject(value);
    return true;
}

void throwexceptionhandler(const OstrelObjectPtr& reason) {
    // Without a position the dispatcher keeps the bare reason, and the call node raises it at
    // the call, where a script's try/catch can catch it. An empty reason would read there as
    // a missing function.
    std::string message = reason ? reason->tostring() : std::string();
    if (message.empty()) message = TranslatableText("exception occured", "interpreter").totext();
    throw OstrelErrorException(std::move(message));
}

bool aborthandler(const OstrelObjectPtr& message, OstrelObjectPtr& result, std::string& error) {
    result.reset();
    error = message ? message->tostring() : std::string();
    // An empty text would read as "function not existing" at the call.
    if (error.empty()) error = TranslatableText("script aborted", "interpreter").totext();
    return false;
}

bool sleephandler(const OstrelObjectPtr& milliseconds, OstrelContextBase& context,
                  OstrelObjectPtr& result, std::string& error) {
    result.reset();
    int64_t remaining = 0;
    if (!valuetolong(milliseconds, remaining, error)) return false;
    while (remaining > 0) {
        const int64_t chunk = std::min(remaining, sleepchunkmilliseconds);
        context.sleepslice(static_cast<int32_t>(chunk));
        remaining -= chunk;
        context.endifstopped();
    }
    return true;
}

bool allowmessageprocessinghandler(OstrelObjectPtr& result, std::string& error) {
    result.reset();
    error.clear();
    if (vivuzaderez::quitmessageseen()) {
        error =
            TranslatableText("message processing ended by a quit message", "interpreter").totext();
        return false;
    }
    // The call that meets the quit message still succeeds.
    vivuzaderez::pumpmessages(messagesperpump);
    return true;
}

bool waithandler(const OstrelObjectPtr& milliseconds, OstrelContextBase& context,
                 OstrelObjectPtr& result, std::string& error) {
    result.reset();
    int64_t remaining = 0;
    if (!valuetolong(milliseconds, remaining, error)) return false;
    while (remaining > 0) {
        const int64_t chunk = std::min(remaining, waitchunkmilliseconds);
        context.waitslice(static_cast<int32_t>(chunk));
        remaining -= chunk;
        // No callback of a stopped run is dispatched.
        context.endifstopped();
        if (!allowmessageprocessinghandler(result, error)) return false;
    }
    return true;
}

namespace {

constexpr SystemFunctionEntry abortentry = [](SystemFunctionCall& call) {
    return aborthandler(call.argument(0), call.result, call.error);
};
constexpr SystemFunctionEntry exitentry = [](SystemFunctionCall& call) {
    return exithandler(call.argument(0), call.context, call.result, call.error);
};

constexpr SystemFunctionRow rows[] = {
    {"abort(message)", abortentry},
    {"abort()", abortentry},
    {"die(message)", abortentry},
    {"die()", abortentry},
    {"exit(exitcode)", exitentry},
    {"exit()", exitentry},
    {"throwexception(reason)",
     [](SystemFunctionCall& call) -> bool { throwexceptionhandler(call.argument(0)); }},
    {"sleep(milliseconds)",
     [](SystemFunctionCall& call) {
         return sleephandler(call.argument(0), call.context, call.result, call.error);
     }},
    {"wait(milliseconds)",
     [](SystemFunctionCall& call) {
         return waithandler(call.argument(0), call.context, call.result, call.error);
     }},
    {"allowmessageprocessing()",
     [](SystemFunctionCall& call) {
         return allowmessageprocessinghandler(call.result, call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> runcontrolfunctionrows() {
    return rows;
}

}  // namespace ostrel
