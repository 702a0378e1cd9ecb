// The headless message queue.
#include "platform/messagequeue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ostrel::platform;

TEST(HeadlessMessageQueue, PeekKeepsTakeRemovesDispatchCallsTheHandler) {
    HeadlessMessageQueue queue;
    QueuedMessage message;
    EXPECT_FALSE(queue.peek(message));
    EXPECT_FALSE(queue.take(message));
    // The two messages differ in all but their first value, so the checks below can tell them
    // apart: 100 must come out before 101.
    queue.post({7, 100, 1, 2});
    queue.post({7, 101, 3, 4});
    ASSERT_TRUE(queue.peek(message));
    EXPECT_EQ(message.message, 100u);
    ASSERT_TRUE(queue.take(message));
    EXPECT_EQ(message.message, 100u);
    queue.dispatch(message);  // no handler: dropped

    std::vector<uint32_t> dispatched;
    queue.handler = [&](const QueuedMessage& m) { dispatched.push_back(m.message); };
    ASSERT_TRUE(queue.take(message));
    EXPECT_EQ(message.wparam, 3u);
    EXPECT_EQ(message.lparam, 4);
    queue.dispatch(message);
    // Only 101 is recorded: the 100 dispatched before the handler was set is not kept for it.
    EXPECT_EQ(dispatched, std::vector<uint32_t>{101});
    EXPECT_FALSE(queue.peek(message));
}

TEST(MessageQueue, AnInstalledBackEndReplacesTheHeadlessOne) {
    HeadlessMessageQueue own;
    setmessagequeue(&own);
    postquitmessage();
    QueuedMessage message;
    ASSERT_TRUE(own.peek(message));
    EXPECT_EQ(message.message, quitmessage);
    // Null brings back another queue, and must come before own, a local, is destroyed. The quit
    // message stayed in own, so the peek below finds nothing.
    setmessagequeue(nullptr);
    EXPECT_NE(&messagequeue(), &own);
    EXPECT_FALSE(messagequeue().peek(message));
}
