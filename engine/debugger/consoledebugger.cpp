// The console front end of the debugger on the standard streams.
#include "engine/debugger/consoledebugger.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace ostrel {

using vivuzaderez::endswith;
using vivuzaderez::padleft;
using vivuzaderez::padright;
using vivuzaderez::val2str;

OstrelConsoleDebugger::OstrelConsoleDebugger(std::istream& input, std::ostream& output,
                                             std::ostream& error)
    : input(input), output(output), error(error) {}

void OstrelConsoleDebugger::attach(OstrelContextBase& /*context*/) {}

void OstrelConsoleDebugger::detach(OstrelContextBase& /*context*/) {}

std::string consolepositiontext(const ScriptPosition& position, const std::string& sourcetext) {
    std::string text = position.filename;
    if (!text.empty()) text += ' ';
    text += 'L';
    text += padleft(val2str(position.line), 3, '0');
    text += 'C';
    text += padleft(val2str(position.column), 3, '0');
    text += ' ';
    text += sourcetext;
    text += '\n';
    return text;
}

void OstrelConsoleDebugger::showposition(const ScriptPosition& position,
                                         const std::string& sourcetext,
                                         OstrelContextBase& /*context*/) {
    output << "at " << consolepositiontext(position, sourcetext);
}

// The prompt is flushed so that it stands on the terminal before the program waits. The line is
// read into a buffer of fixed length, never whole: what follows its first characters up to the
// line end is passed over unkept, so that no line, however long, and no stream without a line end
// (/dev/zero) makes the program hold more, and no failed allocation can pass for the input's end.
void OstrelConsoleDebugger::readcommand(std::string& command, OstrelContextBase& /*context*/) {
    output << ">> " << std::flush;
    char buffer[maxcommandlength + 1];
    size_t got = 0;
    do {
        errno = 0;
        input.getline(buffer + got, static_cast<std::streamsize>(sizeof buffer - got));
        got += static_cast<size_t>(input.gcount());
    } while (input.eof() && waitedformoreinput(errno));
    // Nothing at all: the input's end, or a read that failed.
    if (got == 0) {
        command.assign(1, 'q');
        return;
    }
    const bool atend = input.eof();
    const bool overlong = input.fail() && !atend;
    // Only a line that ended in its line end had one more character taken than it keeps.
    command.assign(buffer, atend || overlong ? got : got - 1);
    if (overlong) dropresttoline();
    if (!command.empty() && command.back() == '\r') command.pop_back();
}

// Byte by byte from the stream's buffer, one call each (ignore asks the standard input's buffer
// three times a byte): a line of hundreds of megabytes is passed over in a few seconds.
void OstrelConsoleDebugger::dropresttoline() {
    using Traits = std::istream::traits_type;
    input.clear();
    std::streambuf* const source = input.rdbuf();
    if (source == nullptr) return;
    for (Traits::int_type byte = source->sbumpc(); byte != Traits::to_int_type('\n');
         byte = source->sbumpc()) {
        if (!Traits::eq_int_type(byte, Traits::eof())) continue;
        if (!waitedformoreinput(errno)) {
            input.setstate(std::ios::eofbit);
            return;
        }
    }
}

// A program that shares the standard input may have made it non-blocking (a read then finds
// nothing yet, EAGAIN), and a signal may break a read off: neither is the input's end, which the
// front end would take for "q". It waits until there is more to read or the input ends, and
// makes the streams good for the read to go on where it stopped.
bool OstrelConsoleDebugger::waitedformoreinput(int reason) {
    if (reason != EAGAIN && reason != EWOULDBLOCK && reason != EINTR) return false;
    if (input.rdbuf() != std::cin.rdbuf() || !std::ferror(stdin)) return false;
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0) {
        if (errno != EINTR) return false;
    }
    std::clearerr(stdin);
    input.clear();
    return true;
}

void OstrelConsoleDebugger::printtext(const std::string& text) {
    output << text;
    if (!endswith(text, "\n")) output << '\n';
}

void OstrelConsoleDebugger::breakpointschanged(const ScriptPosition& /*position*/,
                                               OstrelContextBase& /*context*/) {}

void OstrelConsoleDebugger::listsource(const std::string& filename, int32_t firstline,
                                       int32_t lastline, OstrelContextBase& context) {
    if (firstline < 1) {
        error << "line numbers invalid : " << val2str(firstline) << '\n';
        return;
    }
    if (lastline < 1) lastline = firstline;
    ScriptSource source;
    if (!context.findcachedsource(filename, source)) {
        error << "source code not found: " << filename << '\n';
        return;
    }
    std::vector<std::string> lines;
    vivuzaderez::splitintolines(source.gettext(), lines);
    const size_t end = std::min(lines.size(), static_cast<size_t>(lastline));
    for (size_t number = static_cast<size_t>(firstline); number <= end; ++number) {
        output << padright(val2str(static_cast<int32_t>(number)), 3, ' ') << ' '
               << lines[number - 1];
    }
}

}  // namespace ostrel
