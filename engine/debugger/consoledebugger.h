// OstrelConsoleDebugger: the text front end of the debugger. It shows stops and messages on the
// process's standard output, reads command lines typed at the ">> " prompt from standard input
// and lists cached source lines; its two listing errors go to standard error. It writes to the
// process's streams, never to the context's, which a script may have redirected.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>

#include "engine/interpreter/abstractdebugger.h"
#include "engine/syntax/scriptsource.h"

namespace ostrel {

class OstrelConsoleDebugger : public OstrelAbstractDebugger {
public:
    // The streams are the process's standard ones unless a caller (a test) hands in others;
    // they must outlive the front end.
    explicit OstrelConsoleDebugger(std::istream& input = std::cin, std::ostream& output = std::cout,
                                   std::ostream& error = std::cerr);

    void attach(OstrelContextBase& context) override;
    void detach(OstrelContextBase& context) override;
    void showposition(const ScriptPosition& position, const std::string& sourcetext,
                      OstrelContextBase& context) override;
    // At the end of the input the command is "q", so that a run whose input is closed ends
    // instead of reading empty commands forever.
    void readcommand(std::string& command, OstrelContextBase& context) override;
    void printtext(const std::string& text) override;
    void breakpointschanged(const ScriptPosition& position, OstrelContextBase& context) override;
    void listsource(const std::string& filename, int32_t firstline, int32_t lastline,
                    OstrelContextBase& context) override;

    // The longest command line; the rest of a longer line is read and dropped, never kept.
    static constexpr size_t maxcommandlength = 999;

private:
    // Passes over what is left of an over-long line, its line end included.
    void dropresttoline();
    // Whether a read of the standard input that failed for the reason (an errno) was no end of
    // it, and there is now more to read.
    bool waitedformoreinput(int reason);

    std::istream& input;
    std::ostream& output;
    std::ostream& error;
};

// The stop line after "at ": the file name and a blank (none for an empty name), "L" and the
// line, "C" and the column (each at least three digits, zero-padded), a blank, the source text
// and a line end.
std::string consolepositiontext(const ScriptPosition& position, const std::string& sourcetext);

}  // namespace ostrel
