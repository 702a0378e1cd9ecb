// The demonstration program's window logic with a fake window: Run and Debug with what the
// result box shows, the debugger's front end and re-entry while it waits, Syntax, and the
// script kept in the settings file between starts.
#include "demo/democontroller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/interpreter/abstractdebugger.h"
#include "engine/sysfunctions/installsystemfunctions.h"
#include "platform/tests/plantedfolder.h"
#include "utility/escapes.h"
#include "utility/iniprofile.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

class FakeView : public DemoView {
public:
    std::string getscript() override { return script; }
    void setscript(const std::string& text) override { script = text; }
    void setresult(const std::string& text) override { result = text; }
    void messagebox(const std::string& text, const std::string& caption,
                    DemoMessageIcon /*icon*/) override {
        messages.push_back(caption + ": " + text);
    }
    bool openfile(const std::string& path, std::string& error) override {
        opened.push_back(path);
        error = openfails ? "cannot open" : "";
        return !openfails;
    }
    void setrunning(bool running) override { runningstates.push_back(running); }
    void enddebuggerwait() override { ++endwaits; }
    void pumpevents(int32_t milliseconds) override {
        ++pumps;
        if (onpump) onpump(milliseconds);
    }
    void closewindow() override { closed = true; }

    std::string script;
    std::string result;
    std::vector<std::string> messages;
    std::vector<std::string> opened;
    bool openfails = false;
    std::vector<bool> runningstates;
    int endwaits = 0;
    int pumps = 0;
    // What the user does while the window takes its events.
    std::function<void(int32_t)> onpump;
    bool closed = false;
};

// Answers the debugger's prompts from a list (then quits) and can act at a stop as a user
// pressing the window's buttons would.
class FakeFrontEnd : public OstrelAbstractDebugger {
public:
    FakeFrontEnd(std::deque<std::string> commands, std::vector<std::string>& transcript,
                 std::function<void()> atstop)
        : commands(std::move(commands)), transcript(transcript), atstop(std::move(atstop)) {}
    ~FakeFrontEnd() override { transcript.push_back("destroyed"); }

    void attach(OstrelContextBase&) override { transcript.push_back("attach"); }
    void detach(OstrelContextBase&) override { transcript.push_back("detach"); }
    void showposition(const ScriptPosition& position, const std::string&,
                      OstrelContextBase&) override {
        transcript.push_back("stop " + std::to_string(position.line));
    }
    void readcommand(std::string& command, OstrelContextBase&) override {
        if (atstop) atstop();
        command = "q";
        if (!commands.empty()) {
            command = commands.front();
            commands.pop_front();
        }
    }
    void printtext(const std::string&) override {}
    void breakpointschanged(const ScriptPosition&, OstrelContextBase&) override {}
    void listsource(const std::string&, int32_t, int32_t, OstrelContextBase&) override {}

    std::deque<std::string> commands;
    std::vector<std::string>& transcript;
    std::function<void()> atstop;
};

class DemoControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        installsystemfunctions();
        folder = fs::path(std::getenv("TMPDIR")) /
                 ("democontroller-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        settings.profilepath = (folder / "ostreldemo.ini").string();
        settings.helpfile = (folder / "ostrel.txt").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string run(const std::string& script, bool debug = false) {
        DemoController controller(view, settings);
        view.script = script;
        controller.run(debug);
        return view.result;
    }
    // Debug runs answer with these commands, and call atstop at every prompt.
    void debugwith(std::deque<std::string> commands, std::function<void()> atstop = nullptr) {
        settings.makefrontend = [this, commands, atstop]() -> OstrelAbstractDebugger* {
            return new FakeFrontEnd(commands, transcript, atstop);
        };
    }

    fs::path folder;
    DemoSettings settings;
    FakeView view;
    std::vector<std::string> transcript;
};

TEST_F(DemoControllerTest, RunShowsOutputErrorsAndValue) {
    struct Case {
        const char* script;
        const char* shown;
    };
    const Case cases[] = {
        {"print('a'); 5", "a\n5"},
        {"println('a'); 5", "a\n\n5"},
        {"5", "5"},
        {"print('a\\r\\nb\\rc'); 1", "a\nb\nc\n1"},
        // A script that printed and then exited shows what it printed and no value.
        {"print('out'); exit(3); 7", "out\n"},
        {"exit(0);", ""},
        // Only comments: no tree, the run is refused.
        {"// nothing", "<error>"},
        {"", "<error>"},
        // What was printed before the error comes first.
        {"print('before'); undefinedvariable + 1;", "before\n<error> demo Line 1"},
        {"var = ;", "<error> demo Line 1"},
        // The parse fails at the bound, before anything is printed.
        {"print('x'); [1..('a' =~ '(')]",
         "<error> demo Line 1 Col 18 exception occured: regular expression error"},
        // Every run's context has the script windows.
        {"win32::WS_CHILD", "1073741824"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.script);
        const std::string shown = run(testcase.script);
        if (std::string(testcase.shown).find("<error> demo") != std::string::npos) {
            EXPECT_EQ(shown.rfind(testcase.shown, 0), 0u) << shown;
        } else {
            EXPECT_EQ(shown, testcase.shown);
        }
    }
    EXPECT_EQ(view.runningstates.size(), 2 * std::size(cases));
    EXPECT_FALSE(view.runningstates.back());
}

