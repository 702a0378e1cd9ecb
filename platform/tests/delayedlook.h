// Test seam: a look at a file (stat, lstat or fstatat) whose answer comes late, with the file system
// changed in the delay as another process could change it between that look and the next step.
// The test binary's own stat, lstat and fstatat stand in front of the C library's; they hand every call
// on, and while a DelayedLook lives, run its change once, after the first look at its name; while a
// FailedLook lives, the first fstatat of its name fails instead.
#pragma once

#include <functional>
#include <string>

namespace ostrel::testing {

class DelayedLook {
public:
    enum class Call { stat, lstat, fstatat };

    // name: the path given to stat or lstat, the name relative to its folder given to fstatat.
    DelayedLook(Call call, std::string name, std::function<void()> change);
    DelayedLook(const DelayedLook&) = delete;
    DelayedLook& operator=(const DelayedLook&) = delete;
    ~DelayedLook();

    // Whether the change ran: the look took place.
    bool happened() const { return happened_; }

    // The seam's work after a look of the given call at the given name.
    static void looked(Call call, const char* name);

private:
    Call call_;
    std::string name_;
    std::function<void()> change_;
    bool happened_ = false;
};

// The first fstatat of a name fails with the error while it lives, as a disk that cannot read the
// name's inode, or a network file system, may answer.
class FailedLook {
public:
    FailedLook(std::string name, int error);
    FailedLook(const FailedLook&) = delete;
    FailedLook& operator=(const FailedLook&) = delete;
    ~FailedLook();

    bool happened() const { return happened_; }

    // Whether this fstatat of the name fails, errno then set.
    static bool fails(const char* name);

private:
    std::string name_;
    int error_;
    bool happened_ = false;
};

}  // namespace ostrel::testing
