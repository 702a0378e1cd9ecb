// The script value: construction, the kind checks in front of the handler's
// operations, the number and boolean tests, and assignment.
#include "engine/values/object.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <typeinfo>

#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"
#include "engine/values/valueblocks.h"
#include "engine/values/vectorhandler.h"
#include "utility/numbertext.h"
#include "utility/sanitizers.h"

#if VIVUZADEREZ_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace ostrel {

namespace {

// A value keeps its data in one of three forms named by `form`: a short text or a whole number
// inside the object itself, or a handler held by a shared pointer. The forms overlap in the same
// storage, so a change of form has to read what it still needs, end the old form and then set
// `form`. Inline data belongs to kindsimple; vectors and structures live in handlers, which is why
// their operations test the kind before they touch data.handler. Several values may hold one
// handler, and a write into it shows in all of them, while replacing a value's data cuts only that
// value loose. assign picks between the two, with assignreference and assignsimple as its
// shortcuts.
const char* const constmessage = "const object must not be changed";
const char* const invalidhandler = "invalid datahandler";

bool fail(const char* message, std::string& error) {
    error = message;
    return false;
}

// Filled from the last digit backwards, four bits at a time, so the text keeps its leading zeros:
// with 8-byte pointers 0x1A2B becomes "0000000000001A2B".
std::string hexaddress(const void* address) {
    static const char digits[] = "0123456789ABCDEF";
    auto value = reinterpret_cast<uintptr_t>(address);
    std::string text(sizeof(uintptr_t) * 2, '0');
    for (size_t i = text.size(); i-- > 0; value >>= 4) text[i] = digits[value & 0xF];
    return text;
}

// Kinds outside a byte are never made by the value layer; they still read as unknown.
int8_t narrowkind(ObjectKind kind) {
    // A bare cast would wrap into the range of real kinds: 300 would become 44, here it becomes
    // 127.
    return kind >= INT8_MIN && kind <= INT8_MAX ? static_cast<int8_t>(kind) : INT8_MAX;
}

bool fitsinline(std::string_view text) {
    return text.size() <= OstrelObject::inlinetextcapacity;
}

}  // namespace

const char* objectkindname(ObjectKind kind) {
    switch (kind) {
    case kindnull: return "undef";
    case kindsimple: return "string";
    case kindvector: return "vector";
    case kindstructure: return "structure";
    }
    // Reached by a kind that none of the cases names; the switch has no default.
    return "unknowntype";
}

// The first question answered with yes decides, so the order matters for a handler that answers to
// more than one. A handler that answers to none gives kindnull, and the value then reads as an
// empty text although it holds a handler.
ObjectKind objectkindofhandler(const OstrelDataHandler* handler) {
    if (!handler) return kindnull;
    if (handler->isstructure()) return kindstructure;
    if (handler->isvector()) return kindvector;
    if (handler->isstring()) return kindsimple;
    return kindnull;
}

OstrelObject::OstrelObject(ObjectKind objectkind) : kind(narrowkind(objectkind)) {
    // Switches on the kind as passed in, not on the narrowed member. A null or unknown kind gets
    // no data here.
    switch (objectkind) {
    case kindsimple: settext(std::string_view(), typetagnone); break;
    case kindvector: data.handler = std::make_shared<OstrelObjectVectorHandler>(); break;
    case kindstructure: data.handler = std::make_shared<OstrelObjectStructureHandler>(); break;
    default: break;
    }
}

OstrelObject::OstrelObject(const std::string& text) : kind(kindsimple) {
    settext(std::string_view(text), typetagnone);
}

OstrelObject::OstrelObject(std::string&& text) : kind(kindsimple) {
    settext(std::move(text), typetagnone);
}

OstrelObject::OstrelObject(double value) : kind(kindsimple) {
    // Only the text is kept, so whatever doubleval2str drops of the number is gone. The tag lets
    // isdouble answer true even when the text has no point.
    settext(vivuzaderez::doubleval2str(value, 6), typetagdouble);
}