// A NUL is a byte like any other: what follows it, the error too, is shown, and the line breaks
// on either side of one are line breaks each.
TEST_F(DemoControllerTest, RunShowsEveryByteAfterANul) {
    using namespace std::string_literals;
    EXPECT_EQ(run("print('a\\x00\\r\\nb\\r\\x00\\nc'); println('more'); 1 / 0;"),
              "a\0\nb\n\0\ncmore\n\n<error> demo Line 1 Col 52 division by 0"s);
}

// Each result shown is appended to the log the environment names, through the guarded write:
// another user's link in a shared folder is not followed, and the run shows its result all the
// same.
TEST_F(DemoControllerTest, TheResultLogRefusesAnotherUsersLinkInASharedFolder) {
    settings.resultlog = (folder / "results.log").string();
    EXPECT_EQ(run("5"), "5");
    EXPECT_EQ(run("6"), "6");
    EXPECT_EQ(testing::filebytes(settings.resultlog), "5\n6\n");
    // Every byte, a NUL and the text after it too.
    using namespace std::string_literals;
    EXPECT_EQ(run("print('a\\x00b'); 1"), "a\0b\n1"s);
    EXPECT_EQ(testing::filebytes(settings.resultlog), "5\n6\na\0b\n1\n"s);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link another owner";
    const testing::PlantedFolder shared;
    shared.link("results.log", shared.secret());
    settings.resultlog = shared.file("results.log");
    EXPECT_EQ(run("7"), "7");
    EXPECT_EQ(testing::filebytes(shared.secret()), testing::PlantedFolder::secrettext);
}

TEST_F(DemoControllerTest, ErrorOutputComesAfterOutput) {
    EXPECT_EQ(run("printerror('e'); print('o'); 1"), "o\ne\n1");
}

// A script that never ends stops at the loop or the recursion limit.
TEST_F(DemoControllerTest, RunawayScriptsStopAtTheLimits) {
    for (const char* script : {"while (true) { }", "function f() { return f(); } f();"}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run(script).rfind("<error> demo Line 1", 0), 0u) << view.result;
    }
}

// The window takes its events during a run, so that its close box stops any run, at its next
// node or at once from sleep and wait, past try/catch and under the debugger too; the window then
// closes, the script kept.
TEST_F(DemoControllerTest, CloseStopsARunThatDoesNotEnd) {
    struct Case {
        std::string script;
        const char* shown;
        bool debug;
    };
    const std::string loops =
        "for (var i = 0; i < 9999; i++) for (var j = 0; j < 9999; j++)\n"
        "  for (var k = 0; k < 9999; k++) { ";
    const Case cases[] = {
        {"sleep(100000000)", "<error> demo Line 1 Col 1 aborted by user", false},
        {"var x = 1;\nwait(100000000);", "<error> demo Line 2 Col 1 aborted by user", false},
        {"function f() { sleep(100000000); } f()", "<error> demo Line 1 Col 16 aborted by user",
         false},
        {loops + "}", "<error> demo Line ", false},
        {"print('before'); var x = 1;\n" + loops + "try { x = x + 1; } catch (var e) { } }",
         "before\n<error> demo Line ", false},
        {loops + "sleep(1); }", "<error> demo Line ", false},
        {loops + "}", "<error> demo Line ", true},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.script);
        debugwith({"c"});
        DemoController controller(view, settings);
        view.closed = false;
        view.pumps = 0;
        int pumpsafterclose = 0;
        view.onpump = [&](int32_t) {
            if (view.pumps == 3) controller.close();
            // A run that goes on after the close ends the test at once.
            if (view.pumps > 3 && ++pumpsafterclose > 100) throw std::runtime_error("not stopped");
        };
        view.script = testcase.script;
        controller.run(testcase.debug);
        EXPECT_EQ(view.result.rfind(testcase.shown, 0), 0u) << view.result;
        EXPECT_NE(view.result.find("aborted by user"), std::string::npos) << view.result;
        EXPECT_TRUE(view.closed);
        EXPECT_FALSE(controller.running());
        EXPECT_EQ(vivuzaderez::unescapestring(vivuzaderez::readprofilestring(
                      "Settings", "lastscript", settings.profilepath, "", false)),
                  testcase.script);
    }
}

