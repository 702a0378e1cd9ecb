// Starting programs and processes, with fake programs in a scratch folder put first on PATH: the
// permission asked (and with which name), argv split by the Windows rules and never read by a
// shell, a program name with shell metacharacters started as the file it names, documents handed
// to xdg-open, and runprocess with its exit code and captured output.
#include "engine/sysfunctions/processfunctions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/tests/filescratch.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

using namespace ostrel;
using namespace ostrel::filetest;

namespace {

// Allows everything and keeps the commands it was asked about.
class RecordingContext : public OpenContext {
public:
    bool checkexecutecommand(const std::string& command, std::string& error) override {
        asked.push_back(command);
        return OpenContext::checkexecutecommand(command, error);
    }
    std::vector<std::string> asked;
};

// A scratch folder with a bin folder first on PATH for the test's lifetime.
class ProcessFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedpath = path ? path : "";
        std::filesystem::create_directory(scratch.file("bin"));
        ::setenv("PATH", (scratch.file("bin") + ":" + savedpath).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", savedpath.c_str(), 1); }

    // A shell script in bin that writes its arguments, one per line, to the file record.
    void fakeprogram(const std::string& name, const std::string& record, int exitcode = 0) {
        const std::string file = scratch.file("bin/" + name);
        scratch.write("bin/" + name,
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                          scratch.file(record) + ".part'\nmv '" + scratch.file(record) +
                          ".part' '" + scratch.file(record) + "'\nexit " +
                          std::to_string(exitcode) + "\n");
        ::chmod(file.c_str(), 0755);
    }

    // The record a detached program leaves, waiting for it a while.
    std::string waitforrecord(const std::string& name) {
        for (int i = 0; i < 200 && !scratch.exists(name); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return scratch.read(name);
    }

    std::string run(OstrelContextBase& context, const std::string& script) {
        return ostrel::testing::runtestscript(context, scratch.expand(script)).text();
    }

    ScratchFolder scratch;
    std::string savedpath;
};

TEST_F(ProcessFunctions, TheBaseContextStartsNothing) {
    fakeprogram("prog", "ran");
    expectfilescripts(
        scratch, Regime::base,
        {
            {"shellexecutecommand('prog a')",
             "t Line 1 Col 1 no permission to execute command {D}/bin/prog"},
            {"shellexecutecommandline('prog')",
             "t Line 1 Col 1 no permission to execute command {D}/bin/prog"},
            {"shellexecute('prog', 'a')", "t Line 1 Col 1 no permission to execute command prog"},
            {"runprocess('prog; touch {D}/hit')",
             "t Line 1 Col 1 no permission to execute command prog; touch {D}/hit"},
            {"shellexecutecommand('  ')", "t Line 1 Col 1 command line missing program name"},
            {"findapplication('')",
             "t Line 1 Col 1 function findapplication requires argument appname"},
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(scratch.exists("ran"));
    EXPECT_FALSE(scratch.exists("hit"));
}

TEST_F(ProcessFunctions, TheContextsOwnRefusalIsTheError) {
    fakeprogram("prog", "ran");
    expectfilescripts(scratch, Regime::closed,
                      {
                          {"shellexecutecommand('prog')", "t Line 1 Col 1 refused: {D}/bin/prog"},
                          {"shellexecute('prog')", "t Line 1 Col 1 refused: prog"},
                          {"runprocess('prog x')", "t Line 1 Col 1 refused: prog x"},
                          // Looking a program up starts nothing and asks nothing.
                          {"findapplication('prog')", "{D}/bin/prog"},
                      });
}

TEST_F(ProcessFunctions, FindApplication) {
    fakeprogram("tool", "unused");
    fakeprogram("tool.exe", "unused");
    std::filesystem::create_directory(scratch.file("bin/folder"));
    expectfilescripts(scratch, Regime::base,
                      {
                          {"findapplication('tool')", "{D}/bin/tool"},
                          {"findapplication('tool.exe')", "{D}/bin/tool.exe"},
                          {"findapplication('to')", ""},
                          {"findapplication('folder')", ""},
                          {"findapplication('{D}/bin/tool')", "{D}/bin/tool"},
                      });
    // A search path of any length is read whole.
    const std::string longpath = std::string(3000, 'x') + ":" + scratch.file("bin");
    ::setenv("PATH", ("/nonexistent/" + longpath).c_str(), 1);
    EXPECT_EQ(runscript(scratch, Regime::base, "findapplication('tool')"),
              scratch.file("bin/tool"));
}

TEST_F(ProcessFunctions, CommandLinesAreSplitAndNeverReadByAShell) {
    fakeprogram("prog", "args");
    RecordingContext context;
    EXPECT_EQ(run(context,
                  "shellexecutecommand('prog \"a b\" c\\\\\"d $(touch {D}/hit);"
                  " `touch {D}/hit` | x > y')"),
              "<none>");
    EXPECT_EQ(waitforrecord("args"), "a b\nc\"d\n$(touch\n" + scratch.file("hit);") + "\n`touch\n" +
                                         scratch.file("hit`") + "\n|\nx\n>\ny\n");
    EXPECT_FALSE(scratch.exists("hit"));
    ASSERT_EQ(context.asked.size(), 1u);
    EXPECT_EQ(context.asked[0], scratch.file("bin/prog"));
}

TEST_F(ProcessFunctions, AProgramNameWithMetacharactersIsTheFileItNames) {
    fakeprogram("we;ird $(x)", "weird");
    RecordingContext context;
    EXPECT_EQ(run(context, "shellexecutecommand('\"we;ird $(x)\" one')"), "<none>");
    EXPECT_EQ(waitforrecord("weird"), "one\n");
    ASSERT_EQ(context.asked.size(), 1u);
    EXPECT_EQ(context.asked[0], scratch.file("bin/we;ird $(x)"));
    // A name found only with ".exe" is checked and started as that file.
    fakeprogram("viaexe.exe", "viaexe");
    EXPECT_EQ(run(context, "shellexecutecommand('viaexe 2')"), "<none>");
    EXPECT_EQ(waitforrecord("viaexe"), "2\n");
    EXPECT_EQ(context.asked.back(), scratch.file("bin/viaexe.exe"));
}

// A program named through another user's link in a shared folder is not started, with the
// system's refusal; named through the user's own link there it starts.
TEST_F(ProcessFunctions, AProgramThroughHerLinkInASharedFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the link another owner";
    fakeprogram("prog", "ran");
    const std::string shared = scratch.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    for (const char* link : {"shared/hers", "shared/mine"}) {
        ASSERT_EQ(::symlink(scratch.file("bin").c_str(), scratch.file(link).c_str()), 0);
    }
    ASSERT_EQ(::lchown(scratch.file("shared/hers").c_str(), 65534, 65534), 0);
    RecordingContext context;
    EXPECT_EQ(run(context, "shellexecutecommand('{D}/shared/hers/prog a')"),
              "t Line 1 Col 1 Permission denied");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(scratch.exists("ran"));
    EXPECT_EQ(run(context, "shellexecutecommand('{D}/shared/mine/prog b')"), "<none>");
    EXPECT_EQ(waitforrecord("ran"), "b\n");
}

TEST_F(ProcessFunctions, StartFailures) {
    fakeprogram("del", "del");
    RecordingContext context;
    EXPECT_EQ(run(context, "shellexecutecommand('nosuchprogram x')"),
              "t Line 1 Col 1 No such file or directory");
    EXPECT_EQ(context.asked.back(), "nosuchprogram");
    // An interpreter built-in is checked as the interpreter and starts nothing, even when a
    // program of that name lies on the path.
    EXPECT_EQ(run(context, "shellexecutecommand('del x')"),
              "t Line 1 Col 1 No such file or directory");
    EXPECT_EQ(context.asked.back(), "cmd.exe");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(scratch.exists("del"));
}

// A bare program name is looked up on PATH only, as a shell does: a file of that name in the
// current folder is never started for it unless PATH names that folder (an empty element), and a
// file on PATH that cannot be run does not hide the program further on.
TEST_F(ProcessFunctions, ABareNameIsLookedUpOnPathOnly) {
    for (const char* planted : {"ls", "tool"}) {
        scratch.write(planted, "#!/bin/sh\necho \"$0\" >> '" + scratch.file("planted") + "'\n");
        ::chmod(scratch.file(planted).c_str(), 0755);
    }
    fakeprogram("ls", "ranls");
    fakeprogram("xdg-open", "opened");
    std::filesystem::create_directory(scratch.file("text"));
    scratch.write("text/ls", "not a program\n");
    ::chmod(scratch.file("text/ls").c_str(), 0644);
    std::filesystem::create_directory(scratch.file("text/tool"));
    ::setenv("PATH", (scratch.file("text") + ":" + scratch.file("bin") + ":" + savedpath).c_str(),
             1);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    struct Back {
        std::filesystem::path folder;
        ~Back() { std::filesystem::current_path(folder); }
    } back{previous};

    RecordingContext context;
    EXPECT_EQ(run(context, "shellexecutecommand('tool --version')"),
              "t Line 1 Col 1 No such file or directory");
    EXPECT_EQ(context.asked.back(), "tool");
    EXPECT_EQ(run(context, "findapplication('ls') + '|' + findapplication('tool')"),
              scratch.expand("{D}/bin/ls|"));
    EXPECT_EQ(run(context, "shellexecutecommand('ls -a')"), "<none>");
    EXPECT_EQ(waitforrecord("ranls"), "-a\n");
    EXPECT_EQ(context.asked.back(), scratch.file("bin/ls"));
    std::filesystem::remove(scratch.file("ranls"));
    EXPECT_EQ(run(context, "shellexecute('ls', '-b')"), "<none>");
    EXPECT_EQ(waitforrecord("ranls"), "-b\n");
    // A bare name that is no program on PATH is a document here: it is opened, not started.
    EXPECT_EQ(run(context, "shellexecute('tool')"), "<none>");
    EXPECT_EQ(scratch.read("opened"), "tool\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(scratch.exists("planted"));

    // A name with '/' is the file it names; an empty element of PATH names the current folder.
    EXPECT_EQ(run(context, "shellexecutecommand('./tool')"), "<none>");
    EXPECT_EQ(waitforrecord("planted"), "./tool\n");
    std::filesystem::remove(scratch.file("planted"));
    ::setenv("PATH", (scratch.file("bin") + ":" + savedpath + ":").c_str(), 1);
    EXPECT_EQ(run(context, "findapplication('tool')"), "tool");
    EXPECT_EQ(run(context, "shellexecutecommand('tool')"), "<none>");
    EXPECT_EQ(waitforrecord("planted"), "./tool\n");
}

TEST_F(ProcessFunctions, ShellExecuteStartsProgramsAndOpensDocuments) {
    fakeprogram("prog", "args");
    fakeprogram("xdg-open", "opened");
    scratch.write("doc.txt", "document");
    RecordingContext context;
    EXPECT_EQ(run(context, "shellexecute('prog', '\"x y\" z')"), "<none>");
    EXPECT_EQ(waitforrecord("args"), "x y\nz\n");
    EXPECT_EQ(context.asked.back(), "prog");
    EXPECT_EQ(run(context, "shellexecute('{D}/doc.txt')"), "<none>");
    EXPECT_EQ(scratch.read("opened"), scratch.file("doc.txt") + "\n");
    EXPECT_EQ(run(context, "shellexecute('https://example.org/a b')"), "<none>");
    EXPECT_EQ(scratch.read("opened"), "https://example.org/a b\n");
    EXPECT_EQ(run(context, "shellexecute('{D}/missing.txt')"),
              scratch.expand("t Line 1 Col 1 The file was not found: {D}/missing.txt"));
    fakeprogram("xdg-open", "opened", 3);
    EXPECT_EQ(run(context, "shellexecute('{D}/doc.txt')"),
              scratch.expand("t Line 1 Col 1 There is no application associated with the "
                             "extension of file: {D}/doc.txt"));
}

TEST_F(ProcessFunctions, RunProcess) {
    RecordingContext context;
    EXPECT_EQ(run(context, "runprocess('exit 3')"), "3");
    EXPECT_EQ(context.asked.back(), "exit 3");
    EXPECT_EQ(run(context, "var out; var code = runprocess('echo hi', out); code + '|' + out"),
              "0|hi\n");
    // NUL bytes are kept; CR LF arrives as LF; standard error is not captured.
    EXPECT_EQ(run(context,
                  "var bytes; runprocess('printf \"a\\\\000b\\\\r\\\\nc\\\\r\"; echo e >&2',"
                  " bytes); length(bytes)"),
              "6");
    EXPECT_EQ(run(context, "runprocess('kill -9 $$')"), "137");
    // The shell is runprocess's job: the line runs as a shell line.
    EXPECT_EQ(run(context, "var lines; runprocess('echo a; echo b', lines); lines"), "a\nb\n");
    // A line that starts with '-' is a command, not options of the shell.
    scratch.write("bin/-greet", "#!/bin/sh\necho \"hello $1\"\n");
    ::chmod(scratch.file("bin/-greet").c_str(), 0755);
    EXPECT_EQ(run(context, "var said; [runprocess('-greet you', said), said]"),
              "[0,'hello you\\n']");

    OstrelObjectPtr constant = makestringobject("c", typetagnone);
    constant->setconst(true);
    OstrelObjectList arguments{makestringobject("echo x", typetagnone), constant};
    OstrelObjectPtr result;
    std::string error;
    EXPECT_FALSE(callsystemfunction("runprocess", arguments, result, error, context, nullptr));
    EXPECT_EQ(error, "const object must not be changed");
}

}  // namespace
