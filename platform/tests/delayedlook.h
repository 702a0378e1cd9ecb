// Test seam: a look at a file (stat, lstat or fstatat) whose answer comes late, with the file system
// changed in the delay as another process could change it between that look and the next step.
// The test binary's own stat, lstat and fstatat stand in front of the C library's; they hand every call
// on, and while a DelayedLook lives, run its change once, after the first look at its name.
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

}  // namespace ostrel::testing
