// Parsing expressions: the precedence levels from the comma list down to primaries, casts,
// calls in plain and method form, member and element access, and the vector and structure
// initialisers with their number and character ranges.
#include <algorithm>

#include "engine/syntax/constantevaluation.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/scriptparser.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/conversions.h"
#include "engine/values/simplevalues.h"
#include "utility/numbertext.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

bool isassignmentoperator(TokenType kind) {
    switch (kind) {
    case '=':
    case token::referenceassign:
    case token::addassign:
    case token::subassign:
    case token::mulassign:
    case token::divassign:
    case token::modassign:
    case token::orassign:
    case token::andassign:
    case token::xorassign:
    case token::shiftleftassign:
    case token::shiftrightassign: return true;
    default: return false;
    }
}

// The binary operators by precedence, 1 binding loosest; 0 for anything else.
constexpr int multiplicativelevel = 10;

int binarylevel(TokenType kind) {
    switch (kind) {
    case token::logicalor: return 1;
    case token::logicaland: return 2;
    case '|': return 3;
    case '^': return 4;
    case '&': return 5;
    case token::equal:
    case token::notequal:
    case token::match:
    case token::notmatch:
    case token::kwin: return 6;
    case '<':
    case token::lessequal:
    case '>':
    case token::greaterequal: return 7;
    case token::shiftleft:
    case token::shiftright: return 8;
    case '+':
    case '-': return 9;
    case '*':
    case '/':
    case '%': return multiplicativelevel;
    default: return 0;
    }
}

}  // namespace

// The functions that call each other for every nesting level (expression list, assignment,
// conditional, binary, unary, primary, call arguments) keep their own frames small and leave
// building nodes and rarer forms to helpers that are not inlined into them: the depth a stack
// holds depends on the size of these frames.

ExpressionPtr ScriptParser::parseexpressionlist() {
    const Mark start = mark();
    ExpressionPtr first = parseassignment();
    if (scanner.tokentype != ',') return first;
    return parseexpressionsequence(std::move(first), start);
}

ExpressionPtr ScriptParser::parseexpressionsequence(ExpressionPtr first, const Mark& start) {
    int32_t height = lastheight;
    ExpressionList expressions;
    expressions.push_back(std::move(first));
    while (scanner.tokentype == ',') {
        scanner.nexttoken();
        expressions.push_back(parseassignment());
        height = std::max(height, lastheight);
    }
    ExpressionPtr list = std::make_shared<OstrelStatements>(std::move(expressions));
    setnodesource(list, start);
    return built(std::move(list), height + 1);
}

ExpressionPtr ScriptParser::parseassignment() {
    ExpressionPtr target = parseconditional();
    if (!isassignmentoperator(scanner.tokentype)) return target;
    return parseassignmentchain(std::move(target));
}

// Assignments group from the right ("a = b = 3" is "a = (b = 3)"); the chain is collected in a
// loop and folded afterwards, so a long chain needs no recursion. The target is not checked:
// "1 = 2" parses.
ExpressionPtr ScriptParser::parseassignmentchain(ExpressionPtr target) {
    ExpressionList operands;
    std::vector<int32_t> heights;
    std::vector<TokenType> operators;
    operands.push_back(std::move(target));
    heights.push_back(lastheight);
    while (isassignmentoperator(scanner.tokentype)) {
        operators.push_back(scanner.tokentype);
        scanner.nexttoken();
        operands.push_back(parseconditional());
        heights.push_back(lastheight);
    }
    ExpressionPtr value = std::move(operands.back());
    int32_t height = heights.back();
    for (size_t i = operators.size(); i-- > 0;) {
        height = std::max(height, heights[i]) + 1;
        if (height > maxnestingdepth) raisetoodeep();
        value = std::make_shared<OstrelAssignmentExpression>(operators[i], std::move(operands[i]),
                                                             std::move(value));
    }
    return built(std::move(value), height);
}

ExpressionPtr ScriptParser::parseconditional() {
    const Mark start = mark();
    ExpressionPtr condition = parsebinary(1);
    if (scanner.tokentype != '?') return condition;
    return parseconditionalbranches(std::move(condition), start);
}

// After "condition": "? first : second", both branches conditionals again, so
// 'a ? b : c ? d : e' groups as 'a ? b : (c ? d : e)'.
ExpressionPtr ScriptParser::parseconditionalbranches(ExpressionPtr condition, const Mark& start) {
    const NestingGuard guard(*this);
    int32_t height = lastheight;
    scanner.nexttoken();
    ExpressionPtr first = parseconditional();
    height = std::max(height, lastheight);
    if (scanner.tokentype != ':') scanner.raisesyntaxerror("operator ? requires colon");
    scanner.nexttoken();
    ExpressionPtr second = parseconditional();
    height = std::max(height, lastheight);
    ExpressionPtr node = std::make_shared<OstrelIfThenElse>('?', std::move(condition),
                                                            std::move(first), std::move(second));
    setnodesource(node, start);
    return built(std::move(node), height + 1);
}

