// OstrelObject: the one type of every script value (a variable's cell, a
// vector element, a structure member, an argument, a result). Always held by a
// shared pointer; an empty pointer means "no value at all" and differs from a
// value of kind null. The value keeps a kind, a name, two flags and a shared
// data handler, and forwards every operation on its data to that handler after
// its own kind checks. Assignment semantics live here:
//
//   assign           copies: a simple value's text and tag are written into
//                    a simple target's own handler; anything else replaces
//                    the target's handler by an r-value copy; a source whose
//                    handler copies by reference is shared instead.
//   assignreference  shares the source's handler (and takes its kind).
//
// Neither touches the name, the l-value flag or the constant flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/values/datahandler.h"
#include "engine/values/simplevalues.h"
#include "engine/values/valueblocks.h"

namespace ostrel {

// "undef", "string", "vector", "structure", else "unknowntype".
const char* objectkindname(ObjectKind kind);

// The kind a value over this handler takes: structure, vector and string
// tests in this order; no shape (or no handler) is null.
ObjectKind objectkindofhandler(const OstrelDataHandler* handler);

class OstrelObject final {
public:
    // Kind 1 gets an empty text (tag 0), 2 an empty vector, 3 an empty
    // structure; any other kind gets no handler.
    explicit OstrelObject(ObjectKind kind);
    // A simple value holding the text, tag 0.
    explicit OstrelObject(const std::string& text);
    explicit OstrelObject(std::string&& text);
    // The double in fixed notation with 6 decimals, tag 5.
    explicit OstrelObject(double value);
    // The decimal text, tag 4. Inline, as every operation with a whole-number result makes one.
    explicit OstrelObject(int64_t value)
        : kind(kindsimple), datahandler(makevalue<OstrelObjectStringHandler>(value)) {}
    // Over the given handler, shared; the kind comes from the handler.
    explicit OstrelObject(OstrelDataHandlerPtr handler);
    OstrelObject(const OstrelObject&) = delete;
    OstrelObject& operator=(const OstrelObject&) = delete;
    // Members go in reverse order: the handler first, then the name.
    ~OstrelObject() = default;

    const std::string& getname() const { return name ? *name : nonamestring(); }
    bool hasname() const { return name && !name->empty(); }
    void setname(std::string_view newname);
    void setname(const std::string& newname) { setname(std::string_view(newname)); }
    void setname(const char* newname) { setname(std::string_view(newname)); }
    void setname(std::string&& newname);
    // setname with an empty name: no call for what is mostly a check.
    void clearname() {
        changestamp = 0;
        if (name) name->clear();
    }
    // Which record of changed variable names already holds this value's name: set by the
    // context that records it, forgotten when the name changes (0: none).
    uint32_t getchangestamp() const { return changestamp; }
    void setchangestamp(uint32_t stamp) { changestamp = stamp; }

    OstrelObjectPtr duplicate() const;
    bool islive() const;
    // Inline: every argument asks it, and a plain text (nearly every argument) never shares.
    bool copyreference() const {
        return datahandler && asplainstringhandler(datahandler.get()) == nullptr &&
               datahandler->copyreference();
    }
    void settypetag(ValueTypeTag tag);
    ValueTypeTag gettypetag() const;

    bool vectorsize(int64_t& size, std::string& error) const;
    bool accessvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error);
    bool getvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error) const;
    bool getvectorelements(OstrelObjectList& list, std::string& error) const;
    // On a value that is no vector: false with the error text untouched.
    bool pushvectorelement(const OstrelObjectPtr& value, bool byreference, std::string& error);
    bool popvectorelement(OstrelObjectPtr& result, std::string& error);
    // On a value that is no vector: false with the error text untouched.
    bool insertvectorelement(int64_t index, const OstrelObjectPtr& value, std::string& error);
    bool removevectorelements(int64_t first, int64_t last, std::string& error);

    bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                               std::string& error);
    // No kind check: on a simple value the handler's default answers.
    bool getstructurefields(std::vector<std::string>& names, std::string& error) const;
    bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                            std::string& error) const;
    bool insertstructuremember(const std::string& name, const OstrelObjectPtr& value,
                               std::string& error);
    bool removestructuremember(const std::string& name, std::string& error);

    void normalize();
    std::string debuginfo() const;
    // The text of a live simple value (one a module keeps) is read afresh; a read that fails
    // throws OstrelErrorException with the read's error instead of giving a text.
    std::string tostring() const;
    std::string toliteral() const;
    // The text read as one boolean token; anything but blanks behind it is false.
    bool getbool() const;
    bool isnull() const { return kind == kindnull; }
    bool isnumber() const;
    bool isdouble() const;
    bool islong() const;
    bool islvalue() const { return lvalue; }
    bool isconst() const { return constflag; }
    void setconst(bool flag) { constflag = flag; }
    const OstrelDataHandlerPtr& getdatahandler() const { return datahandler; }
    // Asks the processor to start fetching this value's handler and its reference counts:
    // for loops over many values whose handlers lie scattered in memory, a few values ahead.
    void prefetchhandler() const {
        const char* handler = reinterpret_cast<const char*>(datahandler.get());
        if (handler == nullptr) return;
        // The counts sit just before a handler made in one block with them.
        __builtin_prefetch(handler - 16);
        __builtin_prefetch(handler + 48);
    }
    // No const check: a constant can still be emptied.
    void setnull();
    bool setstring(const std::string& text, std::string& error);
    // Taken by value: a caller that hands over its last reference (std::move)
    // lets a simple value's text move instead of being copied.
    bool assign(OstrelObjectPtr value, std::string& error);
    bool assignreference(const OstrelObjectPtr& value, std::string& error);
    ObjectKind getkind() const { return kind; }
    OstrelObject* getobject() { return this; }

    // A simple value over a plain text handler that no other value shares, without a name or a
    // constant flag: a fresh copy of it would differ in nothing. Inline: every operator and
    // every argument asks it.
    bool isunsharedplaintext() const {
        return kind == kindsimple && isunsharedbare() &&
               asplainstringhandler(datahandler.get()) != nullptr;
    }
    // A simple value over a plain text handler, without a name or a constant flag, takes a
    // handler of its own holding the same text and tag (its r-value copy's); false, with
    // nothing changed, for any other value.
    bool ownplaintext();
    // The same for a value over the plain vector handler; its elements may still be shared.
    bool isunsharedplainvector() const;

    // Cleared on the copies made for reading (buildrvalueobject).
    void setlvalue(bool flag) { lvalue = flag; }

private:
    bool checkvector(std::string& error) const;
    bool checkstructure(std::string& error) const;
    bool assignsimple(OstrelObjectPtr& value, std::string& error);
    // No name, no constant flag, and a handler that only this value holds.
    bool isunsharedbare() const {
        return datahandler && datahandler.use_count() == 1 && !hasname() && !constflag;
    }

    // Most values (elements, results, arguments) never get a name: the text lives in a block
    // of its own, made for the first name. Once made it stays until the value goes, so that
    // a name read earlier stays readable.
    struct NameRelease {
        void operator()(std::string* text) const noexcept;
    };
    static const std::string& nonamestring();
    // The name's block, made empty when there is none yet.
    std::string& namestorage();

    ObjectKind kind;
    std::unique_ptr<std::string, NameRelease> name;
    OstrelDataHandlerPtr datahandler;
    bool lvalue = true;
    bool constflag = false;
    uint32_t changestamp = 0;
};

}  // namespace ostrel
