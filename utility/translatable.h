// Translatable messages: a message phrase with its context word, turned into
// text through the current translator at the moment the message is assembled.
//
// The usual message is a phrase, then ": " and an untranslated detail:
//
//     error = TranslatableText("function not found", "interpreter") + ": " + name;
//
// Only the phrase passes through the translator; whatever is appended stays as
// it is. The translator is looked up each time a text is assembled, never when
// a TranslatableText is built, so installing a translator later affects every
// message assembled from then on.
#pragma once

#include <string>
#include <utility>

namespace vivuzaderez {

// Anything that can translate a phrase of a given context. Installed through
// the non-owning currenttranslator pointer; the installer keeps it alive, so
// the interface never deletes (the destructor is protected on purpose).
class VyPhraseTranslator {
public:
    virtual std::string translate(const std::string& text, const std::string& context) const = 0;

protected:
    VyPhraseTranslator() = default;
    VyPhraseTranslator(const VyPhraseTranslator&) = default;
    VyPhraseTranslator& operator=(const VyPhraseTranslator&) = default;
    ~VyPhraseTranslator() = default;
};

// The installed translator; null while every message stays in English. It
// does not own the translator.
extern VyPhraseTranslator* currenttranslator;

// Carries a translator that was taken aside (for instance while a run keeps
// translation switched off), until settranslator installs it again. A holder
// that still carries its translator when it goes out of scope installs it
// itself, so an error that leaves a run early cannot leave the program
// without its translator. Holding a null translator is allowed: installing it
// switches translation off.
class VyTranslatorHolder {
public:
    VyTranslatorHolder() = default;
    explicit VyTranslatorHolder(VyPhraseTranslator* translator) noexcept
        : translator_(translator), holding_(true) {}
    VyTranslatorHolder(const VyTranslatorHolder&) = delete;
    VyTranslatorHolder& operator=(const VyTranslatorHolder&) = delete;
    ~VyTranslatorHolder();

    bool empty() const noexcept { return !holding_; }
    VyPhraseTranslator* get() const noexcept { return translator_; }

private:
    friend void settranslator(VyTranslatorHolder& holder) noexcept;

    VyPhraseTranslator* translator_ = nullptr;
    bool holding_ = false;
};

// Installs the translator the holder carries as the current translator and
// leaves the holder empty. An empty holder changes nothing.
void settranslator(VyTranslatorHolder& holder) noexcept;

class TranslatableText {
public:
    TranslatableText(std::string phrase, std::string contextword)
        : text(std::move(phrase)), context(std::move(contextword)) {}
    // The form used for literal phrases; a null string is an empty phrase.
    TranslatableText(const char* phrase, std::string contextword)
        : text(phrase ? phrase : ""), context(std::move(contextword)) {}

    // The phrase through the current translator, or unchanged when none is
    // installed. The two names are synonyms.
    std::string translated() const;
    std::string totext() const { return translated(); }

    std::string text;     // the English phrase, exactly as the program spells it
    std::string context;  // the context word: "interpreter", "scriptparser", ...
};

// Each concatenation translates the phrase exactly once. A null string adds
// nothing.
std::string operator+(const TranslatableText& phrase, const std::string& text);
std::string operator+(std::string text, const TranslatableText& phrase);
std::string operator+(const TranslatableText& phrase, const char* text);
std::string operator+(const char* text, const TranslatableText& phrase);

}  // namespace vivuzaderez
