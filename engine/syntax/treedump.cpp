// The tree dump: every node writes itself and its subtree as indented text, one element per
// line, two blanks per level. Operators are named by their token names.
#include <charconv>

#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/object.h"

namespace ostrel {

namespace {

// Writes a syntax tree as text by recursion: a node appends its own heading to the shared string,
// then hands the string to its children with a larger indent. The helpers below carry the common
// layout, with child and part passing over an empty pointer, so an optional piece of a node needs
// no test in the node itself. The nodes are only read, and the string is only appended to, so the
// order of the calls is the order of the lines. Number ranges are the exception to the recursion,
// as their items have no nodes and are written out in a loop.
void line(std::string& out, int32_t indent, const char* text) {
    appendindent(out, indent);
    out += text;
}

// An empty pointer leaves no trace in the output. Where the reader must see that something is
// absent, the caller has to write that itself, as the assignment dump does.
void child(std::string& out, const ExpressionPtr& node, int32_t indent) {
    if (node) node->dumpto(out, indent);
}

// A labelled part: the label line at indent, the part itself one level deeper.
void part(std::string& out, int32_t indent, const char* label, const ExpressionPtr& node) {
    // The test comes before the label, so a missing part drops its label too instead of leaving a
    // heading with nothing below it.
    if (!node) return;
    line(out, indent, label);
    node->dumpto(out, indent + 1);
}

void dumpconstant(std::string& out, int32_t indent, const std::string& text) {
    line(out, indent, "CONSTVALUE ");
    out += text;
    out += '\n';
}

void dumpkey(std::string& out, int32_t indent, const std::string& key) {
    line(out, indent, "KEY:");
    out += key;
    out += '\n';
}

// The longest 64-bit number, the smallest negative one, takes 20 characters, so 24 are enough and
// the conversion cannot fail. to_chars writes no terminating NUL, which is why the end pointer
// sets the length.
void appendnumber(std::string& out, int64_t value) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, end.ptr);
}

// Numbers get longer the further they are from zero, so the widest text of a run stands at one of
// its ends. From -100 to 5 the first end decides with 4 characters, from -5 to 100 the last with
// 3.
size_t numberwidth(int64_t first, int64_t last) {
    std::string widest;
    appendnumber(widest, first);
    const size_t firstwidth = widest.size();
    widest.clear();
    appendnumber(widest, last);
    return std::max(firstwidth, widest.size());
}

// As the constants of the numbers would print, one after the other. A range may stand for
// millions of items: their lines are written from two prepared heads into room made once,
// without a text made for each number, so that a listing of the largest ranges takes a moment.
void dumprange(std::string& out, int32_t indent, const OstrelItemInit& item) {
    // The two heads hold everything in an item that does not change: keyhead up to the key,
    // valuehead from the newline behind the key up to the number.
    std::string keyhead;
    line(keyhead, indent, "KEY:");
    std::string valuehead = "\n";
    line(valuehead, indent, "VALUE:\n");
    line(valuehead, indent + 1, "CONSTVALUE ");
    const uint64_t count = item.elementcount();
    // The sum is made unsigned because signed overflow is undefined. With firstposition 0 and 3
    // items the last position is 2.
    const int64_t lastposition =
        static_cast<int64_t>(static_cast<uint64_t>(item.firstposition) + count - 1);
    // An upper bound for one item, the 1 being its closing newline. At indent 0, keys 0 to 2 with
    // values 5 to 7 take 4 + 21 + 1 + 1 + 1 = 28 bytes each.
    const uint64_t linesize = keyhead.size() + valuehead.size() + 1 +
                              numberwidth(item.firstposition, lastposition) +
                              numberwidth(item.low, item.high);
    // Dividing the room left avoids the product count * linesize, which could overflow. If the
    // estimate does not fit, nothing is reserved and the string grows as it is filled.
    if (count <= (out.max_size() - out.size()) / linesize)
        out.reserve(out.size() + count * linesize);
    // Counting items rather than comparing with high lets the loop end even when high is the
    // largest 64-bit number, where a signed counter would overflow.
    for (uint64_t index = 0; index < count; ++index) {
        out += keyhead;
        appendnumber(out, static_cast<int64_t>(static_cast<uint64_t>(item.firstposition) + index));
        out += valuehead;
        // Unsigned addition also carries a negative start across zero: low -2 with index 3 gives
        // 1.
        appendnumber(out, static_cast<int64_t>(static_cast<uint64_t>(item.low) + index));
        out += '\n';
    }
}

}  // namespace

