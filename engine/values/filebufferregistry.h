// Every buffered open file of the program, in fixed slots. Whatever hands a path to the system
// settles them first, so the file system (and a program started from the script) sees what the
// script has written and the script reads what is there now; a signal that ends the program
// writes out the bytes they hold first, so an interrupted script leaves every line it wrote (as
// far as a reader takes them). A failed write-out that no call of the script can report goes to
// a listener. Buffered files belong to the one thread that runs scripts.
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
    // Writes the published bytes out, for the owner; false with the error number when the
    // system takes fewer, whose rest is dropped. No signal is held meanwhile: a handler that
    // comes while the write waits leaves the file to this call (see writeoutbufferedfiles),
    // which raises the signal again as soon as it knows what was written.
    bool writeout(int& errnumber);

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
// default and that it can catch, but for those that tell of a fault of the program itself.
std::span<const int> writeoutsignals();

// For the handler of one of those signals: writes every file's waiting bytes where they belong,
// giving up on descriptors that take nothing more (stalled readers) once it has waited a second
// in all without a byte taken, and true. False when a file's owner is in the middle of writing it
// out: the handler must then return at once, and the owner raises the signal again as soon as its
// bookkeeping is done. Uses only async-signal-safe calls; after true the program must end, as the files stay
// locked against their owners.
bool writeoutbufferedfiles(int signal);

}  // namespace ostrel
