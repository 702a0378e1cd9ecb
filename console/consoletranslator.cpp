// The console's translator and its installation.
#include "console/consoletranslator.h"

#include "utility/translator.h"

namespace ostrel {

// Translates phrases through the program's translation store, and swaps the global translator
// pointer for the length of a scope.
std::string OstrelTranslator::translate(const std::string& text, const std::string& context) const {
    return vivuzaderez::translationstore.lookuptranslation(text, context);
}

InstalledTranslator::InstalledTranslator(vivuzaderez::VyPhraseTranslator& translator)
    : previous(vivuzaderez::currenttranslator) {
    vivuzaderez::currenttranslator = &translator;
}

// Nested scopes must end in reverse order, or the pointer goes back to a translator already gone.
InstalledTranslator::~InstalledTranslator() {
    vivuzaderez::currenttranslator = previous;
}

}  // namespace ostrel
