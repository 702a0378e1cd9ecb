// Simple values: the string base, the plain string handler, the base of
// integer-backed live values, and the text classification tests.
#include "engine/values/simplevalues.h"

#include <charconv>
#include <typeinfo>

#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "engine/values/valueblocks.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

using vivuzaderez::isasciialnum;
using vivuzaderez::isasciiblank;
using vivuzaderez::isasciidigit;
using vivuzaderez::isasciihexdigit;
using vivuzaderez::isasciiletter;

bool iswordbyte(char c) {
    return isasciialnum(c) || c == '_';
}

// Not empty, and every byte passes the test.
bool allbytes(const std::string& text, bool (*test)(char)) {
    // Without this test the loop would accept an empty text, having found no byte that fails.
    if (text.empty()) return false;
    for (char c : text)
        if (!test(c)) return false;
    return true;
}

}  // namespace

// ---- the string base ---------------------------------------------------

bool OstrelObjectStringHandlerAbstractBase::castrvalue(OstrelObjectPtr& result,
                                                       std::string& error) {
    // Reset first, so a failed read leaves an empty pointer and not the caller's earlier value.
    result.reset();
    std::string text;
    if (!getstring(text, error)) return false;
    ValueTypeTag tag = typetagnone;
    // A handler that reports no tag counts as untagged, whatever it may have left in the variable.
    if (!gettypetag(tag)) tag = typetagnone;
    result = makestringobject(std::move(text), tag);
    error.clear();
    return true;
}

// Works through the virtual getstring and setstring, so it serves handlers that keep no text of
// their own. A value with a real type tag is left as it is, and so is one that cannot be read;
// errors are dropped, since there is no way to return them.
void OstrelObjectStringHandlerAbstractBase::normalize() {
    ValueTypeTag tag = typetagnone;
    if (gettypetag(tag) && tag != typetagnone) return;
    std::string text;
    std::string error;
    if (!getstring(text, error)) return;
    std::string normalized;
    // Written back only when normalizing changes the text, so a handler whose setstring has
    // effects elsewhere is not written to for nothing.
    if (normalizenumbertextchanges(text, normalized)) setstring(normalized, error);
}

// Turns the false-and-error-text convention of getstring into a script error. The exception
// carries no source position.
std::string readtextorthrow(OstrelDataHandler& handler) {
    std::string text;
    std::string error;
    if (!handler.getstring(text, error)) throw OstrelErrorException(error);
    return text;
}

// When the read fails, the error text itself is returned as the value's text; readtextorthrow
// throws instead.
std::string OstrelObjectStringHandlerAbstractBase::tostring() {
    std::string text;
    std::string error;
    if (!getstring(text, error)) return error;
    return text;
}

bool OstrelObjectStringHandlerAbstractBase::clear(std::string& error) {
    // The tag goes before the text is set, so it is reset even when setstring then fails.
    settypetag(typetagnone);
    return setstring(std::string(), error);
}

// ---- the plain string handler --------------------------------------------

std::shared_ptr<OstrelObjectStringHandler> copyofhandler(const OstrelObjectStringHandler& source) {
    int64_t number = 0;
    // A source with a known number is copied from that number without asking for its text; the tag
    // has to be set separately on this path.
    if (source.knownlong(number)) {
        auto copy = makevalue<OstrelObjectStringHandler>(number);
        copy->settypetag(source.tagvalue());
        return copy;
    }
    return makevalue<OstrelObjectStringHandler>(source.textref(), source.tagvalue());
}

void OstrelObjectStringHandler::writetext() const {
    // Room for the sign and the 19 digits of the widest value.
    char buffer[24];
    // The longest value, -9223372036854775808, takes 20 of the 24 bytes, so the conversion cannot
    // run out of room and ec needs no check. to_chars writes no closing zero, hence the end
    // pointer in the assign.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    (void)ec;
    text.assign(buffer, end);
    textpending = false;
}

bool OstrelObjectStringHandler::learnlong(int64_t& value) {
    // While the text is pending it does not yet match the number, so it must not be read. Both
    // canonical tests have to pass because, once numberknown is set, assignfrom hands on the
    // number alone and normalize leaves the text untouched.
    if (textpending || !readcanonicallong(text, value) || !iscanonicallongtext(text)) return false;
    number = value;
    numberknown = true;
    return true;
}

OstrelObjectPtr OstrelObjectStringHandler::duplicate() {
    return makeplaintextcopy(*this);
}

bool OstrelObjectStringHandler::castrvalue(OstrelObjectPtr& result, std::string& error) {
    result = makeplaintextcopy(*this);
    error.clear();
    return true;
}

bool OstrelObjectStringHandler::settypetag(ValueTypeTag tag) {
    typetag = tag;
    return true;
}

bool OstrelObjectStringHandler::gettypetag(ValueTypeTag& tag) {
    tag = typetag;
    return true;
}

bool OstrelObjectStringHandler::getstring(std::string& value, std::string& error) {
    error.clear();
    value = textref();
    return true;
}

bool OstrelObjectStringHandler::setstring(const std::string& value, std::string& error) {
    error.clear();
    text = value;
    forget();
    return true;
}

