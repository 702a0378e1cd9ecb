// Run control: exit, throwexception, abort and die, and letting time pass with sleep (which
// blocks) and wait (which lets the thread's window messages through, as allowmessageprocessing
// does on its own).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct SystemFunctionRow;

// The longest single sleep of sleep, and the slices in which wait lets messages through.
inline constexpr int64_t sleepchunkmilliseconds = 10000;
inline constexpr int64_t waitchunkmilliseconds = 250;
// allowmessageprocessing hands on at most this many messages per call, so that a busy queue
// cannot keep a waiting script from going on.
inline constexpr int32_t messagesperpump = 5;

// An empty code means 0; only its low 32 bits reach the context.
bool exithandler(const OstrelObjectPtr& code, OstrelContextBase& context, OstrelObjectPtr& result,
                 std::string& error);
// Always throws the reason as a script error without a position.
[[noreturn]] void throwexceptionhandler(const OstrelObjectPtr& reason);
// abort and die: always false, with the message or "script aborted".
bool aborthandler(const OstrelObjectPtr& message, OstrelObjectPtr& result, std::string& error);
// sleep and wait let each slice pass through the context (sleepslice, waitslice); once the run
// is stopped from outside they end at once with its fatal error.
bool sleephandler(const OstrelObjectPtr& milliseconds, OstrelContextBase& context,
                  OstrelObjectPtr& result, std::string& error);
// False with "message processing ended by a quit message" once a quit message was met; the
// call that meets it still succeeds.
bool allowmessageprocessinghandler(OstrelObjectPtr& result, std::string& error);
// The time passes through the message queue's own wait, one slice after the other.
bool waithandler(const OstrelObjectPtr& milliseconds, OstrelContextBase& context,
                 OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> runcontrolfunctionrows();

}  // namespace ostrel
