// Simple values: strings, integers and doubles are all held as text, with a
// type tag that says how the text is to be taken. Offers the string base that
// every simple-value handler inherits (r-value copy, normalisation, text form,
// clearing), the string handler that stores text and tag, the base for live
// values backed by a 64-bit integer, and the text classification tests.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelObjectStringHandlerAbstractBase : public OstrelDataHandler {
public:
    bool isstring() const override { return true; }
    // A new simple value holding this text and tag.
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override;
    // Untagged texts only: a tagged value keeps its text as it is.
    void normalize() override;
    std::string tostring() override;
    // Tag 0, then the empty text.
    virtual bool clear(std::string& error);
};

// The text the handler's getstring reads. A read that fails throws its error (without a
// position) as the script's: never a text that could be taken for the value.
std::string readtextorthrow(OstrelDataHandler& handler);

// Holds a text and its tag. A value that arithmetic made holds its number instead and writes
// the decimal text only when someone reads it: a loop counter or an intermediate result is
// often read only as a number again, and then never formatted nor parsed. The text it writes
// is the one the value would have held from the start, so nobody can tell the difference.
class OstrelObjectStringHandler final : public OstrelObjectStringHandlerAbstractBase {
public:
    OstrelObjectStringHandler() = default;
    explicit OstrelObjectStringHandler(const std::string& value) : text(value) {}
    explicit OstrelObjectStringHandler(std::string&& value) : text(std::move(value)) {}
    OstrelObjectStringHandler(std::string value, ValueTypeTag tag)
        : text(std::move(value)), typetag(tag) {}
    // The decimal text of the number, tag long.
    explicit OstrelObjectStringHandler(int64_t value) { assignlong(value); }

    // isnumbertext, islongtext and isdoubletext of the text, each worked out once per text: a
    // long text is read again and again (every "+=" asks whether it is a number) while it
    // changes only through the writes below, each of which forgets the answers.
    bool textisnumber();
    bool textislong();
    bool textisdouble();

    OstrelObjectPtr duplicate() override;
    bool castrvalue(OstrelObjectPtr& result, std::string& error) override;
    bool settypetag(ValueTypeTag tag) override;
    bool gettypetag(ValueTypeTag& tag) override;
    bool getstring(std::string& value, std::string& error) override;
    // The tag stays as it was.
    bool setstring(const std::string& value, std::string& error) override;
    void normalize() override;
    std::string tostring() override;

    // Grows the reserved storage, never shrinks it, never changes the text.
    void reservespace(int64_t capacity);

    // Direct access for the value layer's own fast paths (assignment, text
    // forms); every other caller goes through the virtual operations.
    const std::string& textref() const {
        if (textpending) writetext();
        return text;
    }
    // The text itself, to change a few bytes of a long text (a byte buffer) where a copy out
    // and back through setstring would cost its whole length. The tag stays; what was known
    // about the old text is forgotten here, so the caller finishes its change before it asks
    // the handler anything else.
    std::string& mutabletext() {
        if (textpending) writetext();
        forget();
        return text;
    }
    ValueTypeTag tagvalue() const { return typetag; }
    // The number whose canonical decimal text the text is, when the handler holds it; false
    // says nothing about the text.
    bool knownlong(int64_t& value) const {
        if (!numberknown) return false;
        value = number;
        return true;
    }
    // knownlong, after reading the text once: a text that is the canonical decimal form of a
    // 64-bit number ("42", not "042", "+42" or "-0") is remembered as that number until the
    // next write.
    bool readlong(int64_t& value) {
        if (!numberknown) return learnlong(value);
        value = number;
        return true;
    }
    // Moves the text out; only for a handler that is about to be dropped.
    std::string taketext() {
        if (textpending) writetext();
        forget();
        return std::move(text);
    }
    void assigntext(const std::string& value, ValueTypeTag tag) {
        text = value;
        typetag = tag;
        forget();
    }
    void assigntext(std::string&& value, ValueTypeTag tag) {
        text = std::move(value);
        typetag = tag;
        forget();
    }
    // Text (or number) and tag of the other handler; from a handler about to be dropped
    // (movable) the text moves.
    void assignfrom(OstrelObjectStringHandler& source, bool movable);
    // The decimal text of the number, tag long. The arithmetic that updates a variable in
    // place makes no temporary text, and no text at all until one is read.
    void assignlong(int64_t value) {
        number = value;
        numberknown = true;
        textpending = true;
        typetag = typetaglong;
        // The canonical text of a long: known without reading it.
        classification = knowslong | longtext | knowsdouble;
    }

private:
    // Bits of the classification: whether each answer is known, and the answer.
    enum : uint8_t { knowslong = 1, longtext = 2, knowsdouble = 4, doubletext = 8 };