OstrelObject::OstrelObject(OstrelDataHandlerPtr handler)
    : kind(objectkindofhandler(handler.get())) {
    data.handler = std::move(handler);
}

// Turns inline data into a handler holding the same text or number and the same tag. The method is
// const because what the value says does not change, only where it is kept. The handler is built
// first and placed second: it reads the very bytes that the shared pointer then overwrites.
void OstrelObject::makehandler() const {
    std::shared_ptr<OstrelObjectStringHandler> handler;
    if (form == formlong) {
        handler = makevalue<OstrelObjectStringHandler>(data.whole.value);
        handler->settypetag(data.whole.tag);
    } else {
        handler = makevalue<OstrelObjectStringHandler>(inlinetext(), inlinetag());
    }
    // Placement new, because no shared pointer lives in these bytes yet; assigning to one would
    // release whatever the old text bytes happen to look like.
    new (&data.handler) OstrelDataHandlerPtr(std::move(handler));
    form = formhandler;
}

// Switches an inline text to the number form when the number would print as exactly that text:
// "42" is switched, "007" stays a text. The text is copied out first because the number overlays
// it, and `form` changes last because inlinetag must still read the tag of the text form.
bool OstrelObject::learnlong(int64_t& value) const {
    const std::string text = inlinetext();
    if (!readcanonicallong(text, value) || !iscanonicallongtext(text)) return false;
    // The number's own text is the text: nobody can tell the two forms apart.
    data.whole = {value, inlinetag()};
    form = formlong;
    return true;
}

bool OstrelObject::readheldlongslow(int64_t& value) const {
    if (!isplaintext()) return false;
    const ValueTypeTag held = plaintag();
    // A text tagged as a string or a double is refused here even when it consists of digits; just
    // an untagged or long-tagged one counts as holding a whole number.
    return (held == typetagnone || held == typetaglong) && readlong(value);
}

// Takes the pointer by value, so the new handler is held before the old one is let go. That makes
// it possible to pass this value's own handler, or one that only the old handler kept alive.
// `kind` is left to the caller.
void OstrelObject::sethandler(OstrelDataHandlerPtr handler) {
    if (form == formhandler) {
        data.handler = std::move(handler);
        return;
    }
    new (&data.handler) OstrelDataHandlerPtr(std::move(handler));
    form = formhandler;
}

void OstrelObject::settext(std::string_view text, ValueTypeTag newtag) {
    // Both the length and the tag must fit into the inline form. The handler receives its own copy
    // of the text before the old data goes.
    if (!fitsinline(text) || !fitstexttag(newtag)) {
        sethandler(makevalue<OstrelObjectStringHandler>(std::string(text), newtag));
        return;
    }
    // The text may lie in the handler that goes.
    char bytes[sizeof data.text];
    std::copy_n(text.data(), text.size(), bytes);
    dropdata();
    std::copy_n(bytes, text.size(), data.text);
    // The last byte carries two things: the length in the low textcountbits bits and the tag in
    // the bits above them. Both were checked to fit, so neither can spill into the other.
    data.text[inlinetextcapacity] = static_cast<char>(text.size() | newtag << textcountbits);
    form = formtext;
}

// Worth its own overload for long texts: the string moves into the handler instead of being
// copied. A short text is copied inline and the caller's string stays as it was.
void OstrelObject::settext(std::string&& text, ValueTypeTag newtag) {
    if (fitsinline(text) && fitstexttag(newtag)) {
        settext(std::string_view(text), newtag);
        return;
    }
    sethandler(makevalue<OstrelObjectStringHandler>(std::move(text), newtag));
}

void OstrelObject::setlong(int64_t number, ValueTypeTag newtag) {
    // A handler held until now has to be released before the number overwrites the bytes of its
    // pointer.
    dropdata();
    data.whole = {number, newtag};
    form = formlong;
}

