// The registry of buffered files: fixed slots that a signal handler can walk without taking a lock
// or touching the heap, each guarded by one atomic state.
#include "engine/values/filebufferregistry.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "engine/values/filebuffer.h"

namespace ostrel {

namespace {

// idle: the owner may add bytes (published after they are in place); held: the owner changes
// the slot and the handler waits; writing: the owner writes the bytes out and the handler leaves
// them to it; ending: the handler has taken the slot for good.
enum SlotState : int { freeslot, idle, held, writing, ending };

struct Slot {
    std::atomic<int> state{freeslot};
    int descriptor = -1;
    // The thread writing the bytes out, to which a handler elsewhere passes its signal on.
    std::atomic<pid_t> writer{0};
    std::atomic<const char*> data{nullptr};
    // The bytes [start, end) of data not yet written, as start << 32 | end: one word, so that a
    // handler never sees a start of one moment with an end of another.
    std::atomic<uint64_t> owed{0};
    // The descriptor's flags before a handler made its writes stop waiting, -1 while unchanged.
    std::atomic<int> flagsbefore{-1};
    BufferedDescriptor* owner = nullptr;
};

// More open files than this work unbuffered, as every file once did.
constexpr int slotcount = 64;

// The registry is a global because the signal handler can reach nothing else.
constinit Slot slots[slotcount];

// A signal that came while an owner wrote its bytes out, for the owner to raise again; 0 for
// none. One for the registry: only the one thread that runs scripts writes out.
constinit std::atomic<int> postponedsignal{0};

constexpr int endingsignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGTERM,   SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// How long the handler waits, in all, for descriptors that take nothing before it gives up on
// them: a reader that reads goes on getting bytes, stalled ones do not keep the program from
// ending.
constexpr long patiencemilliseconds = 1000;

// The listener that hears now; it belongs to the thread that runs scripts.
constinit WriteOutFailureListener* listening = nullptr;

constexpr uint64_t owedrange(size_t start, size_t end) {
    return uint64_t(start) << 32 | uint64_t(end);
}

struct Owed {
    size_t start, end;
};

Owed owedof(const Slot& slot) {
    const uint64_t owed = slot.owed.load(std::memory_order_acquire);
    return {size_t(owed >> 32), size_t(owed & 0xFFFFFFFFu)};
}

// Claiming and releasing a slot are kept apart from the handler in this thread, so that it never
// finds the slot half changed. Neither waits on anything.
void holdsignals(sigset_t& previous) {
    sigset_t held;
    ::sigemptyset(&held);
    for (const int signal : endingsignals) ::sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous);
}

void restoresignals(const sigset_t& previous) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

class SignalsHeld {
public:
    SignalsHeld() { holdsignals(previous); }
    ~SignalsHeld() { restoresignals(previous); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous;
};

// From idle to the owner's state. A slot the handler has taken stays taken: the program is
// ending.
void hold(Slot& slot, int state) {
    int expected = idle;
    while (!slot.state.compare_exchange_strong(expected, state, std::memory_order_acq_rel)) {
        expected = idle;
        ::pause();
    }
}

// Writes the owed bytes, publishing each step before anything else, so that a handler that
// comes after a write knows what it took. Stops at a postponed signal, leaving the rest owed.
bool writeowed(Slot& slot, int& errnumber) {
    for (;;) {
        const auto [start, end] = owedof(slot);
        if (start >= end) return true;
        if (postponedsignal.load(std::memory_order_acquire) != 0) return false;
        const ssize_t put = ::write(slot.descriptor, slot.data.load() + start, end - start);
        if (put > 0) {
            slot.owed.store(owedrange(start + size_t(put), end), std::memory_order_release);
            continue;
        }
        // Only a handler's handover makes the descriptor stop waiting.
        if (put < 0 && (errno == EINTR || (errno == EAGAIN && postponedsignal.load() != 0))) {
            continue;
        }
        errnumber = put == 0 ? EIO : errno;
        return false;
    }
}

// Writes to the descriptor no longer wait. The flag belongs to the open file description, which
// every process holding it shares; each file here was opened by this program, close-on-exec, so
// none should, and the program ends right after. The flag is put back all the same
// (restorewaiting): it costs nothing, and a description shared some other way keeps its mode.
void stopwaiting(Slot& slot) {
    const int flags = ::fcntl(slot.descriptor, F_GETFL);
    int unchanged = -1;
    if (flags < 0 || (flags & O_NONBLOCK) != 0 ||
        !slot.flagsbefore.compare_exchange_strong(unchanged, flags)) {
        return;
    }
    ::fcntl(slot.descriptor, F_SETFL, flags | O_NONBLOCK);
}

void restorewaiting(Slot& slot) {
    const int flags = slot.flagsbefore.exchange(-1);
    if (flags >= 0) ::fcntl(slot.descriptor, F_SETFL, flags);
}

struct timespec now() {
    struct timespec time;
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    return time;
}

long millisecondssince(const struct timespec& start) {
    const struct timespec time = now();
    return (time.tv_sec - start.tv_sec) * 1000 + (time.tv_nsec - start.tv_nsec) / 1000000;
}

// The time the handler may still wait with nothing taken, spent only while it waits: bytes taken
// after a wait give it back whole, and a write that never waits (to a regular file) neither
// spends nor gives back any, so that stalled readers share one second however many there are.
struct Patience {
    long left = patiencemilliseconds;
};

// The bytes that wait on the descriptor for its reader, -1 where the system does not tell. A
// pipe makes room for a writer only a page at a time, so a reader that takes a few bytes a second
// reads while a write finds no room for long: the bytes it took tell that it reads.
class ReaderQueue {
public:
    explicit ReaderQueue(int descriptor) : descriptor(descriptor) {
        struct stat status;
        const bool pipe = ::fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode);
        request = pipe ? FIONREAD : TIOCOUTQ;
    }
    // Whether the reader took bytes since the last look (with nothing written between them).
    bool shrank() {
        int count = 0;
        const int now = ::ioctl(descriptor, request, &count) == 0 ? count : -1;
        const bool less = now >= 0 && now < last;
        last = now;
        return less;
    }
    // Bytes written make the next look the first.
    void forget() { last = -1; }

private:
    int descriptor;
    unsigned long request;
    int last = -1;
};

// How often a write that finds no room looks whether the reader took bytes meanwhile.
constexpr long lookmilliseconds = 50;

// Writes while the descriptor takes bytes, waiting for room only while there is patience left.
void writepatiently(int descriptor, const char* data, size_t size, Patience& patience) {
    ReaderQueue queue(descriptor);
    bool waited = false;
    while (size > 0) {
        const ssize_t put = ::write(descriptor, data, size);
        if (put > 0) {
            data += put;
            size -= static_cast<size_t>(put);
            if (std::exchange(waited, false)) patience.left = patiencemilliseconds;
            queue.forget();
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put == 0 || errno != EAGAIN) return;
        if (queue.shrank()) patience.left = patiencemilliseconds;
        if (patience.left <= 0) return;
        const struct timespec start = now();
        struct pollfd room = {descriptor, POLLOUT, 0};
        ::poll(&room, 1, static_cast<int>(std::min(patience.left, lookmilliseconds)));
        // At least a millisecond a round, so that a descriptor that claims room it does not take
        // cannot keep the handler going.
        patience.left -= std::max(1L, millisecondssince(start));
        waited = true;
    }
}

void writeforhandler(Slot& slot, Patience& patience) {
    const auto [start, end] = owedof(slot);
    if (start < end) {
        stopwaiting(slot);
        writepatiently(slot.descriptor, slot.data.load() + start, end - start, patience);
    }
    restorewaiting(slot);
}

// The owner of a slot it is writing out gets the signal: its next write returns at once, one
// that waits already is interrupted, and it raises the signal again once it has noted what was
// written.
void handover(Slot& slot, int signal) {
    int none = 0;
    postponedsignal.compare_exchange_strong(none, signal);
    stopwaiting(slot);
    const pid_t writer = slot.writer.load(std::memory_order_relaxed);
    if (writer != ::gettid()) ::tgkill(::getpid(), writer, signal);
}

enum class Taken { no, yes, beingwritten };

// Takes the slot for the handler, waiting up to a second for an owner that changes it in
// another thread.
Taken takeforhandler(Slot& slot) {
    const struct timespec pause = {0, 1000000};
    for (int waited = 0; waited < 1000; ++waited) {
        int expected = idle;
        if (slot.state.compare_exchange_strong(expected, ending, std::memory_order_acquire)) {
            return Taken::yes;
        }
        if (expected == writing) return Taken::beingwritten;
        if (expected != held) return Taken::no;
        ::nanosleep(&pause, nullptr);
    }
    return Taken::no;
}

void foreachowner(void (BufferedDescriptor::*step)()) {
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == idle) (slot.owner->*step)();
    }
}

}  // namespace

