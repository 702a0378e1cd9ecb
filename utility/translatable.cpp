// Translatable messages and the current-translator pointer.
#include "utility/translatable.h"

namespace vivuzaderez {

VyPhraseTranslator* currenttranslator = nullptr;

VyTranslatorHolder::~VyTranslatorHolder() {
    settranslator(*this);
}

void settranslator(VyTranslatorHolder& holder) noexcept {
    if (!holder.holding_) return;
    currenttranslator = holder.translator_;
    holder.translator_ = nullptr;
    holder.holding_ = false;
}

std::string TranslatableText::translated() const {
    // Read at the moment of use: a translator installed after this value was
    // built must still apply.
    if (currenttranslator) return currenttranslator->translate(text, context);
    return text;
}

std::string operator+(const TranslatableText& phrase, const std::string& text) {
    std::string result = phrase.translated();
    result += text;
    return result;
}

std::string operator+(std::string text, const TranslatableText& phrase) {
    text += phrase.translated();
    return text;
}

std::string operator+(const TranslatableText& phrase, const char* text) {
    std::string result = phrase.translated();
    if (text) result += text;
    return result;
}

std::string operator+(const char* text, const TranslatableText& phrase) {
    std::string result = text ? text : "";
    result += phrase.translated();
    return result;
}

}  // namespace vivuzaderez