// Carries over kind, data and form, but not the name, the const flag or the l-value mark. A
// handler is moved out, which leaves the source with a null handler and its old kind; inline data
// is copied and the source stays whole. Callers that need the source afterwards must know which
// form it has.
void OstrelObject::takedata(OstrelObject& source) {
    if (&source == this) return;
    kind = source.kind;
    if (source.form == formhandler) {
        sethandler(std::move(source.data.handler));
        return;
    }
    dropdata();
    // One byte copy serves both inline forms, which relies on data.text spanning the number and
    // its tag as well.
    std::memcpy(data.text, source.data.text, sizeof data.text);
    form = source.form;
}

// Replaces this value's data with the source's plain text in the cheapest form that holds it. A
// known whole number goes inline even when the handler could be taken; next comes taking the
// handler, if `movable` says nobody else will look at the source; then a short text inline; last a
// copy of the handler. The source must be a plain text.
void OstrelObject::copyplaindata(OstrelObject& source, bool movable) {
    if (&source == this) return;
    kind = kindsimple;
    OstrelObjectStringHandler* plain = source.plainhandler();
    if (plain == nullptr) {
        takedata(source);
        return;
    }
    int64_t number = 0;
    const ValueTypeTag sourcetag = plain->tagvalue();
    if (plain->knownlong(number)) {
        setlong(number, sourcetag);
    } else if (movable) {
        sethandler(std::move(source.data.handler));
    } else if (fitsinline(plain->textref()) && fitstexttag(sourcetag)) {
        settext(std::string_view(plain->textref()), sourcetag);
    } else {
        sethandler(copyofhandler(*plain));
    }
}

// Unlike copyplaindata, the target handler stays the same object and just its content changes, so
// every value sharing it sees the new text.
void OstrelObject::writeplaininto(OstrelObjectStringHandler& target, bool movable) {
    if (OstrelObjectStringHandler* plain = plainhandler()) {
        target.assignfrom(*plain, movable);
    } else if (form == formlong) {
        target.assignlong(data.whole.value);
        // Set after the number, so that the source's tag is the one that stays.
        target.settypetag(data.whole.tag);
    } else {
        target.assigntext(inlinetext(), inlinetag());
    }
}

// Writes into an existing plain handler, visible to whoever shares it, and otherwise replaces the
// data. Neither the const flag nor the kind is looked at; ownplaintext is the test that covers
// both and ends the sharing.
void OstrelObject::assignplaintext(std::string&& text, ValueTypeTag newtag) {
    if (OstrelObjectStringHandler* plain = plainhandler()) {
        plain->assigntext(std::move(text), newtag);
        return;
    }
    settext(std::move(text), newtag);
}

// An inline value has no string to hand over, so its text is built anew and the value keeps it.
// With a plain handler the text is taken from the handler, and the value must not be counted on to
// hold it afterwards.
std::string OstrelObject::takeplaintext() {
    if (OstrelObjectStringHandler* plain = plainhandler()) return plain->taketext();
    return tostring();
}

OstrelObjectPtr OstrelObject::plaincopy() const {
    if (OstrelObjectStringHandler* plain = plainhandler()) return makeplaintextcopy(*plain);
    auto copy = makevalue<OstrelObject>(kindnull);
    // Casting const away is harmless only for inline data, which takedata copies without writing
    // to the source. From a handler it would move, so a value with some other handler must not
    // come here.
    copy->takedata(const_cast<OstrelObject&>(*this));
    return copy;
}

OstrelObjectPtr makeplaintextcopy(const OstrelObjectStringHandler& source) {
    // Starts as kindnull to avoid preparing an empty text that is replaced at once. None of the
    // setters below touch the kind, hence the assignment at the end.
    auto copy = makevalue<OstrelObject>(kindnull);
    int64_t number = 0;
    const ValueTypeTag tag = source.tagvalue();
    if (source.knownlong(number)) {
        copy->setlong(number, tag);
    } else if (fitsinline(source.textref()) && OstrelObject::fitstexttag(tag)) {
        copy->settext(std::string_view(source.textref()), tag);
    } else {
        copy->sethandler(copyofhandler(source));
    }
    copy->kind = kindsimple;
    return copy;
}