namespace {

[[gnu::noinline]] ExpressionPtr makebinary(TokenType op, ExpressionPtr left, ExpressionPtr right) {
    return std::make_shared<OstrelBinaryExpression>(op, std::move(left), std::move(right));
}

}  // namespace

// All binary levels in one loop (precedence climbing): the operands of a level are parsed at
// the levels above it. Slices follow the level-by-level grammar exactly: a node gets its slice
// from the start of its left operand once the chain of its own level ends, so in "a - b - c"
// the inner "a - b" gets none.
ExpressionPtr ScriptParser::parsebinary(int minlevel) {
    const Mark start = mark();
    ExpressionPtr left = parseunary();
    int32_t height = lastheight;
    int producedlevel = multiplicativelevel;
    for (;;) {
        const int level = binarylevel(scanner.tokentype);
        if (level != producedlevel) setnodesource(left, start);
        if (level == 0 || level < minlevel) break;
        const TokenType op = scanner.tokentype;
        scanner.nexttoken();
        ExpressionPtr right = parsebinary(level + 1);
        height = std::max(height, lastheight) + 1;
        if (height > maxnestingdepth) raisetoodeep();
        left = makebinary(op, std::move(left), std::move(right));
        producedlevel = level;
    }
    return built(std::move(left), height);
}

ExpressionPtr ScriptParser::parseunary() {
    const NestingGuard guard(*this);
    const Mark start = mark();
    ExpressionPtr result;
    switch (scanner.tokentype) {
    case '!':
    case '-':
    case '~':
    case '+':
    case token::increment:
    case token::decrement: result = parseprefixed(); break;
    case '(': result = parseparenthesised(); break;
    default: result = parseprimary(); break;
    }
    setnodesource(result, start);
    return parsepostfix(std::move(result));
}

// A prefix operator and its operand. Unary '+' builds no node; "++" and "--" become addition
// and subtraction assignments of 1.
ExpressionPtr ScriptParser::parseprefixed() {
    const TokenType kind = scanner.tokentype;
    scanner.nexttoken();
    ExpressionPtr operand = parseunary();
    const int32_t height = lastheight + 1;
    switch (kind) {
    case '+': lastheight = height - 1; return operand;
    case token::increment:
    case token::decrement:
        return built(std::make_shared<OstrelAssignmentExpression>(
                         kind == token::increment ? token::addassign : token::subassign,
                         std::move(operand), std::make_shared<OstrelConstValue>("1")),
                     height);
    default:
        return built(std::make_shared<OstrelUnaryExpression>(kind, std::move(operand)), height);
    }
}

// '(' starts a cast when a type name follows, else a parenthesised expression, which leaves no
// node of its own.
ExpressionPtr ScriptParser::parseparenthesised() {
    scanner.nexttoken();
    if (scanner.tokentype == token::identifier && istypename(scanner.tokentext)) {
        std::string type = scanner.tokentext;
        scanner.nexttoken();
        scanner.expect(')');
        ExpressionPtr operand = parseunary();
        return built(
            std::make_shared<OstrelTypeCastExpression>(std::move(type), std::move(operand)),
            lastheight + 1);
    }
    ExpressionPtr inner = parseexpressionlist();
    scanner.expect(')');
    return inner;
}

ExpressionPtr ScriptParser::parsepostfix(ExpressionPtr node) {
    switch (scanner.tokentype) {
    case token::literal:
    case token::number:
    case token::identifier:
        // Two operands side by side.
        scanner.raisesyntaxerror(
            vivuzaderez::TranslatableText("operator or semicolon expected", "scriptparser")
                .totext());
    case '.':
    case '[':
    case '{':
    case token::increment:
    case token::decrement: return parsepostfixchain(std::move(node));
    default: return node;
    }
}