void OstrelObjectStringHandler::normalize() {
    // A number's own decimal text is canonical already.
    if (typetag != typetagnone || numberknown) return;
    // The member text can be read directly here: a value whose number is known, the case in which
    // text may be pending, has already returned.
    std::string normalized;
    if (normalizenumbertextchanges(text, normalized)) {
        text = std::move(normalized);
        forget();
    }
}

bool OstrelObjectStringHandler::textislong() {
    // Two bits per test: knowslong records that the test ran, longtext how it ended. For "abc"
    // only knowslong is set, so the next call answers false without parsing again.
    if (!(classification & knowslong))
        classification |= knowslong | (islongtext(textref()) ? longtext : 0);
    return classification & longtext;
}

bool OstrelObjectStringHandler::textisdouble() {
    if (!(classification & knowsdouble))
        classification |= knowsdouble | (isdoubletext(textref()) ? doubletext : 0);
    return classification & doubletext;
}

bool OstrelObjectStringHandler::textisnumber() {
    // The same tests in the same order as isnumbertext.
    return !textref().empty() && (textislong() || textisdouble());
}

std::string OstrelObjectStringHandler::tostring() {
    return textref();
}

void OstrelObjectStringHandler::assignfrom(OstrelObjectStringHandler& source, bool movable) {
    if (source.numberknown) {
        // The tag is read before assignlong and put back after it, so it survives even when source
        // is this same object.
        const ValueTypeTag tag = source.typetag;
        assignlong(source.number);
        typetag = tag;
        return;
    }
    if (movable) {
        // A movable source gives its text away, so the caller must not count on that text
        // afterwards.
        assigntext(source.taketext(), source.typetag);
    } else {
        assigntext(source.text, source.typetag);
    }
}

void OstrelObjectStringHandler::reservespace(int64_t capacity) {
    // std::string::reserve may shrink in some library modes: only ever grow.
    // Nothing for 0, for less than the length, or for the current capacity.
    if (textpending) writetext();
    // Zero and negative requests leave before the cast, which would turn -1 into an enormous size.
    if (capacity <= 0 || static_cast<uint64_t>(capacity) <= text.capacity()) return;
    text.reserve(static_cast<size_t>(capacity));
}

// ---- the long base ---------------------------------------------------------

bool OstrelObjectLongHandlerAbstractBase::getstring(std::string& text, std::string& error) {
    int64_t value = 0;
    if (!getlong(value, error)) return false;
    error.clear();
    text = vivuzaderez::hugeval2str(value);
    return true;
}

bool OstrelObjectLongHandlerAbstractBase::setstring(const std::string& text, std::string& error) {
    int64_t value = 0;
    // The text is converted before setlong is called, so a text that is no integer leaves the
    // underlying value unchanged.
    if (!texttolong(text, value, error)) return false;
    return setlong(value, error);
}

// ---- classification ----------------------------------------------------------

bool islongtext(const std::string& text) {
    int64_t value = 0;
    // The canonical reading is tried first; the general parser runs only for texts it does not
    // accept.
    return readcanonicallong(text, value) || vivuzaderez::parseint64(text, value);
}

bool isdoubletext(const std::string& text) {
    // Integer texts, by far the most frequent, have no point: answered without the parse.
    size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    while (digits < text.size() && isasciidigit(text[digits])) ++digits;
    // "-42" starts at index 1 and stops at 3, its length, so it is no double. An empty text and a
    // lone "-" leave here too, while "-4.5" stops at 2 and goes on to the parse.
    if (digits == text.size()) return false;
    double value = 0;
    // Parsed first: it gives up at the first byte that cannot be part of a number, where a
    // search for the point would read the whole of a long text.
    return vivuzaderez::parsedouble(text, value) && text.find('.') != std::string::npos;
}

bool isnumbertext(const std::string& text) {
    return !text.empty() && (islongtext(text) || isdoubletext(text));
}

// Checks the form only and converts nothing, so the number of digits is not limited by any integer
// or double range.
bool isdecimalnumbertext(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && text[i] == '-') ++i;
    const size_t digits = i;
    while (i < n && isasciidigit(text[i])) ++i;
    // At least one digit must precede the point: ".5" and "-" fail here.
    if (i == digits) return false;
    if (i == n) return true;
    if (text[i] != '.') return false;
    const size_t fraction = ++i;
    while (i < n && isasciidigit(text[i])) ++i;
    // A point needs a digit behind it and nothing after the digits. "-12.50" has fraction 4 and
    // ends at 6, its length, so it passes; "5." has i equal to fraction and fails.
    return i > fraction && i == n;
}

bool ishexnumbertext(const std::string& text) {
    // Every byte has to be a digit of the number, so a sign or a 0x prefix makes the test fail.
    return allbytes(text, isasciihexdigit);
}
bool isalphatext(const std::string& text) {
    return allbytes(text, isasciiletter);
}
bool isalphanumerictext(const std::string& text) {
    return allbytes(text, isasciialnum);
}
bool iswordtext(const std::string& text) {
    // "a_1" passes and "a-1" does not.
    return allbytes(text, iswordbyte);
}
bool iswhitespacetext(const std::string& text) {
    // An empty text is not whitespace here, as allbytes refuses it.
    return allbytes(text, isasciiblank);
}

}  // namespace ostrel
