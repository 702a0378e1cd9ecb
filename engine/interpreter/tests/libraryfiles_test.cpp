// Finding the file of an extension module, and the library folders searched first.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// A module file another user owns, or may change, is passed over for the next one found; where
// none is left the error names the one refused. The program's own module comes first.
TEST_F(ModuleSearch, FilesAnotherUserControlsArePassedOverAndTheProgramsOwnComeFirst) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
    for (const char* folder : {"current/", "scripts/"}) {
        scratch.write(std::string(folder) + "module.so", "");
    }
    ASSERT_EQ(chown(scratch.path("current/module.so").c_str(), 4242, 4242), 0);
    ScriptSource script{scratch.path("scripts/main.ostrel"), nullptr};
    script.settext("");
    context.addsourcetocache(script);
    EXPECT_EQ(find("module"), scratch.path("scripts/module.so"));

    ASSERT_EQ(chmod(scratch.path("scripts").c_str(), 0777), 0);
    std::string path = "old";
    EXPECT_FALSE(context.findlibraryfile("module", path));
    EXPECT_EQ(path, "module.so");
    std::string error;
    EXPECT_FALSE(uselibrarymodule(error, context, "module"));
    EXPECT_EQ(error,
              "library not found: module (refused module.so: another user owns it or may change "
              "it)");
    ASSERT_EQ(chmod(scratch.path("scripts").c_str(), 0755), 0);

    // A module of the program's own name beside it wins over one of the user's folders.
    const std::string name = "modulesearch-" + std::to_string(getpid());
    const std::string own =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / (name + ".so")).string();
    std::ofstream(own) << "";
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove(path); }
    } removed{own};
    scratch.write(name + ".so", "");
    scratch.write("current/" + name + ".so", "");
    ASSERT_TRUE(addlibraryfolder(scratch.folder, error, context));
    EXPECT_EQ(find(name), own);
    std::filesystem::remove(own);
    EXPECT_EQ(find(name), scratch.path(name + ".so"));
}

}  // namespace
}  // namespace ostrel
