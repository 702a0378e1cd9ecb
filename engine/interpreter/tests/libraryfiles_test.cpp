// Finding the file of an extension module, and the library folders searched first.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/tests/testsupport.h"

namespace ostrel {
namespace {

// Runs the test in a folder of its own with PATH set to one folder; both come back at its end.
class ModuleSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.folder.empty());
        previousfolder = std::filesystem::current_path();
        if (const char* path = getenv("PATH")) previouspath = path;
        std::filesystem::create_directories(scratch.path("current"));
        std::filesystem::current_path(scratch.path("current"));
        setenv("PATH", scratch.path("onpath").c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::current_path(previousfolder);
        if (previouspath) {
            setenv("PATH", previouspath->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    std::string find(const std::string& name) {
        std::string path;
        return context.findlibraryfile(name, path) ? path : "<not found>";
    }

    testing::ScratchFolder scratch;
    OstrelContextBase context;
    std::filesystem::path previousfolder;
    std::optional<std::string> previouspath;
};

TEST_F(ModuleSearch, LibraryFoldersThenCurrentFolderThenScriptFoldersThenPath) {
    for (const char* folder : {"libs/", "current/", "scripts/", "onpath/"}) {
        scratch.write(std::string(folder) + "module.so", "");
    }
    scratch.write("libs/module.so.d/x", "");  // a folder of a file's name is no file
    std::string error;
    context.libraryfolders.push_back("");
    EXPECT_FALSE(addlibraryfolder(scratch.path("nothing"), error, context));
    EXPECT_EQ(error, "library folder does not found");
    ASSERT_TRUE(addlibraryfolder(scratch.path("libs/../libs"), error, context));
    EXPECT_EQ(error, "");
    EXPECT_EQ(context.libraryfolders.back(), scratch.path("libs"));
    ScriptSource script{scratch.path("scripts/main.ostrel"), nullptr};
    script.settext("");
    context.addsourcetocache(script);

    EXPECT_EQ(find("module"), scratch.path("libs/module.so"));
    std::filesystem::remove(scratch.path("libs/module.so"));
    EXPECT_EQ(find("module"), "module.so");
    EXPECT_EQ(find("module.so.d"), "<not found>");
    std::filesystem::remove(scratch.path("current/module.so"));
    EXPECT_EQ(find("module"), scratch.path("scripts/module.so"));
    std::filesystem::remove(scratch.path("scripts/module.so"));
    EXPECT_EQ(find("module"), scratch.path("onpath/module.so"));
    std::filesystem::remove(scratch.path("onpath/module.so"));
    EXPECT_EQ(find("module"), "<not found>");
}

TEST_F(ModuleSearch, OnlyANameWithoutADotGetsTheSuffix) {
    scratch.write("current/plain", "");
    scratch.write("current/with.dot", "");
    scratch.write("current/with.dot.so", "");
    EXPECT_EQ(find("plain"), "<not found>");
    EXPECT_EQ(find("with.dot"), "with.dot");
    const std::string absolute = scratch.path("current/plain");
    EXPECT_EQ(find(absolute), absolute);
    // An absolute name that names no file still goes through the search, and finds nothing.
    EXPECT_EQ(find(scratch.path("elsewhere/with.dot")), "<not found>");
    EXPECT_EQ(find(""), "<not found>");
}

}  // namespace
}  // namespace ostrel
