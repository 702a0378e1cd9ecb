// The registry of writes in progress: fixed slots that a signal handler can walk without taking
// a lock or touching the heap.
#include "platform/unfinishedwrites.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace ostrel::platform {

namespace {

enum SlotState : int { freeslot, filling, filled };
enum RecordKind : int { nothing, temporaryfile, appendedfile };

using Record = UnfinishedWrite::Record;

struct Slot {
    std::atomic<int> state{freeslot};
    Record record;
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

bool setname(Record& record, const std::string& name) {
    if (name.size() > NAME_MAX) return false;
    std::memcpy(record.name, name.c_str(), name.size() + 1);
    return true;
}

// Only what the write itself added goes, and only while it is the file's end: bytes another
// writer added after it keep it (and the bytes before them) in place. Between the look at the
// length and the cut another process could still add bytes; nothing short of a lock every
// writer takes closes that gap.
void cutback(const Record& record) {
    struct stat status;
    if (::fstat(record.descriptor, &status) != 0) return;
    if (record.end > record.start && status.st_size == record.end) {
        if (::ftruncate(record.descriptor, record.start) != 0) return;
        status.st_size = record.start;
    }
    struct stat named;
    if (record.name[0] != '\0' && status.st_size == 0 &&
        ::fstatat(record.folder, record.name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == status.st_dev && named.st_ino == status.st_ino) {
        ::unlinkat(record.folder, record.name, 0);
    }
}

// Async-signal-safe.
void undorecord(const Record& record) {
    switch (record.kind) {
    case temporaryfile: ::unlinkat(record.folder, record.name, 0); break;
    case appendedfile: cutback(record); break;
    default: break;
    }
}

}  // namespace

void UnfinishedWrite::tracktemporary(int folder, const std::string& name) {
    record_ = Record{};
    if (!setname(record_, name)) return finish();
    record_.kind = temporaryfile;
    record_.folder = folder;
    publish();
}

void UnfinishedWrite::trackappend(int fd, off_t start, off_t end, int folder,
                                  const std::string& created) {
    record_ = Record{};
    if (!setname(record_, created)) return finish();
    record_.kind = appendedfile;
    record_.descriptor = fd;
    record_.folder = folder;
    record_.start = start;
    record_.end = end;
    publish();
}

void UnfinishedWrite::publish() {
    if (slot_ >= 0) {
        // The handler skips the slot while it changes.
        slots[slot_].state.store(filling, std::memory_order_release);
    } else {
        slot_ = claimslot();
        if (slot_ < 0) return;
    }
    slots[slot_].record = record_;
    slots[slot_].state.store(filled, std::memory_order_release);
}

void UnfinishedWrite::undo() {
    undorecord(record_);
    finish();
}

void UnfinishedWrite::finish() {
    record_.kind = nothing;
    if (slot_ < 0) return;
    slots[slot_].state.store(freeslot, std::memory_order_release);
    slot_ = -1;
}

void undounfinishedwrites() {
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == filled) undorecord(slot.record);
    }
}

}  // namespace ostrel::platform