// Statement nodes

void OstrelStatements::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "STATEMENTS{\n");
    for (const ExpressionPtr& statement : statements) child(out, statement, indent + 1);
    line(out, indent, "}\n");
}

void OstrelDefineVariables::dumpto(std::string& out, int32_t indent) const {
    appendindent(out, indent);
    if (isauto) out += "AUTO ";
    // Any keyword other than kwvar is written as UNDEF, so a new kind of definition would need its
    // own case here.
    out += keyword == token::kwvar ? "VAR" : "UNDEF";
    // The first name follows on the same line: "  VAR  x".
    for (size_t i = 0; i < names.size(); ++i) {
        appendindent(out, indent);
        out += names[i];
        out += '\n';
        // The three lists run in parallel by index, but the values and operators may be shorter
        // than the names. The size checks guard the access, and a name without a value is written
        // alone.
        if (i < initvalues.size() && initvalues[i]) {
            if (i < assignoperators.size() && assignoperators[i] == token::referenceassign) {
                out += "ASSIGNREFERENCE ";
            }
            initvalues[i]->dumpto(out, indent + 1);
        }
    }
}

void OstrelFunctionDefinition::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "FUNCTION ");
    out += prototypetext();
    out += " {\n";
    child(out, body, indent + 1);
    line(out, indent, "}\n");
}

void OstrelIfThenElse::dumpto(std::string& out, int32_t indent) const {
    // One node class serves two forms, told apart by the keyword: whatever is not kwif is written
    // as QUESTION.
    line(out, indent, keyword == token::kwif ? "IF\n" : "QUESTION\n");
    part(out, indent + 1, "CONDITION:\n", condition);
    part(out, indent + 1, "CONDITION-TRUE:\n", thenbranch);
    part(out, indent + 1, "CONDITION-FALSE:\n", elsebranch);
}

// FOR and WHILE share this node. Empty init, condition and step parts vanish with their labels,
// while the LOOP braces are written even for an empty body.
void OstrelForLoop::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, keyword == token::kwfor ? "FOR\n" : "WHILE\n");
    part(out, indent + 1, "INIT:\n", init);
    part(out, indent + 1, "CONDITION:\n", condition);
    part(out, indent + 1, "STEP:\n", step);
    line(out, indent + 1, "LOOP:{\n");
    child(out, body, indent + 2);
    line(out, indent + 1, "}\n");
}

// The condition is written after the body, the reverse of OstrelForLoop. The keyword kwwhile gives
// DOWHILE, any other REPEATUNTIL.
void OstrelUntilLoop::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, keyword == token::kwwhile ? "DOWHILE\n" : "REPEATUNTIL\n");
    line(out, indent + 1, "LOOP:{\n");
    child(out, body, indent + 2);
    line(out, indent + 1, "}\n");
    part(out, indent + 1, "CONDITION:\n", condition);
}

void OstrelForeachLoop::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "FOREACH ");
    if (isvar) out += "VAR ";
    out += variable;
    out += " IN\n";
    child(out, collection, indent + 1);
    line(out, indent, "LOOP:{\n");
    child(out, body, indent + 1);
    line(out, indent, "}\n");
}

void OstrelLoopBreak::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, keyword == token::kwbreak ? "BREAK\n" : "LAST\n");
}

void OstrelLoopContinue::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, keyword == token::kwcontinue ? "CONTINUE\n" : "NEXT\n");
}

void OstrelFunctionReturn::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "RETURN\n");
    child(out, value, indent + 1);
}

void OstrelSwitchStatement::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "SWITCH\n");
    child(out, expression, indent + 1);
    // The body is a flat list. A case writes only its label and values, so the statements that
    // belong to it appear after it at the same depth, not inside it.
    for (const ExpressionPtr& item : body) child(out, item, indent + 1);
}

void OstrelCaseStatement::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, isdefault ? "DEFAULT\n" : "CASE\n");
    // A single value follows CASE without a label, so a case for 5 is CASE with CONSTVALUE 5 below
    // it. RANGEFROM appears only when there is an upper end to tell it from.
    if (rangefrom) {
        if (rangetill) line(out, indent + 1, "RANGEFROM:\n");
        rangefrom->dumpto(out, indent + 1);
    }
    if (rangetill) {
        line(out, indent + 1, "RANGETILL:\n");
        rangetill->dumpto(out, indent + 1);
    }
}

