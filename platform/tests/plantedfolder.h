// Test helper: a shared folder as another user sees it (sticky and world-writable, as /tmp) in a
// scratch folder, with a private file of this user beside it, and what that other user plants in
// the shared folder ahead of a write: a link to the private file, a link to a name of her choosing
// in the private folder, a file of her own. Needs root, to give what is planted her owner.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/tests/scratchfolder.h"

namespace ostrel::testing {

// The other user who plants; no account needs to exist for her.
constexpr uid_t planter = 4242;

class PlantedFolder {
public:
    // The shared folder belongs to folderowner, with the given mode.
    explicit PlantedFolder(uid_t folderowner = 0, mode_t mode = 01777) {
        EXPECT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
        EXPECT_EQ(::mkdir(privatefolder().c_str(), 0700), 0);
        putfile(secret(), secrettext);
        EXPECT_EQ(::chmod(secret().c_str(), 0600), 0);
        EXPECT_EQ(::mkdir(shared().c_str(), 0700), 0);
        EXPECT_EQ(::chown(shared().c_str(), folderowner, folderowner), 0);
        EXPECT_EQ(::chmod(shared().c_str(), mode), 0);
    }

    static constexpr const char* secrettext = "this user's secret";

    std::string shared() const { return scratch_.file("shared"); }
    std::string privatefolder() const { return scratch_.file("private"); }
    std::string secret() const { return scratch_.file("private/secret"); }
    std::string file(const std::string& name) const { return shared() + "/" + name; }

    // A link at name to target, owned by owner.
    void link(const std::string& name, const std::string& target, uid_t owner = planter) const {
        ASSERT_EQ(::symlink(target.c_str(), file(name).c_str()), 0) << name;
        ASSERT_EQ(::lchown(file(name).c_str(), owner, owner), 0) << name;
    }
    // A file any user may write, owned by owner.
    void plant(const std::string& name, const std::string& bytes, uid_t owner = planter) const {
        putfile(file(name), bytes);
        ASSERT_EQ(::chown(file(name).c_str(), owner, owner), 0) << name;
        ASSERT_EQ(::chmod(file(name).c_str(), 0666), 0) << name;
    }

    // What the private folder and the shared one hold, and the secret's bytes: a refused write
    // leaves all three as they were.
    struct Look {
        std::vector<std::string> privatenames, sharednames;
        std::string secretbytes;
        bool operator==(const Look&) const = default;
        friend void PrintTo(const Look& look, std::ostream* out) {
            *out << "private:";
            for (const std::string& name : look.privatenames) *out << " " << name;
            *out << "; shared:";
            for (const std::string& name : look.sharednames) *out << " " << name;
            *out << "; secret: " << look.secretbytes;
        }
    };
    Look look() const {
        return {foldernames(privatefolder()), foldernames(shared()), filebytes(secret())};
    }

private:
    ScratchFolder scratch_;
};

// What another user plants at a name of the shared folder, each of which a write must refuse.
struct Planting {
    const char* name;
    void (*plant)(const PlantedFolder& folder, const std::string& name);
};
inline const Planting plantings[] = {
    {"her link to the private file",
     [](const PlantedFolder& f, const std::string& name) { f.link(name, f.secret()); }},
    {"her dangling link into the private folder",
     [](const PlantedFolder& f, const std::string& name) {
         f.link(name, f.privatefolder() + "/made");
     }},
    {"her file", [](const PlantedFolder& f, const std::string& name) { f.plant(name, "hers"); }},
};

}  // namespace ostrel::testing
