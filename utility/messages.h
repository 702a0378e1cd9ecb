// The thread's message pump as a waiting script uses it: letting queued window messages
// through to their windows and letting time pass while messages may arrive. A quit message
// ends message processing for the rest of the process.
#pragma once

#include <cstdint>

namespace vivuzaderez {

// Whether a quit message has been met by a pump of this process.
bool quitmessageseen();
// Hands at most limit queued messages to their windows. It stops at a quit message, which stays
// queued for any other pump to see, and notes that it has been met.
void pumpmessages(int32_t limit);
// Lets the time pass in the queue's own wait.
void waitformessages(int32_t milliseconds);

}  // namespace vivuzaderez
