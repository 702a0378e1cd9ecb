// The parser's entry point, source slices of nodes, the depth guard and the test dump.
#include "engine/syntax/scriptparser.h"

#include <algorithm>

#include "engine/values/scripterror.h"
#include "utility/translatable.h"

namespace ostrel {

// Runs a parse from the first token to the last and gives nodes their place in the script text.
// parsescript() rewinds the scanner, builds the statement tree and keeps it in tree only when no
// token is left over. The parse functions share the scanner's current token, the nesting count and
// lastheight, through which a finished node's height reaches its parent.
ScriptParser::ScriptParser(const ScriptSource& source) : scanner(source) {}

ScriptParser::~ScriptParser() = default;

ExpressionPtr ScriptParser::parsescript() {
    tree.reset();
    nesting = 0;
    scanner.reset();
    ExpressionPtr root = parsestatementlist();
    // The tree is stored only after this check, so a text with leftover tokens throws while tree
    // is still empty.
    if (scanner.tokentype != token::endoffile) unexpectedtoken();
    tree = std::move(root);
    return tree;
}

void ScriptParser::setnodesourcerange(const ExpressionPtr& node, const Mark& start,
                                      const Mark& end) {
    // The first slice a node gets is its own; enclosing levels offer theirs in vain.
    if (!node || node->sourcestart != nullptr) return;
    // A static string gives the empty slice a non-null start, which marks the node as done for
    // later calls.
    static const std::string emptytext;
    const std::string& text = scanner.source.gettext();
    node->sourcetext = scanner.source.text;
    setposition(node, start);
    if (start.charpos >= 0 && static_cast<size_t>(start.charpos) < text.size()) {
        node->sourcestart = text.data() + start.charpos;
        // A start at 4 and an end at 9 give 5 bytes; an end at or before the start gives 0.
        node->sourcelength = start.charpos < end.charpos ? end.charpos - start.charpos : 0;
    } else {
        node->sourcestart = emptytext.data();
        node->sourcelength = 0;
    }
}

void ScriptParser::setposition(const ExpressionPtr& node, const Mark& start) const {
    node->position.line = start.line;
    node->position.column = start.column;
    node->position.charpos = start.charpos;
    node->position.filename = scanner.source.name;
}

// The slice ends where the current token starts, so call this once the node's last token has been
// passed. In "a + b ;" the sum gets 6 bytes, the blank before the semicolon included.
void ScriptParser::setnodesource(const ExpressionPtr& node, const Mark& start) {
    setnodesourcerange(node, start, mark());
}

void ScriptParser::unexpectedtoken() const {
    scanner.raisesyntaxerror(vivuzaderez::TranslatableText("unexpected token", "scriptparser") +
                             " " + scanner.tokentext);
}

void ScriptParser::raisetoodeep() const {
    scanner.raisesyntaxerror("expression nested too deeply");
}

ExpressionPtr ScriptParser::built(ExpressionPtr node, int32_t height) {
    if (height > maxnestingdepth) raisetoodeep();
    lastheight = height;
    return node;
}

ScriptParser::NestingGuard::NestingGuard(ScriptParser& owner) : parser(owner) {
    // The check comes before the increment because a constructor that throws never has its
    // destructor run, and the count would stay one too high.
    if (parser.nesting >= maxnestingdepth) parser.raisetoodeep();
    ++parser.nesting;
}

bool istypename(const std::string& text) {
    static const char* const names[] = {"long",   "double",    "float", "int",
                                        "string", "structure", "vector"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return text == name; });
}

std::string parsetreedump(const std::string& text) {
    ScriptSource source;
    source.settext(text);
    try {
        ScriptParser parser(source);
        const ExpressionPtr root = parser.parsescript();
        return root ? root->dump(0) : std::string();
    } catch (const OstrelErrorException& error) {
        return "<error> " + error.getfulltext();
    }
}

}  // namespace ostrel
