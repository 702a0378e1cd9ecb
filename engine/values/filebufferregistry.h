// Every buffered open file of the program, in fixed slots. Whatever hands a path to the system
// settles them first, so the file system (and a program started from the script) sees what the
// script has written and the script reads what is there now; a signal that ends the program
// writes out the bytes they hold first, so an interrupted script leaves every line it wrote. A
// failed write-out that no call of the script can report goes to a listener.
// Buffered files belong to the one thread that runs scripts.
#pragma once

#include <signal.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace ostrel {

class BufferedDescriptor;

// A buffered file's place in the registry, from claim until release. Without a place a file is
// not buffered.
class FileBufferSlot {
public:
    FileBufferSlot() = default;
    FileBufferSlot(const FileBufferSlot&) = delete;
    FileBufferSlot& operator=(const FileBufferSlot&) = delete;
    ~FileBufferSlot() { release(); }

    // A place for the owner; false when every place is taken.
    bool claim(BufferedDescriptor& owner, int descriptor);
    // Must come before the descriptor is closed.
    void release();
    bool claimed() const { return index >= 0; }
    // The bytes waiting to be written, at the start of data, once they are all there.
    void publish(const char* data, size_t pending);

    // Held while the owner writes its bytes out itself: a signal waits until that is over, and
    // the handler does not write them a second time.
    class WriteOut {
    public:
        explicit WriteOut(FileBufferSlot& slot);
        ~WriteOut();
        WriteOut(const WriteOut&) = delete;
        WriteOut& operator=(const WriteOut&) = delete;

    private:
        int index;
        sigset_t previous;
    };

private:
    int index = -1;
};

// Writes out every file's waiting bytes and gives back what each read ahead.
void settlebufferedfiles();
// Tells the listener of every failed write-out that no call of its file has reported yet.
void reportunheardfailures();

// While it lives, hears of every failed write-out that no call of the script can report: the
// path of the file and the error number. The listener before it hears again once it is gone.
class WriteOutFailureListener {
public:
    using Hearing = std::function<void(const std::string& path, int errnumber)>;
    explicit WriteOutFailureListener(Hearing hearing);
    ~WriteOutFailureListener();
    WriteOutFailureListener(const WriteOutFailureListener&) = delete;
    WriteOutFailureListener& operator=(const WriteOutFailureListener&) = delete;

private:
    friend void tellwriteoutfailure(const std::string& path, int errnumber);
    Hearing hearing;
    WriteOutFailureListener* previous;
};

// Tells the present listener, if there is one.
void tellwriteoutfailure(const std::string& path, int errnumber);

// The signals a program lets end it only after writeoutbufferedfiles: all that end a process by
// default and that it can catch, but for those that tell of a fault of the program itself. They
// are kept waiting while a file's bytes are being written out.
std::span<const int> writeoutsignals();

// Writes every file's waiting bytes where they belong. Uses only async-signal-safe calls, for a
// signal handler; the program must end right after, as the files stay locked against their owners.
void writeoutbufferedfiles();

}  // namespace ostrel
