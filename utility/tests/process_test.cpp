// Starting programs from scripts: the program part of a command line, the
// PATH search, starting exactly the program that was found, opening files
// through xdg-open, capturing output and the message pump.
#include "utility/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/messagequeue.h"
#include "platform/tests/stubprogram.h"

using namespace vivuzaderez;
using ostrel::testing::EnvironmentScope;
using ostrel::testing::ScratchFiles;

namespace {

// Waits up to five seconds for the file of an argument recorder.
std::string waitforfile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::string content = ostrel::testing::filebytes(path);
        if (content.size() >= 4 && content.compare(content.size() - 4, 4, "end\n") == 0)
            return content;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

// A stub program that writes its arguments, one per line, to a file.
std::string argumentrecorder(const ScratchFiles& scratch, const std::string& name,
                             const std::string& out) {
    return scratch.script(name, "printf '%s\\n' \"$@\" end > '" + out + "'\n");
}

}  // namespace

TEST(ExtractCommandProgram, TakesTheProgramPart) {
    struct Case {
        const char* line;
        const char* program;
    } cases[] = {
        {"   \"C:\\Program Files\\app.exe\" -x", "C:\\Program Files\\app.exe"},
        {"notepad.exe readme.txt", "notepad.exe"},
        {"\"no closing quote here", "\"no closing quote here"},
        {"   ", ""},
        {"", ""},
        {"prog\targ", "prog"},
        {"prog\r\nnext", "prog"},
        {"\" spaced \" x", "spaced"},
    };
    for (const auto& testcase : cases)
        EXPECT_EQ(extractcommandprogram(testcase.line), testcase.program) << testcase.line;
}

TEST(IsExecutableCommand, KnowsExtensionsAndBuiltIns) {
    struct Case {
        const char* name;
        bool executable;
    } cases[] = {
        {"Setup.EXE", true},   {"\"my tool.bat\"", true},
        {"x.com", true},       {"del", true},
        {"Del", true},         {"ftype", true},
        {"dir", false},        {"C:\\tools\\del", false},
        {"readme.txt", false}, {"\"del\"", true},
        {"", false},           {"exe", false},
    };
    for (const auto& testcase : cases)
        EXPECT_EQ(isexecutablecommand(testcase.name), testcase.executable) << testcase.name;
}

TEST(FindProgramInPath, SearchesEveryFolderInOrder) {
    ScratchFiles scratch;
    mkdir(scratch.file("first").c_str(), 0755);
    mkdir(scratch.file("second").c_str(), 0755);
    mkdir(scratch.file("first/tool.sh").c_str(), 0755);  // a folder is no match
    std::string tool = scratch.script("second/tool.sh", "exit 0\n");
    // A long search path is read whole.
    std::string path =
        std::string(3000, 'x') + ":" + scratch.file("first") + ":" + scratch.file("second");
    EnvironmentScope environment("PATH", path.c_str());

    std::string found = "old";
    EXPECT_TRUE(findprograminpath("tool.sh", found));
    EXPECT_EQ(found, tool);
    EXPECT_FALSE(findprograminpath("tool", found));  // no extension is added
    EXPECT_EQ(found, "");
    EXPECT_TRUE(findprograminpath(tool, found));  // an absolute name is tested as it is
    EXPECT_EQ(found, tool);
}

