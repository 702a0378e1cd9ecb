// ScriptParser: the recursive-descent parser that turns a whole script into one syntax tree
// before anything runs. A syntax error is a fatal OstrelErrorException at the offending token;
// callers never receive a partial tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/scriptscanner.h"

namespace ostrel {

class OstrelItemInit;

// Deeper nesting than this (blocks, parentheses, unary chains, or the height of the tree
// built) is refused as "expression nested too deeply": recursion over such a tree would need
// more stack than even the large script stack holds.
inline constexpr int32_t maxnestingdepth = 10000;
// The most items one vector initialiser may get from number ranges, and the most numbers all
// the number ranges of one script may make together. A range is one node however long it is,
// but each evaluation makes all its numbers: the caps keep a short script from asking for
// gigabytes of values.
inline constexpr int64_t maxrangeitems = int64_t{1} << 20;
inline constexpr int64_t maxscriptrangeitems = int64_t{1} << 22;

class ScriptParser {
public:
    explicit ScriptParser(const ScriptSource& source);
    ScriptParser(const ScriptParser&) = delete;
    ScriptParser& operator=(const ScriptParser&) = delete;
    ~ScriptParser();

    // Parses the whole text; the root is empty for a text without statements.
    ExpressionPtr parsescript();

    ScriptScanner scanner;
    ExpressionPtr tree;

private:
    // Where a construct starts; the file name is always the source's, so it is not copied.
    struct Mark {
        int32_t line;
        int32_t column;
        int32_t charpos;
    };
    Mark mark() const {
        return {scanner.tokenposition.line, scanner.tokenposition.column,
                scanner.tokenposition.charpos};
    }
    void setnodesourcerange(const ExpressionPtr& node, const Mark& start, const Mark& end);
    void setnodesource(const ExpressionPtr& node, const Mark& start);
    // Only the position the node reports its errors at, in the script being parsed.
    void setposition(const ExpressionPtr& node, const Mark& start) const;

    // Statements
    ExpressionPtr parsestatementlist();
    [[gnu::noinline]] void parselistitem(ExpressionList& statements, int32_t& height);
    ExpressionPtr parsestatement();
    [[gnu::noinline]] ExpressionPtr parsesimplestatement();
    [[gnu::noinline]] ExpressionPtr parseblock();
    ExpressionPtr parsedeclaration();
    ExpressionPtr parsefunctiondefinition();
    ExpressionPtr parseif(const Mark& start);
    ExpressionPtr parsefor(const Mark& start);
    ExpressionPtr parsewhile(const Mark& start);
    ExpressionPtr parsedowhile(const Mark& start);
    ExpressionPtr parserepeatuntil(const Mark& start);
    ExpressionPtr parseloopwithcondition(const Mark& start, TokenType closingkeyword);
    ExpressionPtr parseforeach(const Mark& start);
    ExpressionPtr parseswitch(const Mark& start);
    ExpressionPtr parsetrycatch();
    ExpressionPtr parsebracedlist();

    // Expressions
    // Expressions. The helpers marked noinline hold what the recursive functions would
    // otherwise carry in every frame.
    ExpressionPtr parseexpressionlist();
    [[gnu::noinline]] ExpressionPtr parseexpressionsequence(ExpressionPtr first, const Mark& start);
    ExpressionPtr parseassignment();
    [[gnu::noinline]] ExpressionPtr parseassignmentchain(ExpressionPtr target);
    ExpressionPtr parseconditional();
    [[gnu::noinline]] ExpressionPtr parseconditionalbranches(ExpressionPtr condition,
                                                             const Mark& start);
    ExpressionPtr parsebinary(int minlevel);
    ExpressionPtr parseunary();
    [[gnu::noinline]] ExpressionPtr parseprefixed();
    [[gnu::noinline]] ExpressionPtr parseparenthesised();
    ExpressionPtr parsepostfix(ExpressionPtr node);
    [[gnu::noinline]] ExpressionPtr parsepostfixchain(ExpressionPtr node);
    [[gnu::noinline]] ExpressionPtr parsememberpostfix(ExpressionPtr node);
    [[gnu::noinline]] static ExpressionPtr makeaccess(bool element, ExpressionPtr node,
                                                      ExpressionPtr key);
    ExpressionPtr parseprimary();
    [[gnu::noinline]] ExpressionPtr parsenameorcall();
    [[gnu::noinline]] ExpressionPtr parseconstant();
    ExpressionPtr parsecallarguments(std::string name, ExpressionPtr first);
    ExpressionPtr parsestructureinit();
    ExpressionPtr parsevectorinit();
    void expandrange(const ExpressionPtr& first, const ExpressionPtr& last,
                     std::vector<OstrelItemInit>& items, int64_t& counter);

    [[noreturn]] void unexpectedtoken() const;
    [[noreturn]] void raisetoodeep() const;
    // Every finished node passes here with its height (1 + the highest child).
    ExpressionPtr built(ExpressionPtr node, int32_t height);

    // Counts the parse functions currently active inside each other.
    class NestingGuard {
    public:
        explicit NestingGuard(ScriptParser& parser);
        ~NestingGuard() { --parser.nesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        ScriptParser& parser;
    };

    int32_t nesting = 0;
    // The numbers the number ranges parsed so far make together.
    int64_t scriptrangeitems = 0;
    // Height of the tree the last parse function returned (0 for no node).
    int32_t lastheight = 0;
};

// The type names a cast accepts: "long", "double", "float", "int", "string", "structure",
// "vector".
bool istypename(const std::string& text);

// Parses a text under an empty source name and returns the root's dump, "" for an empty tree,
// or "<error> " and the error's full text when parsing fails.
std::string parsetreedump(const std::string& text);
inline std::string parseanddump(const std::string& text) {
    return parsetreedump(text);
}

}  // namespace ostrel