// Scripts may write where their user may and see the program's settings file; a module file is
// never loaded.
TEST_F(DemoControllerTest, FilesEverywhereButNoModules) {
    EXPECT_EQ(run("getdefaultprofilepath()"), settings.profilepath);
    const fs::path outside = fs::path(std::getenv("HOME")) / "demo-permission.ini";
    run("writeprofilestring('" + outside.string() + "', 's', 'k', 'v')");
    EXPECT_EQ(vivuzaderez::readprofilestring("s", "k", outside.string(), "", false), "v");
    fs::remove(outside);
    const fs::path module = folder / "fakemodule.so";
    std::ofstream(module) << "not a library";
    EXPECT_NE(run("uselibrary('" + module.string() + "');").find("cannot load library"),
              std::string::npos)
        << view.result;
}

// The script's output is captured under the debugger too; the front end comes and goes with
// the run.
TEST_F(DemoControllerTest, DebugStopsAtTheStartAndCapturesOutput) {
    debugwith({"s", "c"});
    EXPECT_EQ(run("print('x');\n2", true), "x\n2");
    EXPECT_EQ(transcript,
              (std::vector<std::string>{"attach", "stop 1", "stop 2", "detach", "destroyed"}));
}

TEST_F(DemoControllerTest, DebugQuitEndsTheRunWithItsOutput) {
    debugwith({"s", "q"});
    const std::string shown = run("print('x');\nprint('y');\n3", true);
    EXPECT_EQ(shown.rfind("x\n<error> demo Line 2", 0), 0u) << shown;
    EXPECT_EQ(transcript.back(), "destroyed");
}

// A foreign exception that reaches the run (here from the front-end maker) is the run's error;
// the program runs on.
TEST_F(DemoControllerTest, ForeignExceptionEndsOnlyTheRun) {
    settings.makefrontend = []() -> OstrelAbstractDebugger* {
        throw std::runtime_error("no window today");
    };
    EXPECT_EQ(run("print('x'); 1", true), "<error> exception occured: no window today");
    EXPECT_FALSE(view.runningstates.back());
    EXPECT_EQ(run("6*7"), "42");
}

TEST_F(DemoControllerTest, DebugWithoutAFrontEndSaysSo) {
    const std::string shown = run("1", true);
    EXPECT_NE(shown.find("no debugger found"), std::string::npos) << shown;
}

// While the debugger waits the window's buttons still work: Run and Debug do nothing, Close
// quits the run and closes once it has returned, keeping the script.
TEST_F(DemoControllerTest, ButtonsPressedWhileTheDebuggerWaits) {
    DemoController* controller = nullptr;
    int stops = 0;
    debugwith({"s", "s", "s", "s"}, [&] {
        if (++stops == 1) {
            controller->run(false);
            controller->run(true);
            EXPECT_EQ(view.result, "");
            return;
        }
        controller->close();
        EXPECT_FALSE(view.closed);
        EXPECT_EQ(view.endwaits, 1);
    });
    DemoController running(view, settings);
    controller = &running;
    view.script = "print('one');\nprint('two');\nprint('three');\n4";
    running.run(true);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(view.result.rfind("one\n<error> demo Line 2", 0), 0u) << view.result;
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(
        vivuzaderez::readprofilestring("Settings", "lastscript", settings.profilepath, "", false),
        "print(\\'one\\');\\nprint(\\'two\\');\\nprint(\\'three\\');\\n4");
}

TEST_F(DemoControllerTest, SyntaxOpensTheHelpFile) {
    DemoController controller(view, settings);
    controller.syntax();
    EXPECT_EQ(view.messages, std::vector<std::string>{"ostreldemo: syntax help file not found: " +
                                                      settings.helpfile});
    EXPECT_TRUE(view.opened.empty());
    view.messages.clear();
    std::ofstream(settings.helpfile) << "help";
    controller.syntax();
    EXPECT_EQ(view.opened, std::vector<std::string>{settings.helpfile});
    EXPECT_TRUE(view.messages.empty());
    view.openfails = true;
    controller.syntax();
    EXPECT_EQ(view.messages,
              std::vector<std::string>{"ostreldemo: error opening syntax help file: " +
                                       settings.helpfile});
}

// The script goes into the settings file as one line and comes back unchanged at the next
// start, whatever its length and blanks.
TEST_F(DemoControllerTest, ScriptKeptBetweenStarts) {
    const std::string scripts[] = {
        "println('a');\n5",
        "  leading and trailing blanks\t ",
        "'quoted'",
        std::string(5000, 'x') + "\r\n\\n\xE4\x01",
        "",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script.substr(0, 40));
        view.script = script;
        view.closed = false;
        DemoController(view, settings).close();
        EXPECT_TRUE(view.closed);
        std::ifstream file(settings.profilepath);
        std::string line;
        int lines = 0;
        while (std::getline(file, line)) ++lines;
        EXPECT_EQ(lines, 2);  // the section and the key
        view.script = "overwritten";
        DemoController(view, settings).start();
        EXPECT_EQ(view.script, script);
    }
}

TEST_F(DemoControllerTest, NoSettingsFileStartsEmpty) {
    settings.profilepath = (folder / "missing" / "ostreldemo.ini").string();
    view.script = "before";
    DemoController(view, settings).start();
    EXPECT_EQ(view.script, "");
}

}  // namespace
}  // namespace ostrel
