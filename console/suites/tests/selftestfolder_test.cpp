// Tests of the private temporary folder of the self-tests.
#include "console/suites/selftestfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "utility/paths.h"

namespace ostrelunittests {
namespace {

TEST(SelfTestFolder, IsAPrivateOverrideWhileItLivesAndGoesWithItsContent) {
    const std::string before = vivuzaderez::gettemporaryfolderoverride();
    std::string folder;
    {
        SelfTestFolder selftests;
        std::string error = "stale";
        ASSERT_TRUE(selftests.create(error)) << error;
        EXPECT_EQ(error, "");
        folder = selftests.path();
        // rfind() with position 0 looks only at the start, so this says that the folder lies under
        // the system's temporary folder.
        EXPECT_EQ(folder.rfind(vivuzaderez::getsystemtempfolder(), 0), 0u) << folder;
        EXPECT_EQ(vivuzaderez::gettemporaryfolderoverride(), folder);
        // Plain joining works because path() ends with a separator.
        EXPECT_EQ(vivuzaderez::gettemppath("x.txt"), folder + "x.txt");
        struct stat status {};
        ASSERT_EQ(stat(folder.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        // A file in a subfolder makes the removal at the end recursive; deleting an empty folder
        // would not be enough.
        std::filesystem::create_directories(folder + "sub");
        std::ofstream(folder + "sub/file.txt") << "left behind";

        // A second folder may live inside the first one's span. It is destroyed first, and after
        // both are gone the override must be what it was before either.
        SelfTestFolder other;
        ASSERT_TRUE(other.create(error));
        EXPECT_NE(other.path(), folder);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(vivuzaderez::gettemporaryfolderoverride(), before);
}

}  // namespace
}  // namespace ostrelunittests
