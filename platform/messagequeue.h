// The thread's window-message queue as the message pump sees it: post, peek,
// take and dispatch, the quit message and the program-wide quit flag.
//
// The headless back end keeps the queue in memory and is the one in use
// unless a windowing back end installs itself with setmessagequeue.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace ostrel::platform {

// The message number that asks the program to quit.
constexpr uint32_t quitmessage = 0x0012;

struct QueuedMessage {
    intptr_t window = 0;
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

class MessageQueue {
public:
    virtual ~MessageQueue() = default;
    // Appends a message at the end of the queue.
    virtual void post(const QueuedMessage& message) = 0;
    // The next message without removing it; false when the queue is empty.
    virtual bool peek(QueuedMessage& message) = 0;
    // Removes the next message; false when the queue is empty.
    virtual bool take(QueuedMessage& message) = 0;
    // Hands a taken message to its window (key messages translated first).
    virtual void dispatch(const QueuedMessage& message) = 0;
    // Lets the given time pass while the program waits for messages.
    virtual void wait(int32_t milliseconds) = 0;
    // Whether a message can arrive from outside the program while it waits; when not, an empty
    // queue stays empty. Only a queue fed by a display can.
    virtual bool canreceive() const { return false; }
};

// In-memory queue. Dispatching calls the handler when one is set, else the
// program's window dispatcher, and otherwise drops the message.
class HeadlessMessageQueue final : public MessageQueue {
public:
    void post(const QueuedMessage& message) override { queue_.push_back(message); }
    bool peek(QueuedMessage& message) override;
    bool take(QueuedMessage& message) override;
    void dispatch(const QueuedMessage& message) override;
    void wait(int32_t milliseconds) override;
    bool canreceive() const override { return false; }

    std::function<void(const QueuedMessage&)> handler;

private:
    std::deque<QueuedMessage> queue_;
};

// The queue in use: the installed one, else the program's headless queue.
MessageQueue& messagequeue();
// Installs a back end (not owned); null goes back to the headless queue.
void setmessagequeue(MessageQueue* queue);

// Where every queue dispatches a message that its own handler does not take:
// the window system in use, once there is one.
void setwindowdispatcher(std::function<void(const QueuedMessage&)> dispatcher);

// Posts the quit message to the queue in use.
void postquitmessage();

// Set once a quit message has been seen while messages were pumped; never
// cleared.
bool quitflag();
void setquitflag();

}  // namespace ostrel::platform