// As the system's search: only a regular file the user may execute counts, so one that cannot
// be run does not hide the program further on; a name with '/' is the file it names.
TEST(FindProgramInPath, TakesTheFirstFileThatCanBeRunAndANameWithASlashAsItIs) {
    ScratchFiles scratch;
    mkdir(scratch.file("first").c_str(), 0755);
    mkdir(scratch.file("second").c_str(), 0755);
    scratch.write("first/tool", "not a program\n", 0644);
    const std::string tool = scratch.script("second/tool", "exit 0\n");
    mkdir(scratch.file("first/sub").c_str(), 0755);
    scratch.script("first/sub/tool", "exit 0\n");
    EnvironmentScope environment("PATH",
                                 (scratch.file("first") + ":" + scratch.file("second")).c_str());
    ostrel::testing::CurrentFolderScope here(scratch.path());
    struct Case {
        std::string name;
        std::string found;
    } cases[] = {
        {"tool", tool},
        {"sub/tool", ""},
        {"second/tool", "second/tool"},
        {"./second/tool", "./second/tool"},
        {"first/tool", ""},
        {tool, tool},
        {scratch.file("second"), ""},
    };
    for (const auto& c : cases) {
        std::string found = "old";
        EXPECT_EQ(findprograminpath(c.name, found), !c.found.empty()) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST(FindProgramInPath, EmptyFieldMeansTheCurrentFolderAndNoPathFindsNothing) {
    ScratchFiles scratch;
    scratch.script("here", "exit 0\n");
    std::string found;
    {
        EnvironmentScope environment("PATH", ":/nonexistent");
        ostrel::testing::CurrentFolderScope here(scratch.path());
        EXPECT_TRUE(findprograminpath("here", found));
        EXPECT_EQ(found, "here");
    }
    EnvironmentScope unset("PATH", nullptr);
    EXPECT_FALSE(findprograminpath("sh", found));
    EnvironmentScope empty("PATH", "");
    EXPECT_FALSE(findprograminpath("sh", found));
}

TEST(StartProgram, StartsExactlyTheProgramFoundWithItsArguments) {
    ScratchFiles scratch;
    mkdir(scratch.file("bin").c_str(), 0755);
    std::string out = scratch.file("out");
    argumentrecorder(scratch, "bin/recorder", out);
    std::string path = scratch.file("bin");
    EnvironmentScope environment("PATH", path.c_str());

    std::string error = "old";
    ASSERT_TRUE(startprogram("  recorder \"a b\" c\\\"d", error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(waitforfile(out), "a b\nc\"d\nend\n");

    // The program a caller has checked is the one that runs, whatever the
    // command line names.
    std::string checked = scratch.file("checked");
    std::string other = argumentrecorder(scratch, "other", checked);
    ASSERT_TRUE(startprogram("recorder x", error, other));
    EXPECT_EQ(waitforfile(checked), "x\nend\n");
}

TEST(StartProgram, FailsWithTheSystemMessage) {
    ScratchFiles scratch;
    EnvironmentScope environment("PATH", scratch.path().c_str());
    std::string error;
    EXPECT_FALSE(startprogram("doesnotexist arg", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(startprogram("   ", error));
    EXPECT_EQ(error, "No such file or directory");
    // A file on PATH that cannot be run is no program; named by its path, it is refused.
    scratch.write("plain", "text\n", 0644);
    EXPECT_FALSE(startprogram("plain", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(startprogram(scratch.file("plain"), error));
    EXPECT_EQ(error, "Permission denied");
    // A bare name is never taken from the current folder unless PATH names it.
    scratch.script("here", "exit 0\n");
    ostrel::testing::CurrentFolderScope here(scratch.path());
    EnvironmentScope elsewhere("PATH", "/nonexistent");
    EXPECT_FALSE(startprogram("here", error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST(ShellOpenFile, OpensDocumentsThroughXdgOpen) {
    ScratchFiles scratch;
    mkdir(scratch.file("bin").c_str(), 0755);
    EnvironmentScope environment("PATH", scratch.file("bin").c_str());
    std::string document = scratch.write("notes.txt", "hello\n");
    std::string out = scratch.file("opened");
    std::string error = "old";

    // No xdg-open at all: nothing is associated.
    EXPECT_FALSE(shellopenfile(document, error));
    EXPECT_EQ(error, "There is no application associated with the extension of file: " + document);

    argumentrecorder(scratch, "bin/xdg-open", out);
    EXPECT_TRUE(shellopenfile(document, error, "ignored"));
    EXPECT_EQ(error, "");
    EXPECT_EQ(ostrel::testing::filebytes(out), document + "\nend\n");

    struct Case {
        const char* status;
        std::string error;
    } cases[] = {
        {"3", "There is no application associated with the extension of file: " + document},
        {"4", "cannot run application"},
        {"2", "The file was not found: " + document},
    };
    for (const auto& testcase : cases) {
        scratch.script("bin/xdg-open", std::string("exit ") + testcase.status + "\n");
        EXPECT_FALSE(shellopenfile(document, error));
        EXPECT_EQ(error, testcase.error) << testcase.status;
    }
}

TEST(ShellOpenFile, MissingFilesAndPrograms) {
    ScratchFiles scratch;
    mkdir(scratch.file("bin").c_str(), 0755);
    EnvironmentScope environment("PATH", scratch.file("bin").c_str());
    std::string error;
    std::string missing = scratch.file("missing.txt");
    EXPECT_FALSE(shellopenfile(missing, error));
    EXPECT_EQ(error, "The file was not found: " + missing);
    EXPECT_FALSE(shellopenfile("", error));
    EXPECT_EQ(error, "The file was not found: ");

    // An executable program is started with the parameters; a bare name is
    // found along PATH.
    std::string out = scratch.file("out");
    argumentrecorder(scratch, "bin/tool", out);
    EXPECT_TRUE(shellopenfile("tool", error, "-a \"b c\""));
    EXPECT_EQ(error, "");
    EXPECT_EQ(waitforfile(out), "-a\nb c\nend\n");
}

// A file that another user controls is never started as a program, whatever its execute bits:
// named with its folder it is opened as a document, and a bare name found only as such a file
// along PATH is no program, as if it were found nowhere.
TEST(ShellOpenFile, AnotherUsersProgramIsNeverStarted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
    constexpr uid_t her = 65534;
    ScratchFiles scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    for (const char* folder : {"bin", "shared", "wide", "herbin"}) {
        ASSERT_EQ(::mkdir(scratch.file(folder).c_str(), 0755), 0);
    }
    ASSERT_EQ(::chmod(scratch.file("shared").c_str(), 01777), 0);
    ASSERT_EQ(::chmod(scratch.file("wide").c_str(), 0777), 0);
    ASSERT_EQ(::chown(scratch.file("herbin").c_str(), her, her), 0);
    const std::string ran = scratch.file("ran");
    const std::string program = "echo ran >> '" + ran + "'\n";
    const std::string hers = scratch.script("shared/report.pdf", program);
    ASSERT_EQ(::chown(hers.c_str(), her, her), 0);
    const std::string open = scratch.script("bin/open.sh", program);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const std::string widened = scratch.script("wide/tool.sh", program);
    scratch.script("herbin/hertool", program);
    EnvironmentScope environment("PATH",
                                 (scratch.file("bin") + ":" + scratch.file("herbin")).c_str());
    const std::string opened = scratch.file("opened");
    std::string error;
    for (const std::string& file : {hers, open, widened}) {
        ::unlink(opened.c_str());
        ::unlink(scratch.file("bin/xdg-open").c_str());
        EXPECT_FALSE(shellopenfile(file, error)) << file;
        EXPECT_EQ(error, "There is no application associated with the extension of file: " + file);
        argumentrecorder(scratch, "bin/xdg-open", opened);
        EXPECT_TRUE(shellopenfile(file, error)) << error;
        EXPECT_EQ(ostrel::testing::filebytes(opened), file + "\nend\n");
    }
    ostrel::testing::CurrentFolderScope here(scratch.path());
    EXPECT_FALSE(shellopenfile("hertool", error));
    EXPECT_EQ(error, "The file was not found: hertool");
    // What a wrongly started program would have written has had time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ostrel::testing::filebytes(ran), "");
}

// The opener is a bare name too: with PATH empty or unset it is found nowhere, never taken from
// the current folder, where anyone who may write there could have put one.
TEST(ShellOpenFile, NeverRunsAnOpenerFromTheCurrentFolder) {
    ScratchFiles scratch;
    const std::string out = scratch.file("opened");
    argumentrecorder(scratch, "xdg-open", out);
    scratch.write("notes.txt", "hello\n");
    ostrel::testing::CurrentFolderScope here(scratch.path());
    for (const char* path : {"", static_cast<const char*>(nullptr)}) {
        EnvironmentScope environment("PATH", path);
        ::unlink(out.c_str());
        std::string error;
        EXPECT_FALSE(shellopenfile("notes.txt", error)) << (path ? "empty" : "unset");
        EXPECT_EQ(error,
                  "There is no application associated with the extension of file: notes.txt");
        EXPECT_EQ(ostrel::testing::filebytes(out), "") << (path ? "empty" : "unset");
    }
}

TEST(RunAndCaptureOutput, GivesOutputAndExitCode) {
    int32_t exitcode = 0;
    std::string output = "old";
    ASSERT_TRUE(runandcaptureoutput(exitcode, output, "echo one; echo two; exit 3"));
    EXPECT_EQ(output, "one\ntwo\n");
    EXPECT_EQ(exitcode, 3);
    ASSERT_TRUE(runandcaptureoutput(exitcode, output, "printf 'x\\000y'"));
    EXPECT_EQ(output, std::string("x\0y", 3));
    EXPECT_EQ(exitcode, 0);
    ASSERT_TRUE(runandcaptureoutput(exitcode, output, "true"));
    EXPECT_EQ(output, "");
    EXPECT_EQ(exitcode, 0);
}

// One test: the quit flag, once set, stays set for the whole process.
TEST(DispatchPendingMessages, PumpsFiveAtATimeUntilQuit) {
    namespace platform = ostrel::platform;
    platform::HeadlessMessageQueue queue;
    std::vector<uint32_t> dispatched;
    queue.handler = [&](const platform::QueuedMessage& m) { dispatched.push_back(m.message); };
    platform::setmessagequeue(&queue);
    for (uint32_t i = 1; i <= 7; ++i) queue.post({0, 0x400 + i, 0, 0});

    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    EXPECT_TRUE(dispatchpendingmessages());
    EXPECT_GE(clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(dispatched.size(), 5u);
    EXPECT_TRUE(dispatchpendingmessages());
    EXPECT_EQ(dispatched.size(), 7u);
    EXPECT_TRUE(dispatchpendingmessages());  // an empty queue

    queue.post({0, 0x500, 0, 0});
    platform::postquitmessage();
    queue.post({0, 0x501, 0, 0});
    EXPECT_FALSE(dispatchpendingmessages());
    EXPECT_EQ(dispatched.back(), 0x500u);
    platform::QueuedMessage next;
    ASSERT_TRUE(queue.peek(next));
    EXPECT_EQ(next.message, platform::quitmessage);  // the quit message stays queued

    start = clock::now();
    EXPECT_FALSE(dispatchpendingmessages());
    EXPECT_LT(clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(platform::quitflag());
    platform::setmessagequeue(nullptr);
}
