// The message pump over the platform's message queue in use.
#include "utility/messages.h"

#include "platform/messagequeue.h"

namespace vivuzaderez {

namespace platform = ostrel::platform;

bool quitmessageseen() {
    return platform::quitflag();
}

void pumpmessages(int32_t limit) {
    platform::MessageQueue& queue = platform::messagequeue();
    platform::QueuedMessage message;
    // The limit is tested first, so a limit of 0 or less leaves the queue untouched.
    for (int32_t i = 0; i < limit && queue.peek(message); ++i) {
        // The message has only been peeked at here; breaking off before take is what leaves the
        // quit message in the queue.
        if (message.message == platform::quitmessage) {
            platform::setquitflag();
            break;
        }
        // A message that could not be taken is not dispatched, and the pump ends.
        if (!queue.take(message)) break;
        queue.dispatch(message);
    }
}

void waitformessages(int32_t milliseconds) {
    platform::messagequeue().wait(milliseconds);
}

}  // namespace vivuzaderez
