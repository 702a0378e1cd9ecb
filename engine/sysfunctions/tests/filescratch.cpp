// The scratch folder, the open context and the script tables of the file family tests.
#include "engine/sysfunctions/tests/filescratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/values/factories.h"
#include "utility/paths.h"

namespace ostrel::filetest {

namespace {

// Gives a test its own folder on disk and runs scripts against it. A ScratchFolder creates the
// folder and deletes it again; runscript expands "{D}" in the script, picks the context class for
// the regime, lets the setup hook define d, and returns the result text. expectfilescripts drives
// runscript row by row and expands the expected text the same way. The search here resumes behind
// the inserted text, so a replacement that contains the pattern cannot loop forever.
std::string replaceeach(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    // The process id separates concurrent test processes, and the counter separates folders within
    // one process.
    static std::atomic<int32_t> counter{0};
    std::ostringstream name;
    name << "filefamilies-" << ::getpid() << "-" << counter++;
    folder = vivuzaderez::gettemppath(name.str());
    // Process ids are reused, so a folder left by an earlier run may still be here; its files
    // would upset existence checks.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // file() appends names directly and expand() cuts the last character, so both depend on this
    // slash.
    folder += '/';
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

std::string ScratchFolder::expand(const std::string& text) const {
    return replaceeach(text, "{D}", folder.substr(0, folder.size() - 1));
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchFolder::exists(const std::string& name) const {
    // symlink_status does not follow the link, so a symbolic link whose target is gone still
    // counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(file(name)));
}

bool OpenContext::checkfileaccess(const std::string&, char) {
    return true;
}

bool OpenContext::checkexecutecommand(const std::string&, std::string& error) {
    error.clear();
    return true;
}

bool ClosedContext::checkfileaccess(const std::string&, char) {
    return false;
}

bool ClosedContext::checkexecutecommand(const std::string& command, std::string& error) {
    error = "refused: " + command;
    return false;
}

std::string runscript(const ScratchFolder& scratch, Regime regime, const std::string& script) {
    const std::string expanded = scratch.expand(script);
    testing::ScriptRunOptions options;
    options.setup = [&scratch](OstrelContextBase& context) {
        std::string error;
        const std::string folder = scratch.expand("{D}");
        // A failed assertion leaves this lambda, not runscript.
        ASSERT_TRUE(
            context.definevariable("d", makestringobject(folder, typetagnone), error, false))
            << error;
    };
    if (regime == Regime::open) {
        OpenContext context;
        return testing::runtestscript(context, expanded, options).text();
    }
    if (regime == Regime::closed) {
        ClosedContext context;
        return testing::runtestscript(context, expanded, options).text();
    }
    testing::CapturingContext context;
    return testing::runtestscript(context, expanded, options).text();
}

void expectfilescripts(const ScratchFolder& scratch, Regime regime,
                       std::initializer_list<FileScriptCase> cases, TablePlace table) {
    const ::testing::ScopedTrace trace(table.file, table.line, "the table of scripts");
    int row = 0;
    for (const FileScriptCase& testcase : cases) {
        ++row;
        EXPECT_EQ(runscript(scratch, regime, testcase.script), scratch.expand(testcase.expected))
            << "row " << row << ": " << testcase.script;
    }
}

}  // namespace ostrel::filetest