namespace {

[[noreturn, gnu::cold]] void refusenameaddress() {
    // Not seen on 64-bit Linux (see nameblock); refused rather than kept wrong.
    throw std::bad_alloc();
}

}  // namespace

// The value must not have a block yet: the new address takes the place of the old one, which
// nobody would release.
OstrelObject::NameBlock& OstrelObject::makenameblock(std::string_view text) {
    auto* block = new (allocatevalueblock(sizeof(NameBlock))) NameBlock{std::string(text)};
    // When the address cannot be kept, the block is taken apart by hand before the throw. Memory
    // from allocatevalueblock has to go back through releasevalueblock with the same size, after
    // an explicit destructor call.
    if (!keepnameblock(block)) {
        block->~NameBlock();
        releasevalueblock(block, sizeof(NameBlock));
        refusenameaddress();
    }
#if VIVUZADEREZ_ADDRESS_SANITIZER
    // The value keeps the block's address in a form the leak checker cannot follow; the value
    // itself is still checked, and it releases the block.
    __lsan_ignore_object(block);
#endif
    return *block;
}

// The caller must know that a block exists, as there is no null check. The stored address is not
// reset, so the name must not be read afterwards.
void OstrelObject::releasename() noexcept {
    NameBlock* block = nameblock();
    block->~NameBlock();
    releasevalueblock(block, sizeof(NameBlock));
}

// One lasting empty string, so that a reference to a name can be returned without making a block.
const std::string& OstrelObject::nonamestring() {
    static const std::string none;
    return none;
}

OstrelObject::NameBlock& OstrelObject::namestorage() {
    if (NameBlock* block = nameblock()) return *block;
    return makenameblock(std::string_view());
}

// Apart from setname, so that setname's common case (a first name) needs no frame of its own.
[[gnu::noinline]] void OstrelObject::rename(NameBlock& block, std::string_view text) {
    // The stamp returns to 0 whenever an existing text is replaced, here and in the moving
    // setname; the two have to stay alike.
    block.changestamp = 0;
    block.text.assign(text);
}

void OstrelObject::setname(std::string_view newname) {
    // An existing block is kept even when the new name is empty. A nameless value given an empty
    // name gets no block, so unnamed values cost no allocation.
    if (NameBlock* block = nameblock()) {
        rename(*block, newname);
    } else if (!newname.empty()) {
        // The first name: the block is made holding it, not made empty and then written.
        makenameblock(newname);
    }
}

void OstrelObject::setname(std::string&& newname) {
    NameBlock* block = nameblock();
    if (block == nullptr && newname.empty()) return;
    NameBlock& storage = block ? *block : namestorage();
    storage.changestamp = 0;
    storage.text = std::move(newname);
}

// Inline data is copied without making a handler on either side. A kindnull value gives a new null
// object even if it holds a handler, and so does one whose handler is missing.
OstrelObjectPtr OstrelObject::duplicate() const {
    if (form != formhandler) return plaincopy();
    if (kind != kindnull && data.handler) return data.handler->duplicate();
    return makenullobject();
}

// Inline data can't be live: it is the value's own text, not one kept elsewhere.
bool OstrelObject::islive() const {
    return form == formhandler && data.handler && data.handler->islive();
}

