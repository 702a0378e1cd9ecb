// The writes in progress that a fatal signal must not leave behind: the temporary file of a
// replacement (removed) and the old length of a file being appended to (cut back to it). A
// program's handler of SIGINT or SIGTERM calls undounfinishedwrites before it lets the signal end
// the program; nothing else ever looks at the registry.
#pragma once

#include <sys/types.h>

#include <string>

namespace ostrel::platform {

// One write in progress, known to the registry from track... until finish or destruction. When
// the registry is full nothing is registered: the write goes on, and only a signal in its middle
// would leave its temporary file behind.
class UnfinishedWrite {
public:
    UnfinishedWrite() = default;
    UnfinishedWrite(const UnfinishedWrite&) = delete;
    UnfinishedWrite& operator=(const UnfinishedWrite&) = delete;
    ~UnfinishedWrite() { finish(); }

    // The temporary file of that name in the folder open as folder. It may be registered before
    // it is created: removing a name that is not there does no harm.
    void tracktemporary(int folder, const std::string& name);
    // The file open as fd, whose length was length before the write began. The registration
    // must end before fd is closed, or the handler could cut another file.
    void trackappend(int fd, off_t length);
    // The write is over, done or undone: the handler leaves it alone.
    void finish();

private:
    int slot_ = -1;
};

// Removes every registered temporary file and cuts every registered append back. Uses only
// async-signal-safe calls, so a signal handler may call it.
void undounfinishedwrites();

}  // namespace ostrel::platform
