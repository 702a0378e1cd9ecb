// The gate's walk against the system's own resolution: random trees of folders, files and links
// (relative and absolute, to folders, to files, dangling, in loops, in a chain near the system's
// bound of 40), and random paths through them, absolute and from the current folder, with ".",
// "..", '/' doubled and at the end. What the gate opens or looks at is what the system opens or
// looks at, or both fail with one error. The seed is fixed, so that a run fails the same way
// every time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/descriptorio.h"
#include "platform/gate.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel::platform {
namespace {

using ostrel::testing::CurrentFolderScope;
using ostrel::testing::putfile;
using ostrel::testing::ScratchFolder;

// What a resolution came to: the file (device and inode), or the error.
struct Outcome {
    dev_t device = 0;
    ino_t inode = 0;
    int error = 0;
    bool operator==(const Outcome&) const = default;
    friend void PrintTo(const Outcome& outcome, std::ostream* out) {
        if (outcome.error != 0)
            *out << "error " << outcome.error;
        else
            *out << "file " << outcome.device << ":" << outcome.inode;
    }
};

Outcome outcomeof(bool succeeded, const struct stat& status) {
    if (!succeeded) return {0, 0, errno};
    return {status.st_dev, status.st_ino, 0};
}

Outcome opened(int fd) {
    const OwnedDescriptor held(fd);
    struct stat status {};
    return outcomeof(fd >= 0 && ::fstat(fd, &status) == 0, status);
}

// The system's own answer. Now and then its resolution says ELOOP for a path of fewer links than
// it follows (on ext4, a chain of 32 links: about one stat in 100,000, and many more while the
// machine is busy), and resolves the same path at once when asked again; the gate's walk, which
// meets one link at a time, answers the same each time. So an ELOOP is asked again: one that
// stays is the system's answer.
Outcome systemanswer(const std::function<Outcome()>& ask) {
    Outcome outcome = ask();
    for (int again = 0; again < 20 && outcome.error == ELOOP; ++again) outcome = ask();
    return outcome;
}

// A random tree under root: folders within folders, files, and links whose texts name entries
// of the tree (or none) through ".", ".." and other links.
class RandomTree {
public:
    RandomTree(const std::string& root, std::mt19937& random) : root_(root), random_(random) {
        folders_.push_back("");
        for (int n = 0; n < 8; ++n) {
            const std::string folder = pick(folders_) + "d" + std::to_string(n) + "/";
            EXPECT_EQ(::mkdir((root_ + "/" + folder).c_str(), 0755), 0);
            folders_.push_back(folder);
        }
        for (int n = 0; n < 4; ++n) {
            const std::string file = pick(folders_) + "f" + std::to_string(n);
            putfile(root_ + "/" + file, "x");
            names_.push_back(file);
        }
        for (int n = 0; n < 10; ++n) {
            const std::string link = pick(folders_) + "l" + std::to_string(n);
            const std::string text = linktext();
            EXPECT_EQ(::symlink(text.c_str(), (root_ + "/" + link).c_str()), 0) << text;
            names_.push_back(link);
        }
        for (size_t n = 1; n < folders_.size(); ++n) names_.push_back(folders_[n]);
        // A chain of links back to the root, long enough that a path through it and a few more
        // links meets the system's bound of 40.
        for (int n = 0; n <= 40; ++n) {
            const std::string text = n == 0 ? "." : "c" + std::to_string(n - 1);
            EXPECT_EQ(::symlink(text.c_str(), (root_ + "/c" + std::to_string(n)).c_str()), 0);
        }
    }

    // A path into the tree: absolute, or from the tree's root as the current folder.
    std::string path() {
        std::string path = chance(2) ? root_ + "/" : "";
        const int parts = 1 + static_cast<int>(random_() % 5);
        for (int n = 0; n < parts; ++n) path += part() + (n + 1 < parts ? "/" : "");
        if (chance(8)) path += "/";
        return path;
    }

private:
    bool chance(unsigned in) { return random_() % in == 0; }
    const std::string& pick(const std::vector<std::string>& from) {
        return from[random_() % from.size()];
    }
    std::string part() {
        switch (random_() % 9) {
        case 8: return "c" + std::to_string(30 + random_() % 11);
        case 0: return "..";
        case 1: return ".";
        case 2: return "missing";
        case 3: return "";  // a doubled '/'
        default: {
            std::string name = pick(names_);
            while (!name.empty() && name.back() == '/') name.pop_back();
            return name.empty() ? "." : name;
        }
        }
    }
    std::string linktext() {
        std::string text = chance(4) ? root_ + "/" : "";
        const int parts = 1 + static_cast<int>(random_() % 3);
        for (int n = 0; n < parts; ++n) text += (n ? "/" : "") + part();
        return text.empty() || text == root_ + "/" ? "." : text;
    }

    const std::string root_;
    std::mt19937& random_;
    std::vector<std::string> folders_;
    std::vector<std::string> names_;
};

TEST(LinkWalk, ResolvesAsTheSystemDoesOnRandomTrees) {
    std::mt19937 random(20261216);
    for (int tree = 0; tree < 60; ++tree) {
        ScratchFolder scratch;
        RandomTree generated(scratch.path(), random);
        const CurrentFolderScope inside(scratch.path());
        for (int n = 0; n < 40; ++n) {
            const std::string path = generated.path();
            SCOPED_TRACE("tree " + std::to_string(tree) + ": " + path);
            EXPECT_EQ(opened(gate::openforreading(path, O_PATH | O_CLOEXEC)), systemanswer([&] {
                          return opened(::open(path.c_str(), O_PATH | O_CLOEXEC));
                      }));
            for (const bool follow : {true, false}) {
                struct stat mine {};
                const Outcome gated = outcomeof(gate::status(path, mine, follow), mine);
                const Outcome own = systemanswer([&] {
                    struct stat system {};
                    return outcomeof((follow ? ::stat(path.c_str(), &system)
                                             : ::lstat(path.c_str(), &system)) == 0,
                                     system);
                });
                EXPECT_EQ(gated, own) << (follow ? "stat" : "lstat");
            }
        }
    }
}

// A descriptor of /proc's folder names what the program holds open: the walk's own descriptors,
// which come and go as it goes, are none of them. Each number the walk may take is found as the
// system finds it, as a folder on the way and at the name.
TEST(LinkWalk, FindsTheProgramsDescriptorsOnlyAsTheSystemDoes) {
    for (int number = 0; number < 16; ++number) {
        for (const std::string& path : {"/proc/self/fd/" + std::to_string(number),
                                        "/proc/self/fd/" + std::to_string(number) + "/",
                                        "/dev/fd/" + std::to_string(number) + "/."}) {
            SCOPED_TRACE(path);
            EXPECT_EQ(opened(gate::openforreading(path, O_PATH | O_CLOEXEC)),
                      opened(::open(path.c_str(), O_PATH | O_CLOEXEC)));
            for (const bool follow : {true, false}) {
                struct stat mine {};
                struct stat system {};
                EXPECT_EQ(outcomeof(gate::status(path, mine, follow), mine),
                          outcomeof((follow ? ::stat(path.c_str(), &system)
                                            : ::lstat(path.c_str(), &system)) == 0,
                                    system))
                    << (follow ? "stat" : "lstat");
            }
        }
    }
}

}  // namespace
}  // namespace ostrel::platform