void OstrelObject::settypetag(ValueTypeTag newtag) {
    // The number form has a whole field for its tag, so any tag fits. The text form has only the
    // spare bits of its last byte.
    if (form == formlong) {
        data.whole.tag = newtag;
        return;
    }
    if (form == formtext && fitstexttag(newtag)) {
        // The mask keeps the length in the low bits while the tag above it is replaced; the text
        // bytes are not touched.
        data.text[inlinetextcapacity] = static_cast<char>(
            (textcountbyte() & ((1 << textcountbits) - 1)) | newtag << textcountbits);
        return;
    }
    // A tag too large for the inline text needs a handler, so the value is given one by
    // getdatahandler. A value without any handler drops the tag silently.
    if (const OstrelDataHandlerPtr& handler = getdatahandler()) handler->settypetag(newtag);
}

ValueTypeTag OstrelObject::gettypetag() const {
    if (form != formhandler) return inlinetag();
    ValueTypeTag handlertag = typetagnone;
    if (data.handler && data.handler->gettypetag(handlertag)) return handlertag;
    return typetagnone;
}

// Must succeed before data.handler is used: for an inline value those bytes are text or a number,
// not a pointer. The kind is tested first for that reason, and a null handler gets its own
// message.
bool OstrelObject::checkvector(std::string& error) const {
    if (kind != kindvector) return fail("vector expected", error);
    if (!data.handler) return fail(invalidhandler, error);
    return true;
}

bool OstrelObject::checkstructure(std::string& error) const {
    if (kind != kindstructure) return fail("structure expected", error);
    if (!data.handler) return fail(invalidhandler, error);
    return true;
}

bool OstrelObject::vectorsize(int64_t& size, std::string& error) const {
    // Set before the check, so a caller that ignores the return value sees an empty vector.
    size = 0;
    if (!checkvector(error)) return false;
    return data.handler->vectorsize(size, error);
}

bool OstrelObject::accessvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error) {
    // Emptied first, so that a failure can't leave an element from an earlier call in `result`.
    // The other element and member getters do the same.
    result.reset();
    if (!checkvector(error)) return false;
    return data.handler->accessvectorelement(index, result, error);
}

bool OstrelObject::getvectorelement(int64_t index, OstrelObjectPtr& result,
                                    std::string& error) const {
    result.reset();
    if (!checkvector(error)) return false;
    return data.handler->getvectorelement(index, result, error);
}

bool OstrelObject::getvectorelements(OstrelObjectList& list, std::string& error) const {
    if (!checkvector(error)) {
        list.clear();
        return false;
    }
    return data.handler->getvectorelements(list, error);
}

bool OstrelObject::pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                                     std::string& error) {
    // No text on purpose: callers check the kind before they push.
    if (kind != kindvector) return false;
    if (!data.handler) return fail(invalidhandler, error);
    return data.handler->pushvectorelement(value, byreference, error);
}

bool OstrelObject::popvectorelement(OstrelObjectPtr& result, std::string& error) {
    result.reset();
    if (!checkvector(error)) return false;
    return data.handler->popvectorelement(result, error);
}

bool OstrelObject::insertvectorelement(int64_t index, const OstrelObjectPtr& value,
                                       std::string& error) {
    // As with push, a wrong kind returns false and leaves `error` as it was. Index 0 is accepted,
    // and the upper end is left to the handler.
    if (kind != kindvector) return false;
    if (index < 0) return fail("index must be a positive integer value", error);
    if (!data.handler) return fail(invalidhandler, error);
    return data.handler->insertvectorelement(index, value, error);
}

bool OstrelObject::removevectorelements(int64_t first, int64_t last, std::string& error) {
    if (!checkvector(error)) return false;
    return data.handler->removevectorelements(first, last, error);
}

bool OstrelObject::accessstructuremember(const std::string& membername, OstrelObjectPtr& result,
                                         std::string& error) {
    result.reset();
    if (!checkstructure(error)) return false;
    return data.handler->accessstructuremember(membername, result, error);
}

bool OstrelObject::getstructurefields(std::vector<std::string>& names, std::string& error) const {
    // No kind check here or in getstructuremember: whatever handler the value has is asked and
    // decides itself whether it has fields. accessing, inserting and removing members do insist on
    // kindstructure.
    const OstrelDataHandlerPtr& handler = getdatahandler();
    if (!handler) {
        names.clear();
        return fail(invalidhandler, error);
    }
    return handler->getstructurefields(names, error);
}

