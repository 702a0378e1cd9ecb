// Script sources and the texts of script positions.
#include "engine/syntax/scriptsource.h"

#include "utility/numbertext.h"
#include "utility/paths.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

// The function-local static is built on the first call, so the text is ready even for callers that
// run during static initialization, and the returned reference stays valid after the call.
const std::string& emptyscripttext() {
    static const std::string empty;
    return empty;
}

// Joins name and position: "main" and "L12C5" give "main L12C5", while an empty name gives just
// "L12C5" without a leading blank. With an empty linecolumn, a non-empty name keeps its trailing
// blank.
std::string withpositiontext(const std::string& name, const std::string& linecolumn) {
    std::string result = name;
    if (!result.empty()) result += ' ';
    result += linecolumn;
    return result;
}

}  // namespace

// The reference is good only while some holder keeps this text: a settext on the last holder frees
// it, so copy the source first when the text must outlive that.
const std::string& ScriptSource::gettext() const {
    return text ? *text : emptyscripttext();
}

void ScriptSource::settext(const std::string& newtext) {
    text = std::make_shared<const std::string>(newtext);
}

void ScriptSource::settext(std::string&& newtext) {
    text = std::make_shared<const std::string>(std::move(newtext));
}

std::string ScriptPosition::linecolumntext() const {
    if (line == 0) return std::string();
    using vivuzaderez::TranslatableText;
    return TranslatableText("L", "scriptscanner") + vivuzaderez::val2str(line) +
           TranslatableText("C", "scriptscanner") + vivuzaderez::val2str(column);
}

std::string ScriptPosition::totext() const {
    return withpositiontext(filename, linecolumntext());
}

std::string ScriptPosition::toshorttext() const {
    return withpositiontext(vivuzaderez::extractfilename(filename), linecolumntext());
}

}  // namespace ostrel