bool FileBufferSlot::claim(BufferedDescriptor& owner, int descriptor) {
    release();
    SignalsHeld signals;
    for (int i = 0; i < slotcount; ++i) {
        int expected = freeslot;
        if (!slots[i].state.compare_exchange_strong(expected, held)) continue;
        Slot& slot = slots[i];
        slot.descriptor = descriptor;
        slot.data.store(nullptr, std::memory_order_relaxed);
        slot.owed.store(0, std::memory_order_relaxed);
        slot.flagsbefore.store(-1, std::memory_order_relaxed);
        slot.owner = &owner;
        slot.state.store(idle, std::memory_order_release);
        index = i;
        return true;
    }
    return false;
}

void FileBufferSlot::release() {
    if (index < 0) return;
    SignalsHeld signals;
    hold(slots[index], held);
    slots[index].owner = nullptr;
    slots[index].state.store(freeslot, std::memory_order_release);
    index = -1;
}

void FileBufferSlot::publish(const char* data, size_t pending) {
    if (index < 0) return;
    slots[index].data.store(data, std::memory_order_relaxed);
    slots[index].owed.store(owedrange(0, pending), std::memory_order_release);
}

bool FileBufferSlot::writeout(int& errnumber) {
    if (index < 0) return true;
    Slot& slot = slots[index];
    // Asked once a thread: the write path makes no system call of its own.
    thread_local const pid_t thisthread = ::gettid();
    slot.writer.store(thisthread, std::memory_order_relaxed);
    for (;;) {
        hold(slot, writing);
        const bool whole = writeowed(slot, errnumber);
        if (whole || postponedsignal.load() == 0) slot.owed.store(0, std::memory_order_release);
        slot.state.store(idle, std::memory_order_release);
        const int signal = postponedsignal.exchange(0);
        if (signal == 0) return whole;
        // The handler writes what is still owed and ends the program.
        ::raise(signal);
    }
}

void settlebufferedfiles() {
    foreachowner(&BufferedDescriptor::settle);
}

void reportunheardfailures() {
    foreachowner(&BufferedDescriptor::reportunheard);
}

WriteOutFailureListener::WriteOutFailureListener(Hearing hearing)
    : hearing(std::move(hearing)), previous(listening) {
    listening = this;
}

WriteOutFailureListener::~WriteOutFailureListener() {
    listening = previous;
}

void tellwriteoutfailure(const std::string& path, int errnumber) {
    if (listening != nullptr && listening->hearing) listening->hearing(path, errnumber);
}

std::span<const int> writeoutsignals() {
    return endingsignals;
}

bool writeoutbufferedfiles(int signal) {
    const int saved = errno;
    Patience patience;
    bool done = true;
    for (Slot& slot : slots) {
        switch (takeforhandler(slot)) {
        case Taken::yes: writeforhandler(slot, patience); break;
        case Taken::beingwritten:
            handover(slot, signal);
            done = false;
            break;
        case Taken::no: break;
        }
    }
    errno = saved;
    return done;
}

}  // namespace ostrel
