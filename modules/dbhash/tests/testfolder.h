// The scratch folder of the dbhash tests: one of the running test's own, made fresh in the test
// run's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ostrel::testing {

// PREFIX and the test's name, emptied if a former run left it.
inline std::filesystem::path makefreshtestfolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(tmp != nullptr ? tmp : ".") /
        (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace ostrel::testing
