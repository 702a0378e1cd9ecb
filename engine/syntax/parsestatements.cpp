// Parsing statements: statement lists, declarations, function definitions, conditionals,
// loops, switch, try/catch, labels and goto. Each function leaves the current token on the
// first token after what it read.
#include <algorithm>
#include <unordered_set>

#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/scriptparser.h"
#include "engine/syntax/statementnodes.h"

namespace ostrel {

namespace {

// Turns the scanner's tokens into statement nodes by recursive descent. parsestatementlist
// collects items through parselistitem, which calls parsestatement; that picks a function by the
// current token, and compound forms call back into parsestatement or parsebracedlist for their
// bodies. The functions share the scanner and lastheight: each returns through built, and its
// caller reads lastheight before parsing anything else, takes the largest height among the
// children and adds one for its own node. An empty statement comes back as a null pointer with
// height 0. Syntax errors leave through the scanner's raise functions, so no function returns a
// partial node.
bool hasnamespace(const std::string& name) {
    return name.find("::") != std::string::npos;
}

}  // namespace

ExpressionPtr ScriptParser::parsestatementlist() {
    // End of input gives a null list, while "{}" reaches parselistitem, finds no statement there
    // and gives an empty OstrelStatements node of height 1.
    if (scanner.tokentype == token::endoffile) return built(nullptr, 0);
    const Mark start = mark();
    ExpressionList statements;
    int32_t height = 0;
    // The first item is read before the loop because no separator precedes it: after an opening
    // brace the previous token is '{', which the check in the loop would reject.
    parselistitem(statements, height);
    // Stops in front of '}' without reading it, since parsebracedlist expects to find it there.
    while (scanner.tokentype != token::endoffile && scanner.tokentype != '}') {
        if (scanner.tokentype == ';') {
            while (scanner.tokentype == ';') scanner.nexttoken();
            // Semicolons may trail or repeat, so "a;;}" ends here instead of asking for another
            // statement.
            if (scanner.tokentype == token::endoffile || scanner.tokentype == '}') break;
        } else {
            // Statements are separated: only ';', a label's ':' or a closing '}' may come
            // before the next one.
            const TokenType before = scanner.previoustokentype;
            if (before != ';' && before != ':' && before != '}') unexpectedtoken();
        }
        parselistitem(statements, height);
    }
    // A single statement is wrapped too. For "a; b = 1" the items have heights 1 and 2, so the
    // list is built with height 3.
    ExpressionPtr list = std::make_shared<OstrelStatements>(std::move(statements));
    setnodesource(list, start);
    return built(std::move(list), height + 1);
}

void ScriptParser::parselistitem(ExpressionList& statements, int32_t& height) {
    const Mark start = mark();
    ExpressionPtr statement = parsestatement();
    // Empty statements, such as a leading ';', add no entry to the list; the ';' itself stays for
    // the loop in parsestatementlist to skip.
    if (!statement) return;
    height = std::max(height, lastheight);
    // Needed for if, the loops, switch and try, which return from parsestatement before it marks
    // its node breakable.
    statement->setbreakable(true);
    setnodesource(statement, start);
    statements.push_back(std::move(statement));
}

ExpressionPtr ScriptParser::parsestatement() {
    // Bodies nest by calling parsestatement again, so the guard here counts every statement level,
    // including each "else if" of a long chain.
    const NestingGuard guard(*this);
    const Mark start = mark();
    // Every case that leaves the switch by break must assign a node, because the code after it
    // dereferences the pointer unconditionally.
    ExpressionPtr node;
    switch (scanner.tokentype) {
    case token::endoffile:
    case ';':
    // None of these tokens is consumed. That lets "for (;;)" have an empty first part and "while
    // (x);" an empty body, but a caller that loops over statements must move past the ';' itself.
    case '}': return built(nullptr, 0);
    case token::kwif: scanner.nexttoken(); return parseif(start);
    case token::kwswitch: scanner.nexttoken(); return parseswitch(start);
    case token::kwfor: scanner.nexttoken(); return parsefor(start);
    case token::kwwhile: scanner.nexttoken(); return parsewhile(start);
    case token::kwrepeat: scanner.nexttoken(); return parserepeatuntil(start);
    case token::kwdo: scanner.nexttoken(); return parsedowhile(start);
    case token::kwforeach: scanner.nexttoken(); return parseforeach(start);
    // Gets no start mark, unlike the other compound forms: the try node leaves without a slice and
    // relies on callers such as parselistitem to set one.
    case token::kwtry: scanner.nexttoken(); return parsetrycatch();
    case token::kwvar:
    case token::kwundef:
    case token::kwauto: node = parsedeclaration(); break;
    case token::kwfunction:
        scanner.nexttoken();
        node = parsefunctiondefinition();
        break;
    // At the start of a statement '{' opens a block, not a structure initialiser: "{a:1}" is read
    // here as the label a followed by the statement 1.
    case '{': node = parseblock(); break;
    case token::identifier:
        // The look ahead is needed because a label and an expression both start with a name, and
        // once the name is consumed as an expression the ':' would be an error.
        node = scanner.islabelahead() ? parsesimplestatement() : parseexpressionlist();
        break;
    case token::kwbreak:
    case token::kwlast:
    case token::kwcontinue:
    case token::kwnext:
    case token::kwgoto:
    case token::kwreturn: node = parsesimplestatement(); break;
    default: node = parseexpressionlist(); break;
    }
    // Compound statements set their own slices; every other statement is breakable wherever
    // it stands, also alone as the body of a loop or branch.
    node->setbreakable(true);
    setnodesource(node, start);
    return node;
}

// break/last, continue/next, goto, a label definition and return.
ExpressionPtr ScriptParser::parsesimplestatement() {
    const TokenType kind = scanner.tokentype;
    switch (kind) {
    case token::kwbreak:
    case token::kwlast:
        scanner.nexttoken();
        // The keyword goes into the node, so break and last share one class and remain
        // distinguishable; continue and next do the same below.
        return built(std::make_shared<OstrelLoopBreak>(kind), 1);
    case token::kwcontinue:
    case token::kwnext:
        scanner.nexttoken();
        return built(std::make_shared<OstrelLoopContinue>(kind), 1);
    case token::kwgoto: {
        scanner.nexttoken();
        if (scanner.tokentype != token::identifier) {
            scanner.raisesyntaxerror(
                "goto statement requires a destination label name as argument");
        }
        if (hasnamespace(scanner.tokentext)) {
            scanner.raisesyntaxerror("goto label name does not allow ::");
        }
        // The name is taken before the scanner advances, since nexttoken replaces tokentext.
        ExpressionPtr node = std::make_shared<OstrelGotoStatement>(scanner.tokentext);
        scanner.nexttoken();
        return built(std::move(node), 1);
    }
    case token::kwreturn: {
        scanner.nexttoken();
        ExpressionPtr value;
        int32_t height = 1;
        const TokenType next = scanner.tokentype;
        // These three tokens end a bare return, which has a null value and height 1. Anything else
        // is read as a comma list, so "return a, b" holds one sequence node and not two values.
        if (next != token::endoffile && next != ';' && next != '}') {
            value = parseexpressionlist();
            height = lastheight + 1;
        }
        return built(std::make_shared<OstrelFunctionReturn>(std::move(value)), height);
    }
    default: {
        // A name followed by ':' (the parser asked islabelahead).
        if (hasnamespace(scanner.tokentext))
            scanner.raisesyntaxerror("goto label does not accept ::");
        ExpressionPtr node = std::make_shared<OstrelGotoLabelDefinition>(scanner.tokentext);
        scanner.nexttoken();
        scanner.nexttoken();  // the ':'
        return built(std::move(node), 1);
    }
    }
}

// A block written as a statement: its own scope around the list.
ExpressionPtr ScriptParser::parseblock() {
    // The scope node is added only here. Function bodies, try and catch blocks and the do and
    // repeat loops call parsebracedlist directly and get the plain list.
    ExpressionPtr inner = parsebracedlist();
    return built(std::make_shared<OstrelEnterScope>(std::move(inner)), lastheight + 1);
}

// '{', a statement list, '}'.
ExpressionPtr ScriptParser::parsebracedlist() {
    scanner.expect('{');
    // The list can be null only at the end of input, and there the expect for '}' fails, so
    // callers receive a real node even for empty braces.
    ExpressionPtr list = parsestatementlist();
    const int32_t height = lastheight;
    scanner.expect('}');
    return built(std::move(list), height);
}

// var, undef, or auto followed by one of them; only var takes initial values.
ExpressionPtr ScriptParser::parsedeclaration() {
    bool isauto = false;
    TokenType keyword = scanner.tokentype;
    if (keyword == token::kwauto) {
        isauto = true;
        scanner.nexttoken();
        keyword = scanner.tokentype == token::kwundef ? token::kwundef : token::kwvar;
        // Anything but var or undef fails here with "missing VARIABLE".
        scanner.expect(keyword);
    } else {
        scanner.nexttoken();
    }
    if (scanner.tokentype != token::identifier) {
        scanner.raisesyntaxerror(std::string(keyword == token::kwvar ? "var" : "undef") +
                                 " requires an identifier");
    }
    // names, positions, values and operators run in parallel, one entry per declared name. A name
    // without an initial value still gets a null value and the operator '=', which keeps the
    // indexes aligned.
    std::vector<std::string> names;
    std::vector<ScriptPosition> positions;
    ExpressionList values;
    std::vector<int32_t> operators;
    int32_t height = 1;
    for (;;) {
        const Mark namestart = mark();
        names.push_back(scanner.tokentext);
        positions.push_back(scanner.tokenposition);
        scanner.nexttoken();
        ExpressionPtr value;
        int32_t op = '=';
        // For undef the '=' is left unread, so "undef a = 1" in a statement list fails at the
        // separator check, as the token before '=' is a name.
        if (keyword == token::kwvar &&
            (scanner.tokentype == '=' || scanner.tokentype == token::referenceassign)) {
            op = scanner.tokentype;
            scanner.nexttoken();
            // Reads one assignment and not a comma list, because the comma separates names: "var a
            // = 1, b = 2" declares two variables.
            value = parseassignment();
            // The declaration has height 1 without values; "var a = 1" gives 2, one above its
            // constant.
            height = std::max(height, lastheight + 1);
            // The value's slice starts at the variable's name, so it covers "a = 1" and not just
            // "1".
            setnodesourcerange(value, namestart, mark());
        }
        values.push_back(std::move(value));
        operators.push_back(op);
        if (scanner.tokentype != ',') break;
        scanner.nexttoken();
        // A trailing comma is accepted: "var a, b,;" declares a and b and leaves the ';' for the
        // caller.
        if (scanner.tokentype != token::identifier) break;
    }
    return built(
        std::make_shared<OstrelDefineVariables>(keyword, std::move(names), std::move(positions),
                                                std::move(values), std::move(operators), isauto),
        height);
}

ExpressionPtr ScriptParser::parsefunctiondefinition() {
    if (scanner.tokentype != token::identifier) {
        scanner.raisesyntaxerror("function identifier missing: " + scanner.tokentext);
    }
    const Mark start = mark();
    // The function's own name may contain "::"; only parameter names are checked for it.
    std::string name = scanner.tokentext;
    scanner.nexttoken();
    scanner.expect('(');
    std::vector<std::string> parameters;
    std::vector<bool> byreference;
    std::unordered_set<std::string> seen;
    bool variadic = false;
    auto startsparameter = [this] {
        const TokenType t = scanner.tokentype;
        return t == '&' || t == token::identifier || t == token::ellipsis;
    };
    while (startsparameter()) {
        if (scanner.tokentype == token::ellipsis) {
            variadic = true;
            scanner.nexttoken();
            // Leaving the loop here makes the ellipsis the last item, as only ')' is accepted
            // next. It sets the flag and adds no parameter entry.
            break;
        }
        bool reference = false;
        if (scanner.tokentype == '&') {
            reference = true;
            scanner.nexttoken();
            if (scanner.tokentype != token::identifier) {
                scanner.raisesyntaxerror("function expects parameter name");
            }
        }
        // This refers to the scanner's own text, which changes with the next token, so the name
        // must be copied into parameters before nexttoken runs.
        const std::string& parameter = scanner.tokentext;
        if (hasnamespace(parameter)) {
            scanner.raisesyntaxerror("function parameter name does not allow ::");
        }
        // insert reports false for a name already present. The '&' is not part of the key, so
        // "f(a, &a)" is refused as well.
        if (!seen.insert(parameter).second) {
            scanner.raisesyntaxerror("function parameter name duplicate used: " + parameter);
        }
        parameters.push_back(parameter);
        byreference.push_back(reference);
        scanner.nexttoken();
        if (scanner.tokentype != ',') break;
        scanner.nexttoken();
        // Unlike in a declaration, a comma must be followed by another parameter or an ellipsis:
        // "f(a,)" raises an error.
        if (!startsparameter()) {
            scanner.raisesyntaxerror("function parameter requires parameter name: " +
                                     scanner.tokentext);
        }
    }
    scanner.expect(')');
    ExpressionPtr body = parsebracedlist();
    const int32_t height = lastheight + 1;
    ExpressionPtr node = std::make_shared<OstrelFunctionDefinition>(
        std::move(name), std::move(parameters), std::move(byreference), variadic, std::move(body));
    setnodesource(node, start);
    return built(std::move(node), height);
}

ExpressionPtr ScriptParser::parseif(const Mark& start) {
    scanner.expect('(');
    ExpressionPtr condition = parseexpressionlist();
    int32_t height = lastheight;
    scanner.expect(')');
    const Mark thenstart = mark();
    ExpressionPtr thenbranch = parsestatement();
    height = std::max(height, lastheight);
    // One ';' is taken so that "if (a) b; else c" reaches its else. Without an else the ';' is
    // still gone, but parsestatementlist sees it as the previous token and accepts the next
    // statement. In nested ifs the inner one gets here first and takes the else.
    if (scanner.tokentype == ';') scanner.nexttoken();
    ExpressionPtr elsebranch;
    if (scanner.tokentype == token::kwelse) {
        const Mark elsestart = mark();
        scanner.nexttoken();
        // "else if" needs no special case: the inner if is parsed as the else statement and adds
        // one level of height.
        elsebranch = parsestatement();
        height = std::max(height, lastheight);
        setnodesource(elsebranch, elsestart);
    }
    ExpressionPtr node = std::make_shared<OstrelIfThenElse>(
        token::kwif, std::move(condition), std::move(thenbranch), std::move(elsebranch));
    // The slice ends where the branch begins, so it covers only "if (condition)".
    setnodesourcerange(node, start, thenstart);
    return built(std::move(node), height + 1);
}

ExpressionPtr ScriptParser::parsefor(const Mark& start) {
    scanner.expect('(');
    // Read as a statement so that "var i = 0" is allowed.
    ExpressionPtr init = parsestatement();
    int32_t height = lastheight;
    scanner.expect(';');
    ExpressionPtr condition;
    if (scanner.tokentype != ';') {
        condition = parseexpressionlist();
        height = std::max(height, lastheight);
    }
    const Mark secondsemicolon = mark();
    scanner.expect(';');
    ExpressionPtr step;
    // This test is needed because parsestatement does not treat ')' as an empty statement and
    // would try to read an expression from it.
    if (scanner.tokentype != ')') {
        step = parsestatement();
        height = std::max(height, lastheight);
    }
    scanner.expect(')');
    ExpressionPtr body = parsestatement();
    height = std::max(height, lastheight);
    ExpressionPtr node = std::make_shared<OstrelForLoop>(
        token::kwfor, std::move(init), std::move(condition), std::move(step), std::move(body));
    // The slice stops at the second semicolon, leaving out the step and the body.
    setnodesourcerange(node, start, secondsemicolon);
    // For "for (i = 0; i < 3; i++) s;" the three head parts have height 2 and the body 1, so the
    // loop gets 3.
    return built(std::move(node), height + 1);
}

ExpressionPtr ScriptParser::parsewhile(const Mark& start) {
    scanner.expect('(');
    ExpressionPtr condition;
    int32_t height = 0;
    if (scanner.tokentype != ';') {
        condition = parseexpressionlist();
        height = lastheight;
    }
    scanner.expect(')');
    const Mark bodystart = mark();
    ExpressionPtr body = parsestatement();
    height = std::max(height, lastheight);
    // A while loop is a for loop node with null init and step; the keyword passed first tells the
    // two apart.
    ExpressionPtr node = std::make_shared<OstrelForLoop>(
        token::kwwhile, nullptr, std::move(condition), nullptr, std::move(body));
    setnodesourcerange(node, start, bodystart);
    return built(std::move(node), height + 1);
}

ExpressionPtr ScriptParser::parsedowhile(const Mark& start) {
    return parseloopwithcondition(start, token::kwwhile);
}

ExpressionPtr ScriptParser::parserepeatuntil(const Mark& start) {
    return parseloopwithcondition(start, token::kwuntil);
}

// do { ... } while (...) and repeat { ... } until (...): the braces are required and the body
// is the bare statement list, without a scope of its own.
ExpressionPtr ScriptParser::parseloopwithcondition(const Mark& start, TokenType closingkeyword) {
    ExpressionPtr body = parsebracedlist();
    int32_t height = lastheight;
    // The closing word must match the opening one, so "do {...} until (...)" fails here. It is
    // also stored in the node, where it separates the two loop forms.
    scanner.expect(closingkeyword);
    scanner.expect('(');
    ExpressionPtr condition;
    if (scanner.tokentype != ';') {
        condition = parseexpressionlist();
        height = std::max(height, lastheight);
    }
    scanner.expect(')');
    ExpressionPtr node =
        std::make_shared<OstrelUntilLoop>(closingkeyword, std::move(condition), std::move(body));
    // Not cut at the body like the slices of the other loops, as the condition comes after the
    // body.
    setnodesource(node, start);
    return built(std::move(node), height + 1);
}

ExpressionPtr ScriptParser::parseforeach(const Mark& start) {
    scanner.expect('(');
    bool isvar = false;
    if (scanner.tokentype == token::kwvar) {
        isvar = true;
        scanner.nexttoken();
    }
    if (scanner.tokentype != token::identifier) {
        scanner.raisesyntaxerror("foreach missing variable name");
    }
    // Position and name are copied while the variable is still the current token. The name is read
    // directly because "in" is also a binary operator: an expression parse would swallow "x in
    // list" whole.
    const ScriptPosition variableposition = scanner.tokenposition;
    std::string variable = scanner.tokentext;
    if (hasnamespace(variable)) {
        scanner.raisesyntaxerror("foreach loop variable name does not allow ::");
    }
    scanner.nexttoken();
    if (scanner.tokentype != token::kwin) scanner.raisesyntaxerror("foreach missing keyword in");
    scanner.nexttoken();
    ExpressionPtr collection = parseexpressionlist();
    int32_t height = lastheight;
    scanner.expect(')');
    const Mark bodystart = mark();
    ExpressionPtr body = parsestatement();
    height = std::max(height, lastheight);
    ExpressionPtr node = std::make_shared<OstrelForeachLoop>(
        std::move(variable), variableposition, isvar, std::move(collection), std::move(body));
    setnodesourcerange(node, start, bodystart);
    return built(std::move(node), height + 1);
}

// Case labels and statements form one flat list; inside a switch statements need no
// separators.
ExpressionPtr ScriptParser::parseswitch(const Mark& start) {
    scanner.expect('(');
    ExpressionPtr selector = parseexpressionlist();
    int32_t height = lastheight;
    scanner.expect(')');
    const Mark brace = mark();
    scanner.expect('{');
    ExpressionList items;
    // The end of input must be tested too: parsestatement returns null there without consuming
    // anything, so the loop would never finish. The expect after the loop then reports the missing
    // brace.
    while (scanner.tokentype != '}' && scanner.tokentype != token::endoffile) {
        const Mark itemstart = mark();
        ExpressionPtr item;
        if (scanner.tokentype == token::kwcase) {
            scanner.nexttoken();
            ExpressionPtr from = parseexpressionlist();
            int32_t itemheight = lastheight;
            ExpressionPtr till;
            if (scanner.tokentype == token::range) {
                scanner.nexttoken();
                till = parseexpressionlist();
                itemheight = std::max(itemheight, lastheight);
            }
            scanner.expect(':');
            // A null till marks a single value, and the default label below is built with neither
            // bound. A comma list after case becomes one sequence node, not several labels.
            item = std::make_shared<OstrelCaseStatement>(std::move(from), std::move(till));
            height = std::max(height, itemheight + 1);
        } else if (scanner.tokentype == token::kwdefault) {
            scanner.expect(token::kwdefault);
            scanner.expect(':');
            item = std::make_shared<OstrelCaseStatement>();
            height = std::max(height, 1);
        } else {
            item = parsestatement();
            height = std::max(height, lastheight);
        }
        setnodesource(item, itemstart);
        // Inside this loop a null item can only come from a ';', which the next line consumes, so
        // every round moves forward.
        if (item) items.push_back(std::move(item));
        if (scanner.tokentype == ';') scanner.nexttoken();
    }
    scanner.expect('}');
    ExpressionPtr node =
        std::make_shared<OstrelSwitchStatement>(std::move(selector), std::move(items));
    setnodesourcerange(node, start, brace);
    return built(std::move(node), height + 1);
}

ExpressionPtr ScriptParser::parsetrycatch() {
    ExpressionPtr tryblock = parsebracedlist();
    int32_t height = lastheight;
    std::string catchvariable;
    bool isvar = false;
    ExpressionPtr catchblock;
    // The catch part is optional; without it the variable name stays empty and the block null. It
    // must follow the '}' directly, since no ';' is skipped here as it is before else.
    if (scanner.tokentype == token::kwcatch) {
        scanner.nexttoken();
        scanner.expect('(');
        if (scanner.tokentype == token::kwvar) {
            isvar = true;
            scanner.nexttoken();
        }
        if (scanner.tokentype != token::identifier) {
            scanner.raisesyntaxerror("catch statement requires a variable name as argument");
        }
        if (hasnamespace(scanner.tokentext)) {
            scanner.raisesyntaxerror("catch parameter name does not allow ::");
        }
        catchvariable = scanner.tokentext;
        scanner.nexttoken();
        scanner.expect(')');
        catchblock = parsebracedlist();
        height = std::max(height, lastheight);
    }
    return built(std::make_shared<OstrelTryCatch>(std::move(tryblock), std::move(catchvariable),
                                                  isvar, std::move(catchblock)),
                 height + 1);
}

}  // namespace ostrel
