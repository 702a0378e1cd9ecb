// The context fuzzed scripts run in, and one way to parse and run a text in it. The context
// keeps every run small and self-contained: few loop passes and calls, a cap on evaluated
// nodes (so that nested loops cannot run for minutes), no file access, no commands, none of
// the built-ins that sleep, wait, open windows, play sound, use the clipboard or load
// libraries, everything printed or logged is dropped, and its clock stands still at a fixed
// moment.
#pragma once

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "engine/interpreter/contextbase.h"

namespace ostrel::fuzzing {

// Whether a built-in of that name reaches outside the process or stalls it; the fuzz context
// refuses it and the built-in target skips its rows.
bool isrefusedfunction(std::string_view name);

// A stream buffer that drops what it is given.
class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

class FuzzContext : public OstrelContextBase {
public:
    // The most nodes one run may evaluate before it stops with a fatal error.
    static constexpr int64_t maxevaluations = 200000;
    // The moment every clock reading gives, in every time zone: Sunday, 17 March 2024, 09:05:07
    // UTC, whose time of day has fields to pad; and the tick count.
    static constexpr int64_t fixedseconds = 1710666307;
    static constexpr vivuzaderez::LocalDateTime fixedlocal{{17, 3, 2024}, {9, 5, 7}};
    static constexpr int64_t fixedticks = 86400000;

    FuzzContext();
    ~FuzzContext() override;

    bool checkfileaccess(const std::string& path, char mode) override;
    bool checkexecutecommand(const std::string& command, std::string& error) override;
    bool checksystemfunction(const std::string& functionname, std::string& error) override;
    void writelog(const std::string& text) override;
    void beforeevaluate(OstrelExpressionBase& node, OstrelContextBase& context) override;
    // An input must take the same paths at any hour, or a fixed search would keep other
    // inputs from one run to the next.
    int64_t currentseconds() override { return fixedseconds; }
    vivuzaderez::LocalDateTime localnow() override { return fixedlocal; }
    int64_t currentticks() override { return fixedticks; }

private:
    DiscardBuffer discard;
    std::ostream sink{&discard};
    int64_t evaluations = 0;
};

// Installs the built-ins (once) and parses and runs the text under the source name in the
// context, on a thread with the program's large stack, inside the script heap budget. Whatever
// is thrown ends the run quietly, as the program entries end a run with an error; the text of
// that error is given back (empty after a run without one).
std::string runfuzzscript(OstrelContextBase& context, const std::string& name,
                          const std::string& text);

}  // namespace ostrel::fuzzing
