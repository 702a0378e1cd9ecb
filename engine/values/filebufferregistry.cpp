// The registry of buffered files: fixed slots that a signal handler can walk without taking a lock
// or touching the heap, each guarded by one atomic state.
#include "engine/values/filebufferregistry.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "engine/values/filebuffer.h"

namespace ostrel {

namespace {

// idle: the owner may add bytes (published after they are in place); held: the owner is busy
// with the slot and the handler waits; ending: the handler has taken the slot for good.
enum SlotState : int { freeslot, idle, held, ending };

struct Slot {
    std::atomic<int> state{freeslot};
    int descriptor = -1;
    const char* data = nullptr;
    std::atomic<size_t> pending{0};
    BufferedDescriptor* owner = nullptr;
};

// More open files than this work unbuffered, as every file once did.
constexpr int slotcount = 64;

// The registry is a global because the signal handler can reach nothing else.
constinit Slot slots[slotcount];

constexpr int endingsignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGTERM,   SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// The listener that hears now; it belongs to the thread that runs scripts.
constinit WriteOutFailureListener* listening = nullptr;

// The signals whose handler writes the slots out are kept waiting in this thread while it holds
// a slot, so that the handler never runs in the middle of the holder's work.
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

// From idle to held. A slot the handler has taken stays taken: the program is ending.
void hold(Slot& slot) {
    int expected = idle;
    while (!slot.state.compare_exchange_strong(expected, held, std::memory_order_acquire)) {
        expected = idle;
        ::pause();
    }
}

void writefully(int descriptor, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(descriptor, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        data += put;
        size -= static_cast<size_t>(put);
    }
}

// Takes the slot for the handler, waiting up to a second for an owner that is writing it out in
// another thread; false for a free slot or one that stays held.
bool takeforhandler(Slot& slot) {
    const struct timespec pause = {0, 1000000};
    for (int waited = 0; waited < 1000; ++waited) {
        int expected = idle;
        if (slot.state.compare_exchange_strong(expected, ending, std::memory_order_acquire)) {
            return true;
        }
        if (expected != held) return false;
        ::nanosleep(&pause, nullptr);
    }
    return false;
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
        slot.data = nullptr;
        slot.pending.store(0, std::memory_order_relaxed);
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
    hold(slots[index]);
    slots[index].owner = nullptr;
    slots[index].state.store(freeslot, std::memory_order_release);
    index = -1;
}

void FileBufferSlot::publish(const char* data, size_t pending) {
    if (index < 0) return;
    slots[index].data = data;
    slots[index].pending.store(pending, std::memory_order_release);
}

FileBufferSlot::WriteOut::WriteOut(FileBufferSlot& slot) : index(slot.index) {
    if (index < 0) return;
    holdsignals(previous);
    hold(slots[index]);
}

FileBufferSlot::WriteOut::~WriteOut() {
    if (index < 0) return;
    slots[index].state.store(idle, std::memory_order_release);
    restoresignals(previous);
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

void writeoutbufferedfiles() {
    const int saved = errno;
    for (Slot& slot : slots) {
        if (!takeforhandler(slot)) continue;
        writefully(slot.descriptor, slot.data, slot.pending.load(std::memory_order_acquire));
    }
    errno = saved;
}

}  // namespace ostrel
