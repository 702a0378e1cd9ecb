// The text forms of values: the plain text (what printing shows) and the
// literal text (how the value would be written in a script, used inside the
// texts of vectors and structures). Built only on the shape tests and the
// read operations, so every handler, live ones included, prints the same way.
//
// A read that fails makes its error text the whole result. A part that is
// refused by the nesting guard (a cycle or too deep) is written as "...".
#include <algorithm>

#include "engine/values/datahandler.h"
#include "engine/values/nesting.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "utility/escapes.h"

namespace ostrel {

namespace {

const char* const cutmarker = "...";

void appendquoted(std::string& out, const std::string& text) {
    out += '\'';
    out += vivuzaderez::escapestring(text, "");
    out += '\'';
}

}  // namespace

std::string OstrelDataHandler::tostring() {
    if (isstructure()) return structuretostring();
    if (isvector()) return vectortostring();
    if (!isstring()) return {};
    std::string text;
    std::string error;
    if (!getstring(text, error)) return error;
    return text;
}

std::string OstrelDataHandler::toliteral() {
    if (!isstring()) return tostring();
    std::string text;
    std::string error;
    if (!getstring(text, error)) return error;
    // The decision rests on the text alone: "12" is written bare whatever its
    // tag, "+1" or "1e3" quoted.
    if (isdecimalnumbertext(text)) return text;
    std::string literal;
    literal.reserve(text.size() + 2);
    appendquoted(literal, text);
    return literal;
}

std::string OstrelDataHandler::vectortostring() {
    if (!isvector()) return "[]";
    OstrelNestingGuard guard(this);
    if (!guard.entered()) return cutmarker;
    std::string error;
    int64_t size = 0;
    if (!vectorsize(size, error)) return error;
    std::string out = "[";
    for (int64_t i = 0; i < size; ++i) {
        if (i > 0) out += ',';
        OstrelObjectPtr element;
        if (!getvectorelement(i, element, error)) return error;
        if (element) out += element->toliteral();
    }
    out += ']';
    return out;
}

std::string OstrelDataHandler::structuretostring() {
    if (!isstructure()) return "{}";
    OstrelNestingGuard guard(this);
    if (!guard.entered()) return cutmarker;
    std::string error;
    std::vector<std::string> names;
    if (!getstructurefields(names, error)) return error;
    // std::string orders by unsigned bytes; most handlers list in that order
    // already, so the sort is usually skipped.
    if (!std::is_sorted(names.begin(), names.end())) std::sort(names.begin(), names.end());
    std::string out = "{";
    bool first = true;
    for (const std::string& name : names) {
        if (!first) out += ", ";
        first = false;
        if (iswordtext(name)) {
            out += name;
        } else {
            appendquoted(out, name);
        }
        out += ": ";
        OstrelObjectPtr member;
        if (!getstructuremember(name, member, error)) return error;
        if (member) {
            out += member->toliteral();
        } else {
            out += "null";
        }
    }
    out += '}';
    return out;
}

}  // namespace ostrel
