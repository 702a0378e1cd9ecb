// The gate's open for reading against another user who swaps what a chain of links ends at, in a
// shared folder, between the gate's look and its open.
#include "platform/gate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/descriptorio.h"
#include "platform/tests/plantedfolder.h"
#include "platform/tests/systemcallseam.h"

namespace ostrel::platform {
namespace {

using ostrel::testing::AroundNaming;
using ostrel::testing::PlantedFolder;
using ostrel::testing::planter;

// The user's own link in the shared folder leads to her file there, or into her folder there:
// just before the open she puts her link to the user's private folder in place of the file, or
// of the folder. The open reads her file as it was looked at, or fails; never the secret.
TEST(GateReading, AChainsEndSwappedForALinkAfterTheLookIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    struct Case {
        const char* name;
        const char* mine;     // where the user's own link leads, in the shared folder
        const char* swapped;  // the name she swaps for her link
        const char* target;   // where her link leads
    };
    const Case cases[] = {
        {"the file", "hers", "hers", "private/secret"},
        {"a folder on the way", "herfolder/secret", "herfolder", "private"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedFolder folder;
        ASSERT_EQ(::mkdir(folder.file("herfolder").c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.file("herfolder").c_str(), planter, planter), 0);
        folder.plant("hers", "her bytes");
        folder.plant("herfolder/secret", "her bytes");
        folder.link("mine", folder.file(c.mine), 0);
        const std::string target = folder.privatefolder() + "/../" + c.target;
        bool swapped = false;
        std::string bytes;
        {
            AroundNaming seam([&](bool after) {
                if (after || std::exchange(swapped, true)) return;
                folder.link("swap", target);
                const std::string name = folder.file(c.swapped);
                ASSERT_EQ(::rename(name.c_str(), folder.file("gone").c_str()), 0);
                ASSERT_EQ(::rename(folder.file("swap").c_str(), folder.file(c.swapped).c_str()), 0);
            });
            const OwnedDescriptor fd(gate::openforreading(folder.file("mine"), O_RDONLY));
            if (fd.get() >= 0) readtoend(fd.get(), bytes, 100);
        }
        EXPECT_TRUE(swapped);
        EXPECT_NE(bytes, PlantedFolder::secrettext);
    }
}

}  // namespace
}  // namespace ostrel::platform
