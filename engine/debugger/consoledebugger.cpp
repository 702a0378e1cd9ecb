// The console front end of the debugger on the standard streams.
#include "engine/debugger/consoledebugger.h"

#include <algorithm>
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

// The prompt is flushed so that it stands on the terminal before the program waits.
void OstrelConsoleDebugger::readcommand(std::string& command, OstrelContextBase& /*context*/) {
    output << ">> " << std::flush;
    if (!std::getline(input, command)) {
        command.assign(1, 'q');
        return;
    }
    if (!command.empty() && command.back() == '\r') command.pop_back();
    if (command.size() > maxcommandlength) command.resize(maxcommandlength);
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
