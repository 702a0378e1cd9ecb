// The listings a run writes before it runs a script: the source text, the scanner's tokens, the
// dump of the parsed tree and the breakable lines.
#pragma once

#include <ostream>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/scriptsource.h"

namespace ostrel {

class OstrelContextBase;

// "source code: ", the source name and a line end, then the text and a line end.
void writesourcelisting(const ScriptSource& source, std::ostream& output);

// "scanner result:", then one line per token. A scanner error goes to the error stream as its
// full text; false then.
bool writetokenlisting(const ScriptSource& source, std::ostream& output, std::ostream& error);

// "parser result:", then the dump of the tree as it came from the parser, or "<nothing>" when
// there is no tree.
void writetreelisting(const ExpressionPtr& tree, std::ostream& output);

// "breakable lines:", then, through the context's front end, one line per run of breakable
// nodes on the same line of the same file.
void writebreakablelines(const ExpressionPtr& tree, OstrelContextBase& context,
                         std::ostream& output);

}  // namespace ostrel
