// The writes in progress that a fatal signal must not leave behind: the temporary file of a
// replacement (removed) and the bytes an append added (cut off again while they are still the
// file's end, and a file the append created removed once it is empty). A program's handler of a
// fatal signal calls undounfinishedwrites before it lets the signal end the program; nothing
// else ever looks at the registry.
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <string>

namespace ostrel::platform {

// One write in progress, known to the registry from track... until finish or destruction. When
// the registry is full nothing is registered: the write goes on, and only a signal in its middle
// would leave its temporary file behind. undo does what the signal handler would, also then.
class UnfinishedWrite {
public:
    UnfinishedWrite() = default;
    UnfinishedWrite(const UnfinishedWrite&) = delete;
    UnfinishedWrite& operator=(const UnfinishedWrite&) = delete;
    ~UnfinishedWrite() { finish(); }

    // The temporary file of that name in the folder open as folder. It may be registered before
    // it is created: removing a name that is not there does no harm.
    void tracktemporary(int folder, const std::string& name);
    // The bytes from start to end that the write added to the file open as fd (start == end
    // when none yet). created names the file in the folder open as folder when the write
    // created it, else is empty. The registration must end before fd is closed, or the handler
    // could cut another file.
    void trackappend(int fd, off_t start, off_t end, int folder, const std::string& created);
    // Undoes the write as a signal would, then finishes it.
    void undo();
    // The write is over, done or undone: the handler leaves it alone.
    void finish();

    // What the registry keeps of one write: plain data that a signal handler may read.
    struct Record {
        int kind = 0;
        int folder = -1;      // the folder of a temporary or created file
        int descriptor = -1;  // the file of an append
        off_t start = 0;
        off_t end = 0;
        char name[NAME_MAX + 1] = {};  // a temporary or created file, empty for none
    };

private:
    void publish();

    Record record_;
    int slot_ = -1;
};

// Removes every registered temporary file and cuts every registered append back. Uses only
// async-signal-safe calls, so a signal handler may call it.
void undounfinishedwrites();

}  // namespace ostrel::platform
