// Paths and special folders. These only compute texts: nothing here touches a file or asks the
// context for a permission. The path rules themselves are the utility's.
#include "engine/sysfunctions/pathfunctions.h"

#include <string>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/fileaccess.h"
#include "engine/values/conversions.h"
#include "engine/values/object.h"
#include "utility/paths.h"
#include "utility/tempnames.h"

namespace ostrel {

namespace {

using namespace vivuzaderez;

// The base folder joined with every non-empty argument in turn; a vector as the only argument
// stands in for the argument list. name is the one the messages show.
bool joinfolderarguments(SystemFunctionCall& call, const std::string& name, std::string base) {
    OstrelObjectList arguments = call.arguments;
    if (!arguments.empty() && arguments[0] && arguments[0]->getkind() == kindvector) {
        if (arguments.size() > 1) {
            call.error = name + "(vector) has too many arguments";
            return false;
        }
        const OstrelObjectPtr vector = arguments[0];
        if (!vector->getvectorelements(arguments, call.error)) return false;
    }
    for (const OstrelObjectPtr& argument : arguments) {
        const std::string part = argument ? argument->tostring() : std::string();
        if (part.empty()) continue;
        base = base.empty() ? part : combinepath(base, part);
    }
    return resulttext(call, std::move(base));
}

// A one-argument path function: the argument's text through the utility.
template <std::string (*transform)(const std::string&)>
bool pathpart(SystemFunctionCall& call) {
    std::string path;
    if (!valuetostring(call.argument(0), path, call.error)) return false;
    return resulttext(call, transform(path));
}

// Both names and both forms: the prefix, when given and not empty, replaces "new".
bool temporaryname(SystemFunctionCall& call) {
    const bool hasprefix = call.arguments.size() > 1;
    std::string prefix;
    std::string extension;
    if (hasprefix && !valuetostring(call.argument(0), prefix, call.error)) return false;
    if (!valuetostring(call.argument(hasprefix ? 1 : 0), extension, call.error)) return false;
    return resulttext(
        call, prefix.empty() ? uniquenewtemppath(extension) : uniquetemppath(prefix, extension));
}

constexpr SystemFunctionEntry joinpathentry = [](SystemFunctionCall& call) {
    return joinfolderarguments(call, "joinpath", std::string());
};

constexpr SystemFunctionEntry documentsentry = [](SystemFunctionCall& call) {
    return joinfolderarguments(call, call.name, getdocumentspath(std::string()));
};

constexpr SystemFunctionRow rows[] = {
    {"gettemporaryfolder(...)",
     [](SystemFunctionCall& call) {
         return joinfolderarguments(call, "gettemporaryfolder", gettemppath(std::string()));
     }},
    {"gettemporaryfilename(nameprefix,ext)", &temporaryname},
    {"gettemporaryfilename(ext)", &temporaryname},
    {"gettemporaryfoldername(nameprefix,ext)", &temporaryname},
    {"gettemporaryfoldername(ext)", &temporaryname},
    {"getpersonalfolder(...)", documentsentry},
    {"getmydocumentsfolder(...)", documentsentry},
    {"getprogramfolder(...)",
     [](SystemFunctionCall& call) {
         return joinfolderarguments(call, "getprogramfolder", getprogrampath(std::string()));
     }},
    {"getapplicationdatafolder(...)",
     [](SystemFunctionCall& call) {
         return joinfolderarguments(call, "getapplicationdatafolder", getappdatafolder());
     }},
    {"joinpath(vector)", joinpathentry},
    {"joinpath(path,...)", joinpathentry},
    {"getfilename(path)", &pathpart<extractfilename>},
    {"getdirectory(path)", &pathpart<extractfolder>},
    {"getfileextension(path)", &pathpart<extractfileextension>},
    {"removefileextension(path)", &pathpart<stripfileextension>},
    {"quotepath(path)", &pathpart<quotecommandargument>},
    {"getfullpath(shortpath)", &pathpart<getlongfullpath>},
};

}  // namespace

std::span<const SystemFunctionRow> pathfunctionrows() {
    return rows;
}

}  // namespace ostrel