bool OstrelObject::getstructuremember(const std::string& membername, OstrelObjectPtr& result,
                                      std::string& error) const {
    result.reset();
    const OstrelDataHandlerPtr& handler = getdatahandler();
    if (!handler) return fail(invalidhandler, error);
    return handler->getstructuremember(membername, result, error);
}

bool OstrelObject::insertstructuremember(const std::string& membername,
                                         const OstrelObjectPtr& value, std::string& error) {
    if (!checkstructure(error)) return false;
    return data.handler->insertstructuremember(membername, value, error);
}

bool OstrelObject::removestructuremember(const std::string& membername, std::string& error) {
    if (!checkstructure(error)) return false;
    return data.handler->removestructuremember(membername, error);
}

void OstrelObject::normalize() {
    // The text of a whole number is canonical already.
    if (form == formlong) return;
    if (form == formhandler) {
        if (data.handler) data.handler->normalize();
        return;
    }
    // What the plain handler does with the same text and tag.
    if (inlinetag() != typetagnone) return;
    std::string normalized;
    // An untagged "007" becomes "7" and "1e-3" becomes "0.001"; a text that stays the same is not
    // written again.
    if (normalizenumbertextchanges(inlinetext(), normalized))
        settext(std::move(normalized), typetagnone);
}

std::string OstrelObject::debuginfo() const {
    std::string info = "OBJECT TYPE=";
    info += objectkindname(getkind());
    if (lvalue) info += " L-VALUE";
    if (!getname().empty()) {
        info += " NAME=";
        info += getname();
    }
    // Asking for the handler gives an inline value one, so printing a value can change its form,
    // though not its text or tag.
    const OstrelDataHandlerPtr& handler = getdatahandler();
    if (!handler) {
        info += " data=null";
        return info;
    }
    info += " data=0x";
    info += hexaddress(handler.get());
    info += ' ';
    info += handler->debuginfo();
    return info;
}

std::string OstrelObject::tostring() const {
    if (kind == kindnull) return {};
    if (form == formlong) {
        // The longest 64-bit number, -9223372036854775808, has 20 characters, so to_chars can't
        // run out of room and its error code needs no test.
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), data.whole.value);
        return std::string(digits, written.ptr);
    }
    if (form == formtext) return inlinetext();
    // A missing handler shows up as the value's text here, not as an error.
    if (!data.handler) return invalidhandler;
    if (kind == kindsimple && !asplainstringhandler(data.handler.get()) && data.handler->islive())
        // A text that lives elsewhere can fail to be read (a key gone from a module's map).
        return readtextorthrow(*data.handler);
    return data.handler->tostring();
}

std::string OstrelObject::toliteral() const {
    if (kind == kindnull) return {};
    if (form != formhandler) {
        // The plain handler's literal of the same text and tag, without making one to keep.
        OstrelObjectStringHandler same(tostring(), inlinetag());
        return same.toliteral();
    }
    if (!data.handler) return invalidhandler;
    return data.handler->toliteral();
}

bool OstrelObject::getbool() const {
    // A text that is no boolean token counts as false, and so does the empty text of a null value.
    // No normalisation takes place.
    bool value = false;
    return readbooltoken(tostring(), value) && value;
}

namespace {

// 1 or 0 when the tag decides, -1 when the text must. Tags 1 to 3 are never numbers; a
// number tag answers for its own test only.
int numberbytag(ValueTypeTag tag, bool longcounts, bool doublecounts) {
    switch (tag) {
    case typetagstring:
    case typetagvector:
    case typetagstructure: return 0;
    case typetaglong: return longcounts ? 1 : -1;
    case typetagdouble: return doublecounts ? 1 : -1;
    default: return -1;
    }
}

}  // namespace