    bool learnlong(int64_t& value);
    // Writes the pending decimal text of the number.
    void writetext() const;
    // After a write of the text: the answers about the old text no longer hold.
    void forget() {
        classification = 0;
        numberknown = false;
        textpending = false;
    }

    // Written late (by readers) while textpending says so.
    mutable std::string text;
    int64_t number = 0;
    ValueTypeTag typetag = typetagnone;
    uint8_t classification = 0;
    bool numberknown = false;
    mutable bool textpending = false;
};

// A new plain handler holding what the source holds, without writing a pending text.
std::shared_ptr<OstrelObjectStringHandler> copyofhandler(const OstrelObjectStringHandler& source);

// Is this handler exactly the plain string handler (not some live value that
// merely behaves like text)? Only then may the value layer touch its fields.
// Inline: the operators ask it of every operand. The addresses of the type records are
// compared: one comparison, where operator== would also compare names for every other
// handler.
inline OstrelObjectStringHandler* asplainstringhandler(OstrelDataHandler* handler) {
    if (handler && &typeid(*handler) == &typeid(OstrelObjectStringHandler))
        return static_cast<OstrelObjectStringHandler*>(handler);
    return nullptr;
}

// A simple value whose integer lives elsewhere (a window attribute, say).
// Keeps no tag, so its r-value copy is an untagged decimal text.
class OstrelObjectLongHandlerAbstractBase : public OstrelObjectStringHandlerAbstractBase {
public:
    // The decimal text of getlong.
    bool getstring(std::string& text, std::string& error) override;
    // Through texttolong: "long value expected" without calling setlong.
    bool setstring(const std::string& text, std::string& error) override;
    virtual bool getlong(int64_t& value, std::string& error) = 0;
    virtual bool setlong(int64_t value, std::string& error) = 0;
};

// Text classification. Character tests are ASCII only: a byte of 0x80 or more
// fails every class.
bool isnumbertext(const std::string& text);
bool islongtext(const std::string& text);
// The canonical decimal text the value layer writes for a long: an optional "-" and at most
// 19 digits within the 64-bit range. False for any other form (blanks, a plus sign, more
// digits), which the general parse must then read; where this reads a value, so does it.
// Inline: the operators read their operands through it on every evaluation.
inline bool readcanonicallong(const std::string& text, int64_t& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    if (p == end || end - p > 19) return false;
    uint64_t magnitude = 0;
    for (; p != end; ++p) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
        if (digit > 9) return false;
        magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t largest = static_cast<uint64_t>(INT64_MAX);
    if (magnitude > largest + (negative ? 1 : 0)) return false;
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}
bool isdoubletext(const std::string& text);
// A text readcanonicallong reads that is also the text the value layer writes for the number:
// no leading zero and no "-0".
inline bool iscanonicallongtext(const std::string& text) {
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (first >= text.size()) return false;
    return text[first] != '0' || (first == 0 && text.size() == 1);
}
// Strict: an optional "-", digits, optionally "." and digits, nothing else.
// Decides whether a literal is written bare or quoted.
bool isdecimalnumbertext(const std::string& text);
bool ishexnumbertext(const std::string& text);
bool isalphatext(const std::string& text);
bool isalphanumerictext(const std::string& text);
// Letters, digits and "_"; a leading digit is allowed.
bool iswordtext(const std::string& text);
bool iswhitespacetext(const std::string& text);

}  // namespace ostrel
