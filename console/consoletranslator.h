// OstrelTranslator: the console program's phrase translator, translating through the program's
// translation store; and the scope during which it is the installed translator.
#pragma once

#include <string>

#include "utility/translatable.h"

namespace ostrel {

class OstrelTranslator final : public vivuzaderez::VyPhraseTranslator {
public:
    std::string translate(const std::string& text, const std::string& context) const override;
};

// Installs the translator for its own lifetime and puts the previous one back afterwards, so
// that nothing points at the translator once it is gone.
class InstalledTranslator {
public:
    explicit InstalledTranslator(vivuzaderez::VyPhraseTranslator& translator);
    InstalledTranslator(const InstalledTranslator&) = delete;
    InstalledTranslator& operator=(const InstalledTranslator&) = delete;
    ~InstalledTranslator();

private:
    vivuzaderez::VyPhraseTranslator* previous;
};

}  // namespace ostrel
