// The script value: construction, the kind checks in front of the handler's
// operations, the number and boolean tests, and assignment.
#include "engine/values/object.h"

#include <memory>
#include <new>
#include <typeinfo>

#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/scripterror.h"
#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"
#include "engine/values/valueblocks.h"
#include "engine/values/vectorhandler.h"
#include "utility/numbertext.h"

namespace ostrel {

namespace {

const char* const constmessage = "const object must not be changed";
const char* const invalidhandler = "invalid datahandler";

bool fail(const char* message, std::string& error) {
    error = message;
    return false;
}

std::string hexaddress(const void* address) {
    static const char digits[] = "0123456789ABCDEF";
    auto value = reinterpret_cast<uintptr_t>(address);
    std::string text(sizeof(uintptr_t) * 2, '0');
    for (size_t i = text.size(); i-- > 0; value >>= 4) text[i] = digits[value & 0xF];
    return text;
}

// A text that lives elsewhere can fail to be read (a key gone from a module's map): the failure
// is the script's error, never a text that could be taken for the value.
std::string livetext(OstrelDataHandler& handler) {
    std::string text;
    std::string error;
    if (!handler.getstring(text, error)) throw OstrelErrorException(error);
    return text;
}

}  // namespace

const char* objectkindname(ObjectKind kind) {
    switch (kind) {
    case kindnull: return "undef";
    case kindsimple: return "string";
    case kindvector: return "vector";
    case kindstructure: return "structure";
    }
    return "unknowntype";
}

ObjectKind objectkindofhandler(const OstrelDataHandler* handler) {
    if (!handler) return kindnull;
    if (handler->isstructure()) return kindstructure;
    if (handler->isvector()) return kindvector;
    if (handler->isstring()) return kindsimple;
    return kindnull;
}

OstrelObject::OstrelObject(ObjectKind objectkind) : kind(objectkind) {
    switch (objectkind) {
    case kindsimple: datahandler = makevalue<OstrelObjectStringHandler>(); break;
    case kindvector: datahandler = std::make_shared<OstrelObjectVectorHandler>(); break;
    case kindstructure: datahandler = std::make_shared<OstrelObjectStructureHandler>(); break;
    default: break;
    }
}

OstrelObject::OstrelObject(const std::string& text)
    : kind(kindsimple), datahandler(makevalue<OstrelObjectStringHandler>(text)) {}

OstrelObject::OstrelObject(std::string&& text)
    : kind(kindsimple), datahandler(makevalue<OstrelObjectStringHandler>(std::move(text))) {}

OstrelObject::OstrelObject(double value)
    : kind(kindsimple),
      datahandler(makevalue<OstrelObjectStringHandler>(vivuzaderez::doubleval2str(value, 6),
                                                       typetagdouble)) {}

OstrelObject::OstrelObject(OstrelDataHandlerPtr handler)
    : kind(objectkindofhandler(handler.get())), datahandler(std::move(handler)) {}

void OstrelObject::NameRelease::operator()(std::string* text) const noexcept {
    text->~basic_string();
    releasevalueblock(text, sizeof(std::string));
}

const std::string& OstrelObject::nonamestring() {
    static const std::string none;
    return none;
}

std::string& OstrelObject::namestorage() {
    if (!name) name.reset(new (allocatevalueblock(sizeof(std::string))) std::string());
    return *name;
}

void OstrelObject::setname(std::string_view newname) {
    changestamp = 0;
    if (name) {
        name->assign(newname);
    } else if (!newname.empty()) {
        // The first name: the block is made holding it, not made empty and then written.
        name.reset(new (allocatevalueblock(sizeof(std::string))) std::string(newname));
    }
}

void OstrelObject::setname(std::string&& newname) {
    changestamp = 0;
    if (name || !newname.empty()) namestorage() = std::move(newname);
}

OstrelObjectPtr OstrelObject::duplicate() const {
    if (kind != kindnull && datahandler) return datahandler->duplicate();
    return makenullobject();
}

bool OstrelObject::islive() const {
    return datahandler && datahandler->islive();
}

void OstrelObject::settypetag(ValueTypeTag tag) {
    if (datahandler) datahandler->settypetag(tag);
}

ValueTypeTag OstrelObject::gettypetag() const {
    ValueTypeTag tag = typetagnone;
    if (datahandler && datahandler->gettypetag(tag)) return tag;
    return typetagnone;
}

bool OstrelObject::checkvector(std::string& error) const {
    if (kind != kindvector) return fail("vector expected", error);
    if (!datahandler) return fail(invalidhandler, error);
    return true;
}

bool OstrelObject::checkstructure(std::string& error) const {
    if (kind != kindstructure) return fail("structure expected", error);
    if (!datahandler) return fail(invalidhandler, error);
    return true;
}

bool OstrelObject::vectorsize(int64_t& size, std::string& error) const {
    size = 0;
    if (!checkvector(error)) return false;
    return datahandler->vectorsize(size, error);
}

bool OstrelObject::accessvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error) {
    result.reset();
    if (!checkvector(error)) return false;
    return datahandler->accessvectorelement(index, result, error);
}