void OstrelTryCatch::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "TRY {\n");
    if (tryblock) {
        tryblock->dumpto(out, indent + 1);
        out += '\n';
    }
    line(out, indent, "}\nCATCH(");
    if (isvar) out += "VAR ";
    out += catchvariable;
    out += ") {\n";
    if (catchblock) {
        catchblock->dumpto(out, indent + 1);
        out += '\n';
    }
    line(out, indent, "}\n");
}

void OstrelEnterScope::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "ENTERSCOPE\n");
    child(out, inner, indent + 1);
}

void OstrelGotoLabelDefinition::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "LABEL ");
    out += label;
    out += '\n';
}

void OstrelGotoStatement::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "GOTO ");
    out += label;
    out += '\n';
}

// Expression nodes

void OstrelFunctionCall::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "CALL ");
    out += name;
    out += '\n';
    // Parameters are numbered from 1. The label is written before the argument is looked at, so an
    // empty argument still shows its place and the later numbers stay right.
    for (size_t k = 0; k < arguments.size(); ++k) {
        line(out, indent + 1, "PARAM[");
        out += std::to_string(k + 1);
        out += "]:\n";
        child(out, arguments[k], indent + 2);
    }
}

void OstrelUnaryExpression::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "UNARY ");
    out += tokentypename(op);
    out += '\n';
    child(out, operand, indent + 1);
}

void OstrelTypeCastExpression::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "TYPECAST ");
    out += typename_;
    out += '\n';
    child(out, operand, indent + 1);
}

void OstrelBinaryExpression::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "BINARY ");
    out += tokentypename(op);
    out += '\n';
    part(out, indent + 1, "LEFT:\n", leftoperand);
    part(out, indent + 1, "RIGHT:\n", rightoperand);
}

void OstrelAssignmentExpression::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "ASSIGNMENT ");
    out += tokentypename(op);
    out += '\n';
    // Unlike part, both sides keep their label when the operand is missing and show "null" below
    // it, the same text OstrelConstNull writes.
    line(out, indent + 1, "L-VALUE:\n");
    if (lvaluenode) {
        lvaluenode->dumpto(out, indent + 2);
    } else {
        line(out, indent + 2, "null\n");
    }
    line(out, indent + 1, "RIGHT:\n");
    if (rightoperand) {
        rightoperand->dumpto(out, indent + 2);
    } else {
        line(out, indent + 2, "null\n");
    }
}

void OstrelConstValue::dumpto(std::string& out, int32_t indent) const {
    dumpconstant(out, indent, text);
}

void OstrelConstNull::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "null\n");
}

void OstrelVariableReference::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "VARIABLE ");
    out += name;
    out += '\n';
}

void OstrelPostExpression::dumpto(std::string& out, int32_t indent) const {
    // The label has no blank at its end, so the operator joins it directly: POSTEXPRESSION++.
    line(out, indent, "POSTEXPRESSION");
    out += tokentypename(op);
    out += '\n';
    child(out, operand, indent + 1);
    // This is a value object and not a child node, so it is written through tostring, and only
    // when one is set.
    if (lvalueobject) {
        out += "L-VALUE: ";
        out += lvalueobject->tostring();
        out += '\n';
    }
}

void OstrelStructureMemberReference::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "STRUCTUREREF\n");
    part(out, indent + 1, "STRUCTURE:\n", structure);
    part(out, indent + 1, "MEMBER:\n", member);
}

void OstrelVectorReference::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, "VECTORREF\n");
    part(out, indent + 1, "VECTOR:\n", vector);
    part(out, indent + 1, "INDEX:\n", index);
}

void OstrelCollectionInit::dumpto(std::string& out, int32_t indent) const {
    line(out, indent, kind == kindvector ? "VECTORINIT\n" : "STRUCTUREINIT\n");
    for (const OstrelItemInit& item : items) {
        // An item is either one key with its value or a whole number range. dumprange writes the
        // range as if each number were an item of its own, so the listing does not show which form
        // the script used.
        if (!item.isnumberrange) {
            dumpkey(out, indent + 1, item.key);
            part(out, indent + 1, "VALUE:\n", item.value);
            continue;
        }
        dumprange(out, indent + 1, item);
    }
}

}  // namespace ostrel
