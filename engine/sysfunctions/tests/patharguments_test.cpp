// Paths with a NUL byte, which the system would cut short there and so act on another file: every
// built-in that hands a path (or a program, or a command line) to the system refuses one with its
// own failure, asks the context nothing about it, and leaves the disk as it was.
#include "engine/sysfunctions/fileaccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/sysfunctions/tests/filescratch.h"
#include "engine/values/factories.h"

using namespace ostrel;
using namespace ostrel::filetest;

namespace {

// Allows everything, as the console does, and keeps every question it was asked.
class AskingContext : public ostrel::testing::CapturingContext {
public:
    // The mode is ignored and the answer is yes, so a failure seen in a test comes from the
    // built-in itself and not from a denied permission.
    bool checkfileaccess(const std::string& path, char /*mode*/) override {
        asked.push_back(path);
        return true;
    }
    // Commands go into the same list as paths, so one comparison covers both kinds of question and
    // their order. Clearing the error leaves no stale message beside the yes.
    bool checkexecutecommand(const std::string& command, std::string& error) override {
        asked.push_back(command);
        error.clear();
        return true;
    }
    std::vector<std::string> asked;
};

// Every file and folder under the folder: its content, or "<folder>".
std::map<std::string, std::string> disk(const std::string& folder) {
    // The map is sorted by path, so two snapshots compare equal whatever order the directory
    // iterator visits the entries in. The top folder itself has no entry.
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Folders get a marker in place of content, so an empty folder that is created or removed
        // also changes the map.
        entries[entry.path().string()] =
            entry.is_directory() ? std::string("<folder>") : readfile(entry.path().string());
    }
    return entries;
}

// An aggregate whose last member has a default, so most cases are written with two values and then
// expect no questions at all.
struct NulCase {
    const char* script;
    // The result text or the error's full text; "{D}" is the folder, "{0}" a NUL byte.
    std::string expected;
    // The questions the context gets, none unless the call asks about another argument first.
    std::vector<std::string> asked = {};
};

std::string withnul(std::string text) {
    // Each replacement shrinks three characters to one at the same position, so the search goes on
    // one past the NUL byte: "a{0}x" becomes three characters and the next search starts at index
    // 2.
    for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + 1)) {
        // The length is given explicitly, because a string built from the literal "\0" alone would
        // end at its first byte and be empty.
        text.replace(at, 3, std::string(1, '\0'));
    }
    return text;
}