// ".name", ".name(...)", "[...]", "{...}", "++" and "--", as many as follow.
ExpressionPtr ScriptParser::parsepostfixchain(ExpressionPtr node) {
    const Mark entry = {node->position.line, node->position.column, node->position.charpos};
    for (;;) {
        const int32_t height = lastheight;
        switch (scanner.tokentype) {
        case token::literal:
        case token::number:
        case token::identifier: return parsepostfix(std::move(node));  // reports the error
        case '.': node = parsememberpostfix(std::move(node)); break;
        case '[':
        case '{': {
            const bool element = scanner.tokentype == '[';
            scanner.nexttoken();
            ExpressionPtr key = parseexpressionlist();
            scanner.expect(element ? ']' : '}');
            node = makeaccess(element, std::move(node), std::move(key));
            // Inside a longer chain (v[i].n) the access reports its errors where the whole
            // expression starts, as the chain's last part does.
            setposition(node, entry);
            lastheight = std::max(height, lastheight) + 1;
            break;
        }
        case token::increment:
        case token::decrement:
            node = std::make_shared<OstrelPostExpression>(std::move(node), scanner.tokentype);
            scanner.nexttoken();
            lastheight = height + 1;
            break;
        default:
            // The built node reports where the whole expression starts ("a" of "a.b"), while
            // its slice starts at the member name.
            setposition(node, entry);
            return built(std::move(node), lastheight);
        }
        if (lastheight > maxnestingdepth) raisetoodeep();
    }
}

ExpressionPtr ScriptParser::makeaccess(bool element, ExpressionPtr node, ExpressionPtr key) {
    if (element) return std::make_shared<OstrelVectorReference>(std::move(node), std::move(key));
    // x{expression}: a member chosen by the expression's value.
    return std::make_shared<OstrelStructureMemberReference>(std::move(node), std::move(key));
}

// ".name" is a member, ".name(...)" a call in method form, in which the value before the dot
// becomes the first argument. Either node's slice starts at the name.
ExpressionPtr ScriptParser::parsememberpostfix(ExpressionPtr node) {
    const int32_t height = lastheight;
    scanner.nexttoken();
    if (scanner.tokentype != token::identifier) {
        scanner.raisesyntaxerror("expected function call or structure key name");
    }
    const Mark memberstart = mark();
    std::string name = scanner.tokentext;
    scanner.nexttoken();
    if (scanner.tokentype == '(') {
        scanner.nexttoken();
        lastheight = height;
        node = parsecallarguments(std::move(name), std::move(node));
    } else {
        if (name.find("::") != std::string::npos) {
            scanner.raisesyntaxerror("structure member name may not contain name space operator");
        }
        node = std::make_shared<OstrelStructureMemberReference>(std::move(node), std::move(name));
        lastheight = std::max(height, 1) + 1;
    }
    setnodesource(node, memberstart);
    return node;
}

ExpressionPtr ScriptParser::parseprimary() {
    switch (scanner.tokentype) {
    case token::identifier: return parsenameorcall();
    case '{':
    case '[': {
        const Mark start = mark();
        const bool structure = scanner.tokentype == '{';
        scanner.nexttoken();
        ExpressionPtr node = structure ? parsestructureinit() : parsevectorinit();
        setnodesource(node, start);
        return node;
    }
    default: return parseconstant();
    }
}

// A variable, or a call when '(' follows the name. Names keep their namespace as written.
ExpressionPtr ScriptParser::parsenameorcall() {
    const Mark start = mark();
    std::string name = scanner.tokentext;
    scanner.nexttoken();
    ExpressionPtr node;
    int32_t height = 1;
    if (scanner.tokentype == '(') {
        scanner.nexttoken();
        node = parsecallarguments(std::move(name), nullptr);
        height = lastheight;
    } else {
        node = std::make_shared<OstrelVariableReference>(std::move(name));
    }
    setnodesource(node, start);
    return built(std::move(node), height);
}

ExpressionPtr ScriptParser::parseconstant() {
    const Mark start = mark();
    ExpressionPtr node;
    switch (scanner.tokentype) {
    case token::number: node = std::make_shared<OstrelConstValue>(scanner.tokentext); break;
    case token::literal: {
        auto constant = std::make_shared<OstrelConstValue>(scanner.tokentext);
        // A literal that is no number stays a string whatever is done with it.
        if (constant->text.empty() || !isnumbertext(constant->text))
            constant->typetag = typetagstring;
        node = std::move(constant);
        break;
    }
    case token::kwtrue: node = std::make_shared<OstrelConstValue>("1"); break;
    case token::kwfalse: node = std::make_shared<OstrelConstValue>("0"); break;
    case token::kwnull: node = std::make_shared<OstrelConstNull>(); break;
    default: unexpectedtoken();
    }
    scanner.nexttoken();
    setnodesource(node, start);
    return built(std::move(node), 1);
}

ExpressionPtr ScriptParser::parsecallarguments(std::string name, ExpressionPtr first) {
    ExpressionList arguments;
    int32_t height = 0;
    if (first) {
        height = lastheight;
        arguments.push_back(std::move(first));
    }
    while (scanner.tokentype != ')' && scanner.tokentype != token::endoffile) {
        const Mark argumentstart = mark();
        ExpressionPtr argument = parseassignment();
        height = std::max(height, lastheight);
        setnodesource(argument, argumentstart);
        arguments.push_back(std::move(argument));
        if (scanner.tokentype != ',') break;
        scanner.nexttoken();
    }
    scanner.expect(')');
    return built(std::make_shared<OstrelFunctionCall>(std::move(name), std::move(arguments)),
                 height + 1);
}

