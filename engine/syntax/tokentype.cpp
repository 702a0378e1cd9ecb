// Printable names of the token kinds, as the token listing, the "missing" errors and the tree
// dump show them.
#include "engine/syntax/tokentype.h"

namespace ostrel {

namespace {

// Turns a token code into text in two steps. A switch covers the codes that have a fixed name, and
// for a code it does not know it gives a null pointer, which tells tokentypename to build a
// one-character text from the code itself. Neither function keeps state, so a code gives the same
// text wherever it is printed.
const char* namedkind(TokenType kind) {
    switch (kind) {
    case token::endoffile: return "Endoffile";
    case token::literal: return "LITERAL";
    case token::number: return "NUMBER";
    case token::identifier: return "IDENTIFIER";
    case token::kwauto: return "AUTO";
    case token::kwbreak: return "BREAK";
    case token::kwcase: return "CASE";
    case token::kwcatch: return "CATCH";
    case token::kwcontinue: return "CONTINUE";
    case token::kwdefault: return "DEFAULT";
    case token::kwdo: return "DO";
    case token::kwelse: return "ELSE";
    case token::kwfalse: return "FALSE";
    case token::kwfor: return "FOR";
    case token::kwforeach: return "FOREACH";
    case token::kwfunction: return "FUNCTION";
    case token::kwgoto: return "GOTO";
    case token::kwif: return "IF";
    case token::kwin: return "IN";
    case token::kwlast: return "LAST";
    case token::kwnext: return "NEXT";
    case token::kwnull: return "NULL";
    case token::kwrepeat: return "REPEAT";
    case token::kwreturn: return "RETURN";
    case token::kwswitch: return "SWITCH";
    case token::kwtrue: return "TRUE";
    case token::kwtry: return "TRY";
    case token::kwundef: return "UNDEFINE";
    case token::kwuntil: return "UNTIL";
    case token::kwvar: return "VARIABLE";
    case token::kwwhile: return "WHILE";
    case token::notequal: return "!=";
    case token::notmatch: return "!~";
    case token::modassign: return "%=";
    case token::logicaland: return "&&";
    case token::andassign: return "&=";
    case token::mulassign: return "*=";
    case token::divassign: return "/=";
    case token::xorassign: return "^=";
    case token::orassign: return "|=";
    case token::increment: return "++";
    case token::addassign: return "+=";
    case token::decrement: return "--";
    case token::subassign: return "-=";
    case token::range: return "..";
    case token::ellipsis: return "...";
    case token::shiftleft: return "<<";
    case token::shiftleftassign: return "<<=";
    case token::lessequal: return "<=";
    case token::equal: return "==";
    case token::match: return "=~";
    case token::referenceassign: return "=&";
    case token::greaterequal: return ">=";
    case token::shiftright: return ">>";
    case token::shiftrightassign: return ">>=";
    case token::logicalor: return "||";
    // Null is the signal for the fallback, not an error: a one-character operator such as '+' (43)
    // has no case above and ends up here.
    default: return nullptr;
    }
}

}  // namespace

std::string tokentypename(TokenType kind) {
    // The names must be tried first, because some named codes are also character codes: kwauto is
    // 65, which the fallback would print as "A".
    if (const char* name = namedkind(kind)) return name;
    // The mask keeps one byte: '+' (43) gives "+", and an unnamed code above 255 loses its higher
    // bits, so 300 would give 44, a comma.
    return std::string(1, static_cast<char>(kind & 0xFF));
}

}  // namespace ostrel