bool OstrelObject::getvectorelement(int64_t index, OstrelObjectPtr& result,
                                    std::string& error) const {
    result.reset();
    if (!checkvector(error)) return false;
    return datahandler->getvectorelement(index, result, error);
}

bool OstrelObject::getvectorelements(OstrelObjectList& list, std::string& error) const {
    if (!checkvector(error)) {
        list.clear();
        return false;
    }
    return datahandler->getvectorelements(list, error);
}

bool OstrelObject::pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                                     std::string& error) {
    // No text on purpose: callers check the kind before they push.
    if (kind != kindvector) return false;
    if (!datahandler) return fail(invalidhandler, error);
    return datahandler->pushvectorelement(value, byreference, error);
}

bool OstrelObject::popvectorelement(OstrelObjectPtr& result, std::string& error) {
    result.reset();
    if (!checkvector(error)) return false;
    return datahandler->popvectorelement(result, error);
}

bool OstrelObject::insertvectorelement(int64_t index, const OstrelObjectPtr& value,
                                       std::string& error) {
    if (kind != kindvector) return false;
    if (index < 0) return fail("index must be a positive integer value", error);
    if (!datahandler) return fail(invalidhandler, error);
    return datahandler->insertvectorelement(index, value, error);
}

bool OstrelObject::removevectorelements(int64_t first, int64_t last, std::string& error) {
    if (!checkvector(error)) return false;
    return datahandler->removevectorelements(first, last, error);
}

bool OstrelObject::accessstructuremember(const std::string& membername, OstrelObjectPtr& result,
                                         std::string& error) {
    result.reset();
    if (!checkstructure(error)) return false;
    return datahandler->accessstructuremember(membername, result, error);
}

bool OstrelObject::getstructurefields(std::vector<std::string>& names, std::string& error) const {
    if (!datahandler) {
        names.clear();
        return fail(invalidhandler, error);
    }
    return datahandler->getstructurefields(names, error);
}

bool OstrelObject::getstructuremember(const std::string& membername, OstrelObjectPtr& result,
                                      std::string& error) const {
    result.reset();
    if (!datahandler) return fail(invalidhandler, error);
    return datahandler->getstructuremember(membername, result, error);
}

bool OstrelObject::insertstructuremember(const std::string& membername,
                                         const OstrelObjectPtr& value, std::string& error) {
    if (!checkstructure(error)) return false;
    return datahandler->insertstructuremember(membername, value, error);
}

bool OstrelObject::removestructuremember(const std::string& membername, std::string& error) {
    if (!checkstructure(error)) return false;
    return datahandler->removestructuremember(membername, error);
}

void OstrelObject::normalize() {
    if (datahandler) datahandler->normalize();
}

std::string OstrelObject::debuginfo() const {
    std::string info = "OBJECT TYPE=";
    info += objectkindname(kind);
    if (lvalue) info += " L-VALUE";
    if (!getname().empty()) {
        info += " NAME=";
        info += getname();
    }
    if (!datahandler) {
        info += " data=null";
        return info;
    }
    info += " data=0x";
    info += hexaddress(datahandler.get());
    info += ' ';
    info += datahandler->debuginfo();
    return info;
}

std::string OstrelObject::tostring() const {
    if (kind == kindnull) return {};
    if (!datahandler) return invalidhandler;
    if (kind == kindsimple && !asplainstringhandler(datahandler.get()) && datahandler->islive())
        return livetext(*datahandler);
    return datahandler->tostring();
}

std::string OstrelObject::toliteral() const {
    if (kind == kindnull) return {};
    if (!datahandler) return invalidhandler;
    return datahandler->toliteral();
}

bool OstrelObject::getbool() const {
    bool value = false;
    return readbooltoken(tostring(), value) && value;
}

namespace {

// 1 or 0 when the handler's tag decides, -1 when the text must. Tags 1 to 3
// are never numbers; a number tag answers for its own test only.
int numberbytag(OstrelDataHandler& handler, bool longcounts, bool doublecounts) {
    ValueTypeTag tag = typetagnone;
    if (!handler.gettypetag(tag)) return -1;
    switch (tag) {
    case typetagstring:
    case typetagvector:
    case typetagstructure: return 0;
    case typetaglong: return longcounts ? 1 : -1;
    case typetagdouble: return doublecounts ? 1 : -1;
    default: return -1;
    }
}

// The text as it is, without normalisation; a plain handler answers from what it has
// already worked out about its text.
bool numbertext(OstrelDataHandler& handler, bool (OstrelObjectStringHandler::*cached)(),
                bool (*test)(const std::string&)) {
    if (OstrelObjectStringHandler* plain = asplainstringhandler(&handler))
        return (plain->*cached)();
    return test(handler.tostring());
}

}  // namespace

