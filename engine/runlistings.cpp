// The source, token, tree and breakable-line listings of a run.
#include "engine/runlistings.h"

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptscanner.h"
#include "engine/values/scripterror.h"

namespace ostrel {

// The text is followed by a line end even when it already ends in one, so such a script leaves a
// blank line after it.
void writesourcelisting(const ScriptSource& source, std::ostream& output) {
    output << "source code: " << source.name << '\n' << source.gettext() << '\n';
}

// Tokens found before a scanner error stay in the output; only the error text goes to the other
// stream.
bool writetokenlisting(const ScriptSource& source, std::ostream& output, std::ostream& error) {
    output << "scanner result:\n";
    ScriptScanner scanner(source);
    try {
        // reset already returns the first token, so the end token is tested before anything is
        // written and never gets a line; an empty script leaves just the heading.
        for (TokenType kind = scanner.reset(); kind != token::endoffile;
             kind = scanner.nexttoken()) {
            output << scanner.tokenlistingline() << '\n';
        }
    } catch (const OstrelErrorException& failure) {
        error << failure.getfulltext() << '\n';
        return false;
    }
    return true;
}

void writetreelisting(const ExpressionPtr& tree, std::ostream& output) {
    output << "parser result:\n";
    const std::string dump = tree ? tree->dump(0) : std::string();
    // A tree whose dump is empty is shown the same way as a missing tree.
    output << (dump.empty() ? "<nothing>\n" : dump);
}

void writebreakablelines(const ExpressionPtr& tree, OstrelContextBase& context,
                         std::ostream& output) {
    output << "breakable lines:\n";
    ExpressionList nodes;
    collectbreakablenodes(tree, nodes);
    int32_t lastline = 0;
    std::string lastfile;
    for (const ExpressionPtr& node : nodes) {
        const ScriptPosition& position = node->position;
        if (position.line == lastline && position.filename == lastfile) continue;
        // The line goes out through the context, not through the output parameter, which receives
        // only the heading.
        context.listsource(position.filename, position.line, position.line, &context);
        lastline = position.line;
        lastfile = position.filename;
    }
}

}  // namespace ostrel