// The common path of the three tests: kind, then tag, then text. With the text "5" tagged
// typetagdouble, isdouble is true by the tag alone, while islong finds the tag undecided and goes
// on to the text, which answers true as well. A tag such as typetagstring ends the matter with
// false, whatever the digits say.
bool OstrelObject::numbertest(const NumberTest& test) const {
    if (kind != kindsimple) return false;
    if (form != formhandler) {
        const int bytag = numberbytag(inlinetag(), test.longcounts, test.doublecounts);
        if (bytag >= 0) return bytag == 1;
        // A whole number's text is its canonical decimal form.
        return form == formlong ? test.longanswer : test.text(tostring());
    }
    if (!data.handler) return false;
    ValueTypeTag handlertag = typetagnone;
    if (data.handler->gettypetag(handlertag)) {
        const int bytag = numberbytag(handlertag, test.longcounts, test.doublecounts);
        if (bytag >= 0) return bytag == 1;
    }
    // The text as it is, without normalisation; a plain handler answers from what it has
    // already worked out about its text.
    if (OstrelObjectStringHandler* plain = asplainstringhandler(data.handler.get()))
        return (plain->*test.cached)();
    return test.text(data.handler->tostring());
}

bool OstrelObject::isnumber() const {
    static constexpr NumberTest test{true, true, true, &OstrelObjectStringHandler::textisnumber,
                                     isnumbertext};
    return numbertest(test);
}

bool OstrelObject::isdouble() const {
    static constexpr NumberTest test{false, true, false, &OstrelObjectStringHandler::textisdouble,
                                     isdoubletext};
    return numbertest(test);
}

bool OstrelObject::islong() const {
    static constexpr NumberTest test{true, false, true, &OstrelObjectStringHandler::textislong,
                                     islongtext};
    return numbertest(test);
}

// True means the text may now be changed in place without another value noticing. Named, const and
// live values are refused. A plain handler that others hold is replaced by a private copy, which
// is why a question about the value can change its data pointer.
bool OstrelObject::ownplaintext() {
    if (kind != kindsimple || !hasdata() || !getname().empty() || constflag) return false;
    if (form != formhandler) return true;
    const OstrelObjectStringHandler* plain = asplainstringhandler(data.handler.get());
    if (plain == nullptr) return false;
    if (data.handler.use_count() != 1) data.handler = copyofhandler(*plain);
    return true;
}

// Asks for the exact class, so a handler derived from OstrelObjectVectorHandler answers false. The
// order matters: typeid looks at the object behind the pointer, so isunsharedbare has to pass
// first.
bool OstrelObject::isunsharedplainvector() const {
    return kind == kindvector && isunsharedbare() &&
           typeid(*data.handler) == typeid(OstrelObjectVectorHandler);
}

void OstrelObject::setnull() {
    // Only this value lets go of its handler; others that share it keep their content. The name
    // stays, and the const flag is for the caller to check.
    sethandler(nullptr);
    kind = kindnull;
}

bool OstrelObject::setstring(const std::string& text, std::string& error) {
    if (constflag) return fail(constmessage, error);
    if (form != formhandler || !data.handler) {
        // The tag stays as it was, as the plain handler keeps it; a value without data gets
        // tag 0.
        settext(std::string_view(text), form != formhandler ? inlinetag() : typetagnone);
        kind = kindsimple;
        error.clear();
        return true;
    }
    // The kind changes only when the handler takes the text: a vector or
    // structure that refuses stays what it was.
    if (!data.handler->setstring(text, error)) return false;
    kind = kindsimple;
    return true;
}

