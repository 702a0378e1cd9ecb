// The registry of writes in progress: fixed slots that a signal handler can walk without taking
// a lock or touching the heap.
#include "platform/unfinishedwrites.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace ostrel::platform {

namespace {

enum SlotState : int { freeslot, filling, temporaryfile, appendedfile };

struct Slot {
    std::atomic<int> state{freeslot};
    int descriptor = -1;  // the folder of a temporary file, the file of an append
    off_t length = 0;
    char name[NAME_MAX + 1] = {};
};

// A script writes one file at a time; a few threads of the program might write besides.
constexpr int slotcount = 32;

// The registry is a global because the signal handler can reach nothing else.
constinit Slot slots[slotcount];

// A free slot, marked as being filled, or -1.
int claimslot() {
    for (int i = 0; i < slotcount; ++i) {
        int expected = freeslot;
        if (slots[i].state.compare_exchange_strong(expected, filling)) return i;
    }
    return -1;
}

}  // namespace

void UnfinishedWrite::tracktemporary(int folder, const std::string& name) {
    finish();
    if (name.size() > NAME_MAX) return;
    slot_ = claimslot();
    if (slot_ < 0) return;
    Slot& slot = slots[slot_];
    slot.descriptor = folder;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.state.store(temporaryfile, std::memory_order_release);
}

void UnfinishedWrite::trackappend(int fd, off_t length) {
    finish();
    slot_ = claimslot();
    if (slot_ < 0) return;
    Slot& slot = slots[slot_];
    slot.descriptor = fd;
    slot.length = length;
    slot.state.store(appendedfile, std::memory_order_release);
}

void UnfinishedWrite::finish() {
    if (slot_ < 0) return;
    slots[slot_].state.store(freeslot, std::memory_order_release);
    slot_ = -1;
}

void undounfinishedwrites() {
    for (Slot& slot : slots) {
        switch (slot.state.load(std::memory_order_acquire)) {
        case temporaryfile: ::unlinkat(slot.descriptor, slot.name, 0); break;
        case appendedfile: (void)::ftruncate(slot.descriptor, slot.length); break;
        default: break;
        }
    }
}

}  // namespace ostrel::platform
