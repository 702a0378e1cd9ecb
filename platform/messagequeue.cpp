// The headless message queue and the quit flag.
#include "platform/messagequeue.h"

#include <chrono>
#include <thread>

namespace ostrel::platform {

namespace {
HeadlessMessageQueue headlessqueue;
// messagequeue() dereferences this on each call, so an installed back end must stay alive until
// another one, or null, is installed.
MessageQueue* installedqueue = nullptr;
std::function<void(const QueuedMessage&)> windowdispatcher;
bool quitseen = false;
}  // namespace

// On an empty queue the caller's message keeps its old contents, so only a true result makes it
// valid.
bool HeadlessMessageQueue::peek(QueuedMessage& message) {
    if (queue_.empty()) return false;
    message = queue_.front();
    return true;
}

bool HeadlessMessageQueue::take(QueuedMessage& message) {
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void HeadlessMessageQueue::dispatch(const QueuedMessage& message) {
    if (handler) {
        handler(message);
    } else if (windowdispatcher) {
        windowdispatcher(message);
    }
}

void HeadlessMessageQueue::wait(int32_t milliseconds) {
    // Only this thread posts to the in-memory queue, so nothing can arrive
    // while it sleeps.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

MessageQueue& messagequeue() {
    return installedqueue ? *installedqueue : headlessqueue;
}

// Nothing moves between queues: messages waiting in the headless queue stay there until it is in
// use again.
void setmessagequeue(MessageQueue* queue) {
    installedqueue = queue;
}

void setwindowdispatcher(std::function<void(const QueuedMessage&)> dispatcher) {
    windowdispatcher = std::move(dispatcher);
}

// The quit message goes in at the end, so messages posted earlier are taken first. The quit flag
// stays as it is until setquitflag is called.
void postquitmessage() {
    QueuedMessage quit;
    quit.message = quitmessage;
    messagequeue().post(quit);
}

bool quitflag() {
    return quitseen;
}

void setquitflag() {
    quitseen = true;
}

}  // namespace ostrel::platform
