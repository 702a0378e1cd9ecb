// Translatable messages: when the phrase is translated, how often, and how the
// current translator is taken aside and installed again.
#include "utility/translatable.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace vivuzaderez;

namespace {

// Translates the phrases it knows and records every call, so a test can see
// how often and with which context the translator was asked.
class RecordingTranslator final : public VyPhraseTranslator {
public:
    explicit RecordingTranslator(std::map<std::pair<std::string, std::string>, std::string> table)
        : table_(std::move(table)) {}

    std::string translate(const std::string& text, const std::string& context) const override {
        calls.emplace_back(text, context);
        auto found = table_.find({text, context});
        return found == table_.end() ? text : found->second;
    }

    mutable std::vector<std::pair<std::string, std::string>> calls;

private:
    std::map<std::pair<std::string, std::string>, std::string> table_;
};

// Every test starts without a translator and leaves the pointer as it found it.
class TranslatableTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = currenttranslator;
        currenttranslator = nullptr;
    }
    void TearDown() override { currenttranslator = saved_; }

    RecordingTranslator german{{
        {{"function not found", "interpreter"}, "Funktion nicht gefunden"},
        {{"unexpected token", "scriptparser"}, "unerwartetes Zeichen"},
        {{"L", "scriptscanner"}, "Z"},
    }};

private:
    VyPhraseTranslator* saved_ = nullptr;
};

const std::string kDetail = ": foo";

TEST_F(TranslatableTest, FourConcatenationsWithAndWithoutTranslator) {
    const TranslatableText phrase("function not found", "interpreter");
    const char* detail = kDetail.c_str();
    using Form = std::string (*)(const TranslatableText&, const char*);
    struct Case {
        const char* form;
        Form concatenate;
        std::string english;
        std::string german;
    };
    const Case cases[] = {
        {"phrase + text",
         [](const TranslatableText& p, const char* d) { return p + std::string(d); },
         "function not found: foo", "Funktion nicht gefunden: foo"},
        {"text + phrase",
         [](const TranslatableText& p, const char* d) { return std::string(d) + p; },
         ": foofunction not found", ": fooFunktion nicht gefunden"},
        {"phrase + cstr", [](const TranslatableText& p, const char* d) { return p + d; },
         "function not found: foo", "Funktion nicht gefunden: foo"},
        {"cstr + phrase", [](const TranslatableText& p, const char* d) { return d + p; },
         ": foofunction not found", ": fooFunktion nicht gefunden"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.form);
        currenttranslator = nullptr;
        EXPECT_EQ(testcase.concatenate(phrase, detail), testcase.english);
        currenttranslator = &german;
        german.calls.clear();
        EXPECT_EQ(testcase.concatenate(phrase, detail), testcase.german);
        // Exactly one lookup, of the phrase only: the detail never reaches the translator.
        ASSERT_EQ(german.calls.size(), 1u);
        EXPECT_EQ(german.calls[0].first, "function not found");
        EXPECT_EQ(german.calls[0].second, "interpreter");
    }
}

TEST_F(TranslatableTest, DetailAppendedAfterwardsStaysUntranslated) {
    currenttranslator = &german;
    // The detail happens to be a known phrase; it must still pass unchanged.
    const std::string message =
        TranslatableText("function not found", "interpreter") + ": " + "function not found";
    EXPECT_EQ(message, "Funktion nicht gefunden: function not found");
    EXPECT_EQ(german.calls.size(), 1u);
}

TEST_F(TranslatableTest, EmptyAndNullTexts) {
    const TranslatableText phrase("unexpected token", "scriptparser");
    const char* null_text = nullptr;
    for (VyPhraseTranslator* translator :
         {static_cast<VyPhraseTranslator*>(nullptr), static_cast<VyPhraseTranslator*>(&german)}) {
        currenttranslator = translator;
        const std::string expected = translator ? "unerwartetes Zeichen" : "unexpected token";
        EXPECT_EQ(phrase + std::string(), expected);
        EXPECT_EQ(std::string() + phrase, expected);
        EXPECT_EQ(phrase + null_text, expected);
        EXPECT_EQ(null_text + phrase, expected);
        EXPECT_EQ(phrase + "", expected);
    }
    const TranslatableText from_null(null_text, "interpreter");
    EXPECT_EQ(from_null.text, "");
    EXPECT_EQ(from_null.context, "interpreter");
    EXPECT_EQ(from_null.totext(), "");
    EXPECT_EQ(from_null + "x", "x");
}

TEST_F(TranslatableTest, ContextSelectsTheTranslation) {
    currenttranslator = &german;
    EXPECT_EQ(TranslatableText("L", "scriptscanner").totext(), "Z");
    // Same phrase under another context word: this translator knows none.
    EXPECT_EQ(TranslatableText("L", "interpreter").totext(), "L");
    const TranslatableText phrase(std::string("function not found"), std::string("interpreter"));
    EXPECT_EQ(phrase.translated(), phrase.totext());
}

TEST_F(TranslatableTest, TranslatorIsReadWhenTheMessageIsAssembled) {
    const TranslatableText phrase("function not found", "interpreter");
    EXPECT_EQ(phrase.totext(), "function not found");
    currenttranslator = &german;  // installed after the value was built
    EXPECT_EQ(phrase.totext(), "Funktion nicht gefunden");
    currenttranslator = nullptr;
    EXPECT_EQ(phrase.totext(), "function not found");
}

TEST_F(TranslatableTest, TakenAsideTranslatorIsInstalledAgain) {
    const TranslatableText phrase("function not found", "interpreter");
    currenttranslator = &german;
    EXPECT_EQ(phrase + "", "Funktion nicht gefunden");

    VyTranslatorHolder saved(currenttranslator);
    currenttranslator = nullptr;
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved.get(), &german);
    EXPECT_EQ(phrase + "", "function not found");

    settranslator(saved);
    EXPECT_EQ(currenttranslator, &german);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(saved.get(), nullptr);
    EXPECT_EQ(phrase + "", "Funktion nicht gefunden");

    // An empty holder installs nothing, also when it goes out of scope.
    RecordingTranslator other{{}};
    currenttranslator = &other;
    settranslator(saved);
    EXPECT_EQ(currenttranslator, &other);
    { VyTranslatorHolder never_filled; }
    EXPECT_EQ(currenttranslator, &other);
}

TEST_F(TranslatableTest, ErrorLeavingTheRunEarlyStillRestoresTheTranslator) {
    currenttranslator = &german;
    auto run_without_translation = [] {
        VyTranslatorHolder saved(currenttranslator);
        currenttranslator = nullptr;
        throw std::runtime_error("suite failed");
    };
    EXPECT_THROW(run_without_translation(), std::runtime_error);
    EXPECT_EQ(currenttranslator, &german);
}

TEST_F(TranslatableTest, HoldingNoTranslatorSwitchesTranslationOff) {
    // Taken aside while none was installed: whatever was installed meanwhile
    // is removed again when the holder is installed.
    {
        VyTranslatorHolder saved(currenttranslator);
        currenttranslator = &german;
    }
    EXPECT_EQ(currenttranslator, nullptr);
}

}  // namespace
