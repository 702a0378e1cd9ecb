// The caught-exception value: members made from the stored script error.
#include "engine/values/exceptionstructure.h"

#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel {

// Answers member reads and text requests from the error copy held in the object. Both ways of
// reading a member end in getstructuremember, and both text forms give the same full text as the
// info member. The list of names in getstructurefields is kept by hand beside the branches that
// serve them, so the two must change together.
OstrelExceptionStructure::~OstrelExceptionStructure() = default;

// The constructor copies the error, and the new value takes ownership of the handler.
OstrelObjectPtr OstrelExceptionStructure::duplicate() {
    return makeobjectfromrawhandler(new OstrelExceptionStructure(exception));
}

bool OstrelExceptionStructure::accessstructuremember(const std::string& name,
                                                     OstrelObjectPtr& result, std::string& error) {
    return getstructuremember(name, result, error);
}

bool OstrelExceptionStructure::getstructuremember(const std::string& name, OstrelObjectPtr& result,
                                                  std::string& error) {
    const bool positioned = exception.line != 0 && exception.column != 0;
    if (name == "filename") {
        result = makestringobject(exception.filename, typetagnone);
    } else if (name == "what") {
        result = makestringobject(exception.message, typetagnone);
    } else if (name == "linenr") {
        result = exception.line != 0 ? makelongobject(exception.line) : nullptr;
    } else if (name == "columnnr") {
        result = exception.column != 0 ? makelongobject(exception.column) : nullptr;
    } else if (name == "pos") {
        result = positioned ? makestringobject(exception.getpositiontext(), typetagnone) : nullptr;
    } else if (name == "info") {
        result = makestringobject(exception.getfulltext(), typetagnone);
    } else if (name == "isfatalerror") {
        result = makeboolobject(exception.fatal);
    } else {
        // An unknown name leaves result as the caller passed it; only the return value and error
        // tell of the failure.
        error = "exception has no structure member " + name;
        return false;
    }
    error.clear();
    return true;
}

bool OstrelExceptionStructure::getstructurefields(std::vector<std::string>& names,
                                                  std::string& error) {
    // A member added to getstructuremember but not here could be read by name yet would not be
    // listed.
    names = {"filename", "what", "linenr", "columnnr", "pos", "info", "isfatalerror"};
    error.clear();
    return true;
}

bool OstrelExceptionStructure::removestructuremember(const std::string&, std::string& error) {
    error = "not allowed to remove structure members";
    return false;
}

std::string OstrelExceptionStructure::debuginfo() {
    return exception.getfulltext();
}

std::string OstrelExceptionStructure::tostring() {
    return exception.getfulltext();
}

}  // namespace ostrel