// '{' already read: name, literal or number keys, ':' and a value each, separated by ';' or ','.
ExpressionPtr ScriptParser::parsestructureinit() {
    std::vector<OstrelItemInit> items;
    int32_t height = 0;
    for (;;) {
        const TokenType kind = scanner.tokentype;
        if (kind != token::identifier && kind != token::literal && kind != token::number) break;
        std::string key = scanner.tokentext;
        if (key.find("::") != std::string::npos) {
            scanner.raisesyntaxerror("structure field name does not allow ::");
        }
        scanner.nexttoken();
        scanner.expect(':');
        ExpressionPtr value = parseconditional();
        height = std::max(height, lastheight);
        items.emplace_back(std::move(key), std::move(value));
        if (scanner.tokentype != ';' && scanner.tokentype != ',') break;
        scanner.nexttoken();
    }
    scanner.expect('}');
    return built(std::make_shared<OstrelCollectionInit>(std::move(items), kindstructure),
                 height + 1);
}

// '[' already read. Keys count the items, including those a range expands into.
ExpressionPtr ScriptParser::parsevectorinit() {
    std::vector<OstrelItemInit> items;
    int64_t counter = 0;
    int32_t height = 0;
    if (scanner.tokentype != ']') {
        while (scanner.tokentype != token::endoffile) {
            ExpressionPtr first = parseconditional();
            height = std::max(height, lastheight);
            if (scanner.tokentype == token::range) {
                scanner.nexttoken();
                ExpressionPtr last = parseassignment();
                height = std::max(height, lastheight);
                expandrange(first, last, items, counter);
            } else {
                items.emplace_back(vivuzaderez::hugeval2str(counter++), std::move(first));
            }
            if (scanner.tokentype != ',') break;
            scanner.nexttoken();
            if (scanner.tokentype == ']') break;
        }
    }
    scanner.expect(']');
    return built(std::make_shared<OstrelCollectionInit>(std::move(items), kindvector), height + 1);
}

// The bounds are evaluated now, in the program's constant context (constantevaluation.h);
// anything that needs no script variable counts as a constant.
void ScriptParser::expandrange(const ExpressionPtr& first, const ExpressionPtr& last,
                               std::vector<OstrelItemInit>& items, int64_t& counter) {
    if (!isnotvariablereference(first) || !isnotvariablereference(last)) {
        scanner.raisesyntaxerror("constant number expression expected in number range");
    }
    OstrelObjectPtr from;
    OstrelObjectPtr till;
    evaluateconstantexpression(first, from);
    evaluateconstantexpression(last, till);
    std::string error;
    int64_t low = 0;
    int64_t high = 0;
    if (valuetolong(from, low, error) && valuetolong(till, high, error)) {
        if (low > high) raiseerrorat("invalid number range", false, first->position);
        OstrelItemInit range = OstrelItemInit::numberrange(counter, low, high);
        const uint64_t count = range.elementcount();
        const int64_t room = maxrangeitems - std::min(counter, maxrangeitems);
        // Several ranges together may not make more numbers than the script-wide cap, however
        // the initialisers share them out.
        if (count > static_cast<uint64_t>(room) ||
            count > static_cast<uint64_t>(maxscriptrangeitems - scriptrangeitems)) {
            raiseerrorat("number range too large", true, first->position);
        }
        scriptrangeitems += static_cast<int64_t>(count);
        counter += static_cast<int64_t>(count);
        items.push_back(std::move(range));
        return;
    }
    // A character range: one byte each, compared as signed bytes. A bound without any value
    // has no text and fails like any bound that is not one character.
    std::string fromtext;
    std::string tilltext;
    if (!valuetostring(from, fromtext, error) || !valuetostring(till, tilltext, error) ||
        fromtext.size() != 1 || tilltext.size() != 1 ||
        static_cast<signed char>(fromtext[0]) > static_cast<signed char>(tilltext[0])) {
        raiseerrorat("invalid character range", false, first->position);
    }
    const int lowbyte = static_cast<signed char>(fromtext[0]);
    const int highbyte = static_cast<signed char>(tilltext[0]);
    for (int byte = lowbyte; byte <= highbyte; ++byte) {
        items.emplace_back(
            vivuzaderez::hugeval2str(counter++),
            std::make_shared<OstrelConstValue>(std::string(1, static_cast<char>(byte))));
    }
}

}  // namespace ostrel