bool OstrelObject::isnumber() const {
    if (kind != kindsimple || !datahandler) return false;
    int bytag = numberbytag(*datahandler, true, true);
    return bytag >= 0
               ? bytag == 1
               : numbertext(*datahandler, &OstrelObjectStringHandler::textisnumber, isnumbertext);
}

bool OstrelObject::isdouble() const {
    if (kind != kindsimple || !datahandler) return false;
    int bytag = numberbytag(*datahandler, false, true);
    return bytag >= 0
               ? bytag == 1
               : numbertext(*datahandler, &OstrelObjectStringHandler::textisdouble, isdoubletext);
}

bool OstrelObject::islong() const {
    if (kind != kindsimple || !datahandler) return false;
    int bytag = numberbytag(*datahandler, true, false);
    return bytag >= 0
               ? bytag == 1
               : numbertext(*datahandler, &OstrelObjectStringHandler::textislong, islongtext);
}

bool OstrelObject::ownplaintext() {
    if (kind != kindsimple || !datahandler || !getname().empty() || constflag) return false;
    const OstrelObjectStringHandler* plain = asplainstringhandler(datahandler.get());
    if (plain == nullptr) return false;
    if (datahandler.use_count() != 1) datahandler = copyofhandler(*plain);
    return true;
}

bool OstrelObject::isunsharedplainvector() const {
    return kind == kindvector && isunsharedbare() &&
           typeid(*datahandler) == typeid(OstrelObjectVectorHandler);
}

void OstrelObject::setnull() {
    datahandler.reset();
    kind = kindnull;
}

bool OstrelObject::setstring(const std::string& text, std::string& error) {
    if (constflag) return fail(constmessage, error);
    if (!datahandler) {
        datahandler = makevalue<OstrelObjectStringHandler>(text);
        kind = kindsimple;
        error.clear();
        return true;
    }
    // The kind changes only when the handler takes the text: a vector or
    // structure that refuses stays what it was.
    if (!datahandler->setstring(text, error)) return false;
    kind = kindsimple;
    return true;
}

bool OstrelObject::assignreference(const OstrelObjectPtr& value, std::string& error) {
    if (constflag) return fail(constmessage, error);
    if (!value) return fail("cannot assign null reference", error);
    kind = value->kind;
    datahandler = value->datahandler;
    error.clear();
    return true;
}

// The assignment of a simple value over the plain string handler, without
// making the r-value copy that the general rule describes: the copy would be
// a new plain handler with the same text and tag, so its text and tag are
// written directly. When nobody else can see the source (the caller handed
// over its last reference), its text or its whole handler is taken over.
bool OstrelObject::assignsimple(OstrelObjectPtr& value, std::string& error) {
    auto* source = static_cast<OstrelObjectStringHandler*>(value->datahandler.get());
    const bool unique = value.use_count() == 1 && value->datahandler.use_count() == 1;
    if (datahandler && kind != kindnull && kind != kindvector && kind != kindstructure) {
        // In place, into this value's own handler.
        if (datahandler.get() == source) {
            error.clear();
            return true;
        }
        if (OstrelObjectStringHandler* target = asplainstringhandler(datahandler.get())) {
            target->assignfrom(*source, unique);
            error.clear();
            return true;
        }
        if (!datahandler->setstring(source->textref(), error)) return false;
        datahandler->settypetag(source->tagvalue());
        error.clear();
        return true;
    }
    if (unique) {
        datahandler = std::move(value->datahandler);
    } else {
        auto copy = makevalue<OstrelObjectStringHandler>();
        copy->assignfrom(*source, false);
        datahandler = std::move(copy);
    }
    kind = kindsimple;
    error.clear();
    return true;
}

bool OstrelObject::assign(OstrelObjectPtr value, std::string& error) {
    if (constflag) return fail(constmessage, error);
    if (value && value->copyreference()) return assignreference(value, error);
    if (value && value->kind == kindsimple && asplainstringhandler(value->datahandler.get()))
        return assignsimple(value, error);

    // Throws when the copy is refused.
    OstrelObjectPtr copy = takervalueobject(std::move(value));
    if (datahandler && copy) {
        const ObjectKind copykind = copy->kind;
        const bool takeover = kind == kindnull || kind == kindvector || kind == kindstructure ||
                              copykind == kindvector || copykind == kindstructure;
        if (!takeover && copykind == kindnull) {
            setnull();
        } else if (!takeover && copykind == kindsimple) {
            // In place: a live simple target sees the text and the tag.
            if (!datahandler->setstring(copy->tostring(), error)) return false;
            datahandler->settypetag(copy->gettypetag());
        } else {
            datahandler = std::move(copy->datahandler);
            kind = copykind;
        }
    } else if (copy) {
        datahandler = std::move(copy->datahandler);
        kind = copy->kind;
    } else {
        setnull();
    }
    error.clear();
    return true;
}

}  // namespace ostrel