bool OstrelObject::assignreference(const OstrelObjectPtr& value, std::string& error) {
    if (constflag) return fail(constmessage, error);
    if (!value) return fail("cannot assign null reference", error);
    // All four conditions are needed. A second holder, an l-value or a name would mean that
    // somebody can still reach the source and expects to see later changes through it.
    if (value.use_count() == 1 && !value->islvalue() && value->hasinlinedata() &&
        !value->hasname()) {
        // An r-value copy that only the caller holds (a new variable's value) is consumed
        // here: nobody is left to see the sharing, so its data is taken as it is, without a
        // handler.
        takedata(*value);
        error.clear();
        return true;
    }
    // Sharing needs a handler, also for a value whose data is inline.
    const OstrelDataHandlerPtr& handler = value->getdatahandler();
    kind = value->kind;
    // From here both values hold the same handler, so a simple text assigned to one in place is
    // seen through the other. Passing by value makes assigning a value to itself harmless.
    sethandler(handler);
    error.clear();
    return true;
}

// The assignment of a plain text, without making the r-value copy that the general rule
// describes: the copy would be a new plain text with the same text and tag, so its text and
// tag are written directly. When nobody else can see the source (the caller handed over its
// last reference), its text or its whole handler is taken over.
bool OstrelObject::assignsimple(OstrelObjectPtr& value, std::string& error) {
    OstrelObject& source = *value;
    // assign takes its argument by value, so a count of 1 means the caller gave up its own
    // reference. The handler must be unshared too, or another value would lose its text.
    const bool unique = value.use_count() == 1 && !source.sharesdata();
    if (form == formhandler && data.handler && kind != kindnull && kind != kindvector &&
        kind != kindstructure) {
        // In place, into this value's own handler, which others may share.
        if (source.form == formhandler && data.handler == source.data.handler) {
            error.clear();
            return true;
        }
        if (OstrelObjectStringHandler* target = asplainstringhandler(data.handler.get())) {
            source.writeplaininto(*target, unique);
            error.clear();
            return true;
        }
        // For a simple value whose handler is not a plain one: the handler may refuse the text,
        // and then the tag stays untouched as well. `storage` gives plaintextref a place for a
        // text it has to build and must outlive the call.
        std::string storage;
        if (!data.handler->setstring(source.plaintextref(storage), error)) return false;
        data.handler->settypetag(source.plaintag());
        error.clear();
        return true;
    }
    // The target was null, inline, or a vector or structure. Its data is replaced, not written
    // through: if two values share a vector and one is assigned "x", the other still has the
    // vector.
    copyplaindata(source, unique);
    error.clear();
    return true;
}

bool OstrelObject::assign(OstrelObjectPtr value, std::string& error) {
    // Tested before anything is copied or taken over, so a refused assignment leaves both sides as
    // they were.
    if (constflag) return fail(constmessage, error);
    if (value && value->copyreference()) return assignreference(value, error);
    if (value && value->isplaintext()) return assignsimple(value, error);

    // Throws when the copy is refused.
    OstrelObjectPtr copy = takervalueobject(std::move(value));
    if (hasdata() && copy) {
        const ObjectKind copykind = copy->getkind();
        // Decides between replacing this value's data and writing into its handler. Containers on
        // either side always mean replacing, since a handler can't turn from a text into a vector
        // for those who share it.
        const bool takeover = kind == kindnull || kind == kindvector || kind == kindstructure ||
                              copykind == kindvector || copykind == kindstructure;
        // Null is not written through a shared handler: this value becomes null and the others
        // keep their text.
        if (!takeover && copykind == kindnull) {
            setnull();
        } else if (!takeover && copykind == kindsimple && form == formhandler) {
            // In place: a live simple target sees the text and the tag.
            if (!data.handler->setstring(copy->tostring(), error)) return false;
            // The tag is written separately because setting a string keeps the old one; after a
            // refused text it is not reached.
            data.handler->settypetag(copy->gettypetag());
        } else {
            takedata(*copy);
        }
    } else if (copy) {
        takedata(*copy);
    } else {
        // A null pointer as the source makes the value null and counts as success.
        setnull();
    }
    error.clear();
    return true;
}

}  // namespace ostrel
