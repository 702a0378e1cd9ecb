// The script-error message of a foreign exception and the text of an error that ends a run.
#include "engine/interpreter/foreignerrors.h"

#include <exception>

#include "engine/values/scripterror.h"
#include "utility/regexadapter.h"
#include "utility/translatable.h"

namespace ostrel {

std::string foreignexceptionmessage() {
    const vivuzaderez::TranslatableText words("exception occured", "interpreter");
    try {
        throw;
    } catch (const std::exception& exception) {
        // A class of a module's own may give no text at all.
        const char* what = exception.what();
        const std::string text = what != nullptr ? what : "";
        return words + ": " + (text.empty() ? std::string("unknown") : text);
    } catch (...) {
        return words.totext();
    }
}

std::string runerrortext() {
    try {
        throw;
    } catch (const OstrelErrorException& failure) {
        return failure.getfulltext();
    } catch (...) {
        return foreignexceptionmessage();
    }
}

bool isregexexception() {
    try {
        throw;
    } catch (const vivuzaderez::RegexError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace ostrel