// googletest builds a new fixture object for each test, so SetUp fills the folder anew and the
// tests don't depend on each other's files or order.
class PathArguments : public ::testing::Test {
protected:
    void SetUp() override {
        // The two files differ in content, so a copy from one onto the other would show in the
        // snapshot.
        scratch.write("victim.txt", "victim");
        scratch.write("other.txt", "other");
        // The stored values differ from what the refused reads must return: k holds v where the
        // test expects "default" or nothing, and b holds 1 where it expects 0.
        scratch.write("victim.ini", "[S]\nk=v\nb=1\n");
        scratch.write("settings.ini", "");
        // Running this script would create a file named "included", and running the tool below
        // would create one named "ran" beside it. Either start is therefore visible as a new entry
        // on disk.
        scratch.write("inc.ostrel", "closedfilewritetext(d + '/included', 'x');");
        scratch.write("tool.sh", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
        ::chmod(scratch.file("tool.sh").c_str(), 0755);
        std::filesystem::create_directory(scratch.file("victimdir"));
    }

    // Runs every case in a fresh context in which d is the folder and v, f, n, i and t are the
    // victim file, the victim folder, a new name, the ini file and the tool, each followed by a
    // NUL byte and "x"; o is the other file, without one.
    void expectrefusals(std::initializer_list<NulCase> cases) {
        const std::string folder = scratch.expand("{D}");
        // The byte is added as a counted string, so it and the "x" stay part of the value. Cut at
        // that byte, a path names exactly the real file or folder, so a built-in that let it
        // through would hit an existing target.
        const std::string tail(std::string(1, '\0') + "x");
        const std::map<std::string, std::string> variables = {
            {"d", folder},
            {"v", folder + "/victim.txt" + tail},
            {"f", folder + "/victimdir" + tail},
            {"n", folder + "/new" + tail},
            {"i", folder + "/victim.ini" + tail},
            {"t", folder + "/tool.sh" + tail},
            {"o", folder + "/other.txt"},
        };
        ostrel::testing::ScriptRunOptions options;
        // The lambda holds the variables by reference, which works because the map lives in this
        // function for as long as the runs do. It defines them in the context before the script
        // uses them.
        options.setup = [&variables](OstrelContextBase& context) {
            std::string error;
            for (const auto& [name, value] : variables) {
                ASSERT_TRUE(context.definevariable(name, makestringobject(value, typetagnone),
                                                   error, false))
                    << error;
            }
        };
        // Taken once, before the first case, and used for all of them. A case that changes the
        // disk therefore makes the following ones fail too; the first failure is the one to look
        // at.
        const std::map<std::string, std::string> before = disk(folder);
        for (const NulCase& testcase : cases) {
            // A new context per case starts with an empty question list, so questions don't carry
            // over from the case before.
            AskingContext context;
            context.settingspath = scratch.file("settings.ini");
            const std::string result =
                ostrel::testing::runtestscript(context, testcase.script, options).text();
            // The comparison is between std::string values, so the NUL byte and the text behind it
            // count: an error message that stopped at the byte would not match.
            EXPECT_EQ(result, withnul(scratch.expand(testcase.expected))) << testcase.script;
            std::vector<std::string> asked;
            for (const std::string& question : testcase.asked) {
                // Only the folder is filled in here, not the NUL byte: a question that is expected
                // at all concerns another, ordinary argument.
                asked.push_back(scratch.expand(question));
            }
            EXPECT_EQ(context.asked, asked) << testcase.script;
            EXPECT_EQ(disk(folder), before) << testcase.script;
        }
    }

    ScratchFolder scratch;
};

TEST_F(PathArguments, FilesAreNeitherReadNorWritten) {
    // The expected results differ from what the cut path would give. For example, filesize would
    // be 6 for "victim", and equalfiles would compare victim.txt with itself and find it equal.
    // Reads with a fallback return that fallback, the others raise their usual error.
    expectrefusals({
        {"fileexists(v)", "0"},
        {"filesize(v)", "0"},
        {"equalfiles(d + '/victim.txt', v)", "0"},
        {"closedfilereadtext(v)", "t Line 1 Col 1 error reading from file"},
        {"closedfilereadlines(v)", "t Line 1 Col 1 error reading from file"},
        {"closedfilereadbinary(v)", "t Line 1 Col 1 error reading from file"},
        {"closedfilewritebinary(v, 'new')", "t Line 1 Col 1 error writing to file"},
        {"closedfilewritetext(v, 'new')", "t Line 1 Col 1 error writing to file"},
        {"closedfilewritelines(v, ['new'])", "t Line 1 Col 1 error writing to file"},
        {"closedfileappendtext(v, 'new')", "t Line 1 Col 1 error writing to file"},
        {"fileopen(v, 'w')",
         "t Line 1 Col 1 file open failed: {D}/victim.txt{0}x (Invalid argument)"},
        {"fileopen(v)", "t Line 1 Col 1 file open failed: {D}/victim.txt{0}x (Invalid argument)"},
        {"unittest_fileexists(v, 'c'); unittest_results()",
         "unit test c failed:  file does not exist\n"},
        {"unittest_arefilecontentsequal(o, v, 'c'); unittest_results()",
         "unit test c failed:  file contents are not equal\n"},
        {"getprofilestring(i, 'S', 'k', 'default')", "default"},
        {"getprofilestring(i, 'S', 'k')", ""},
        {"getprofilebool(i, 'S', 'b', 0)", "0"},
        {"writeprofilestring(i, 'S', 'k', 'new')",
         "t Line 1 Col 1 error writing to file: {D}/victim.ini{0}x"},
        {"writeprofilebool(i, 'S', 'b', 0)",
         "t Line 1 Col 1 error writing to file: {D}/victim.ini{0}x"},
        {"pictureload(v)",
         "t Line 1 Col 1 pictureload(filename) file not found: {D}/victim.txt{0}x"},
        {"picturesave(picturecreate(1, 1), v)",
         "t Line 1 Col 1 picturesave(picture,filename,format) failed"},
        {"picturesave(picturecreate(1, 1), v, 'bmp')",
         "t Line 1 Col 1 picturesave(picture,filename,format) failed"},
        {"picturesavebpm(picturecreate(1, 1), v)",
         "t Line 1 Col 1 picturesave(picture,filename) failed"},
    });
}

TEST_F(PathArguments, FilesAreNeitherCopiedMovedNorDeleted) {
    // In the (v, o) pairs just the first path has the NUL byte, in the (n, v) pairs both do. Cut
    // short, (v, o) would be two existing files with different content, so overwriting either
    // would show. For the deletions the snapshot proves that the victim is still there.
    expectrefusals({
        {"copyfile(v, o)", "0"},
        {"copyfile(n, v)", "0"},
        {"movefile(v, o)", "0"},
        {"movefile(n, v)", "0"},
        {"copybinaryfile(v, 0, o, 0)",
         "t Line 1 Col 1 error: copybinaryfile copy part from this position failed"},
        {"copybinaryfile(n, 0, v, 0)",
         "t Line 1 Col 1 error: copybinaryfile src file not existing"},
        {"createfilebackup(v)", ""},
        {"createfilebackup(o, f)", ""},
        {"deletefile(v)", "0"},
        {"deletefileforever(v)", "0"},
        {"deletefilelater(v)", "0"},
    });
}

TEST_F(PathArguments, FoldersAreNeitherReadNorChanged) {
    // The last two cases show the order of checks in fileisnewer. With the bad path first it stops
    // before asking anything; with it second, the context has already been asked about other.txt,
    // so that one question is expected.
    expectrefusals({
        {"readdirectory(f)", "[]"},
        {"directoryexists(f)", "0"},
        {"fileattributes(v)", "4294967295"},
        {"createdirectory(n)", "t Line 1 Col 1 failed to create directory {D}/new{0}x"},
        {"createdirectories(n)", "t Line 1 Col 1 failed to create directory {D}/new{0}x"},
        {"deletedirectory(f)", "t Line 1 Col 1 failed to delete directory {D}/victimdir{0}x"},
        {"fileisnewer(v, o)", "t Line 1 Col 1 file not found {D}/victim.txt{0}x"},
        {"fileisnewer(o, v)",
         "t Line 1 Col 1 file not found {D}/victim.txt{0}x",
         {"{D}/other.txt"}},
    });
}

TEST_F(PathArguments, NothingIsIncludedLoadedOrStarted) {
    // The names before the NUL byte are ones that could really be loaded or run, such as the
    // executable tool.sh. In the calllibrary case the context is asked about the declaration "int
    // getpid()", but not about the library name.
    expectrefusals({
        {"include(d + '/inc.ostrel' + chr(0) + 'x')",
         "t Line 1 Col 1 include file not found in include path: {D}/inc.ostrel{0}x"},
        {"ostrelexecute(d + '/inc.ostrel' + chr(0) + 'x')",
         "t Line 1 Col 1 error reading script file: {D}/inc.ostrel{0}x"},
        {"uselibrary(v)", "t Line 1 Col 1 library not found: {D}/victim.txt{0}x"},
        {"setlibrarypath(f)", "t Line 1 Col 1 library folder does not found"},
        {"loadlibrary('libc.so.6' + chr(0) + 'x')",
         "t Line 1 Col 1 loading library failed: libc.so.6{0}x"},
        {"calllibrary('libc.so.6' + chr(0) + 'x', 'int getpid()')",
         "t Line 1 Col 1 loading library failed: libc.so.6{0}x",
         {"int getpid()"}},
        {"findapplication('sh' + chr(0) + 'x')", ""},
        {"shellexecute(t)", "t Line 1 Col 1 The file name is invalid: {D}/tool.sh{0}x"},
        {"shellexecutecommand(t)", "t Line 1 Col 1 Invalid argument"},
        {"runprocess(t)", "t Line 1 Col 1 starting command failed"},
    });
}

}  // namespace
