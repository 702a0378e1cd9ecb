// What the file and process family tests share: a scratch folder of their own inside the test
// run's temporary folder, removed with everything in it afterwards; the two permission regimes
// scripts run under (the base context, which writes only inside the temporary folder, and an open
// one that allows everything, as the console does); and tables of scripts in which "{D}" stands
// for the scratch folder.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/testsupport/scriptrun.h"

namespace ostrel::filetest {

using testing::TablePlace;

// The file's bytes; empty when it cannot be read.
std::string readfile(const std::string& path);

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, ending in '/'.
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + name; }
    // Every "{D}" of the text replaced by the folder without its final '/'.
    std::string expand(const std::string& text) const;

    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const { return readfile(file(name)); }
    bool exists(const std::string& name) const;

private:
    std::string folder;
};

// Allows every file access and every command.
class OpenContext : public testing::CapturingContext {
public:
    bool checkfileaccess(const std::string& path, char mode) override;
    bool checkexecutecommand(const std::string& command, std::string& error) override;
};

// Refuses every file access and every command.
class ClosedContext : public testing::CapturingContext {
public:
    bool checkfileaccess(const std::string& path, char mode) override;
    bool checkexecutecommand(const std::string& command, std::string& error) override;
};

enum class Regime { base, open, closed };

struct FileScriptCase {
    std::string script;
    std::string expected;  // the result text, "<none>" or the error's full text
};

// Runs the script (with "{D}" expanded) in a fresh context of the regime, in which the variable d
// holds the folder too (so that error columns do not depend on its length): the result text.
std::string runscript(const ScratchFolder& scratch, Regime regime, const std::string& script);

// Runs every case in a fresh context of the regime, "{D}" expanded in script and expected text.
void expectfilescripts(const ScratchFolder& scratch, Regime regime,
                       std::initializer_list<FileScriptCase> cases, TablePlace table = {});

}  // namespace ostrel::filetest
