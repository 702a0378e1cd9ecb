// OstrelObject: the one type of every script value (a variable's cell, a
// vector element, a structure member, an argument, a result). Always held by a
// shared pointer; an empty pointer means "no value at all" and differs from a
// value of kind null. The value keeps a kind, a name, two flags and its data:
// a simple value's whole number or short text (with its tag) inline, in the
// value's own block, anything else in a shared data handler. Every operation
// on handler data is forwarded to the handler after the value's own kind
// checks; a value with inline data gets a plain text handler holding the same
// text and tag the first time someone asks for its handler, and keeps it.
// Assignment semantics live here:
//
//   assign           copies: a simple value's text and tag are written into
//                    a simple target's own handler (or its inline data);
//                    anything else replaces the target's data by an r-value
//                    copy; a source whose handler copies by reference is
//                    shared instead.
//   assignreference  shares the source's handler (and takes its kind); the
//                    inline data of a fresh source that only the caller
//                    holds is taken instead (the caller gives it up).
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
    // The longest text a simple value keeps in its own block: one that a std::string also
    // holds without a block of its own, so reading it never allocates.
    static constexpr size_t inlinetextcapacity = 15;

    // Kind 1 gets an empty text (tag 0), 2 an empty vector, 3 an empty
    // structure; any other kind gets no handler.
    explicit OstrelObject(ObjectKind kind);
    // A simple value holding the text, tag 0.
    explicit OstrelObject(const std::string& text);
    explicit OstrelObject(std::string&& text);
    // The double in fixed notation with 6 decimals, tag 5.
    explicit OstrelObject(double value);
    // The decimal text, tag 4. Inline, as every operation with a whole-number result makes one.
    explicit OstrelObject(int64_t value) : kind(kindsimple), form(formlong) {
        data.whole = {value, typetaglong};
    }
    // Over the given handler, shared; the kind comes from the handler.
    explicit OstrelObject(OstrelDataHandlerPtr handler);
    OstrelObject(const OstrelObject&) = delete;
    OstrelObject& operator=(const OstrelObject&) = delete;
    // The handler first, then the name.
    ~OstrelObject() {
        dropdata();
        if (namelow != 0 || namehigh != 0) releasename();
    }

    const std::string& getname() const {
        const NameBlock* block = nameblock();
        return block ? block->text : nonamestring();
    }
    bool hasname() const {
        const NameBlock* block = nameblock();
        return block && !block->text.empty();
    }
    void setname(std::string_view newname);
    void setname(const std::string& newname) { setname(std::string_view(newname)); }
    void setname(const char* newname) { setname(std::string_view(newname)); }
    void setname(std::string&& newname);
    // setname with an empty name: no call for what is mostly a check.
    void clearname() {
        if (NameBlock* block = nameblock()) {
            block->changestamp = 0;
            block->text.clear();
        }
    }
    // Which record of changed variable names already holds this value's name: set by the
    // context that records it, forgotten when the name changes (0: none).
    // Only named values are ever stamped, so the stamp lives in the name's block.
    uint32_t getchangestamp() const {
        const NameBlock* block = nameblock();
        return block ? block->changestamp : 0;
    }
    void setchangestamp(uint32_t stamp) { namestorage().changestamp = stamp; }

    OstrelObjectPtr duplicate() const;
    bool islive() const;
    // Inline: every argument asks it, and a plain text (nearly every argument) never shares.
    bool copyreference() const {
        return form == formhandler && data.handler &&
               asplainstringhandler(data.handler.get()) == nullptr && data.handler->copyreference();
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
    // A value with inline data gets its plain text handler here, for good: whoever asks may
    // keep or share it, and must then see the value's later changes.
    const OstrelDataHandlerPtr& getdatahandler() const {
        if (form != formhandler) makehandler();
        return data.handler;
    }
    // Whether the value's data lives in its own block (it then has no handler yet).
    bool hasinlinedata() const { return form != formhandler; }
    // Asks the processor to start fetching this value's handler and its reference counts:
    // for loops over many values whose handlers lie scattered in memory, a few values ahead.
    void prefetchhandler() const {
        if (form != formhandler) return;
        const char* handler = reinterpret_cast<const char*>(data.handler.get());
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
    ObjectKind getkind() const { return static_cast<ObjectKind>(kind); }
    OstrelObject* getobject() { return this; }

    // A plain text: a simple value whose text and tag are its own inline data or are held by
    // the plain text handler (not some live value that merely behaves like text). Only such a
    // value answers the plain accessors below, which never make a handler. Inline: the
    // operators ask it of every operand.
    bool isplaintext() const {
        return kind == kindsimple &&
               (form != formhandler || asplainstringhandler(data.handler.get()) != nullptr);
    }
    // The plain text handler of a plain text that has one; null for any other value.
    OstrelObjectStringHandler* plainhandler() const {
        return kind == kindsimple && form == formhandler ? asplainstringhandler(data.handler.get())
                                                         : nullptr;
    }
    // The tag of a plain text.
    ValueTypeTag plaintag() const {
        return form == formhandler ? plainhandler()->tagvalue() : inlinetag();
    }
    // The number whose canonical decimal text a plain text is, when it holds that number;
    // false says nothing about the text.
    bool knownlong(int64_t& value) const {
        if (form == formlong) {
            value = data.whole.value;
            return true;
        }
        return form == formhandler && plainhandler()->knownlong(value);
    }
    // knownlong, after reading the text once: a plain text that is the canonical decimal form
    // of a 64-bit number is remembered as that number until the next write.
    bool readlong(int64_t& value) const {
        if (form == formlong) {
            value = data.whole.value;
            return true;
        }
        if (form == formhandler) return plainhandler()->readlong(value);
        return learnlong(value);
    }
    // readlong of a plain text whose tag is none or long, the operators' whole-number operand:
    // false for any other value.
    bool readheldlong(int64_t& value) const {
        if (kind != kindsimple) return false;
        if (form == formlong && (data.whole.tag == typetagnone || data.whole.tag == typetaglong)) {
            value = data.whole.value;
            return true;
        }
        return readheldlongslow(value);
    }
    // The text of a plain text: its handler's own, or a copy of the inline one in storage.
    const std::string& plaintextref(std::string& storage) const {
        if (form == formhandler) return plainhandler()->textref();
        storage = tostring();
        return storage;
    }
    // A plain text becomes the decimal text of the number, tag long, without writing it.
    void assignlong(int64_t value) {
        if (form == formhandler) {
            plainhandler()->assignlong(value);
            return;
        }
        form = formlong;
        data.whole = {value, typetaglong};
    }
    // A plain text takes this text and tag; its old text may be moved out first (takeplaintext).
    void assignplaintext(std::string&& text, ValueTypeTag newtag);
    std::string takeplaintext();
    // Whether someone else holds this value's handler too (never for inline data).
    bool sharesdata() const { return form == formhandler && data.handler.use_count() > 1; }
    // A new value, an l-value without a name, holding a plain text's text and tag: inline
    // where they fit.
    OstrelObjectPtr plaincopy() const;

    // A simple value over a plain text handler that no other value shares (or with inline
    // data), without a name or a constant flag: a fresh copy of it would differ in nothing.
    // Inline: every operator and every argument asks it.
    bool isunsharedplaintext() const {
        return kind == kindsimple && !hasname() && !constflag &&
               (form != formhandler || (data.handler.use_count() == 1 &&
                                        asplainstringhandler(data.handler.get()) != nullptr));
    }
    // A simple value over a plain text handler, without a name or a constant flag, takes a
    // handler of its own holding the same text and tag (its r-value copy's); false, with
    // nothing changed, for any other value. Inline data is its own already.
    bool ownplaintext();
    // The same for a value over the plain vector handler; its elements may still be shared.
    bool isunsharedplainvector() const;

    // Cleared on the copies made for reading (buildrvalueobject).
    void setlvalue(bool flag) { lvalue = flag; }

private:
    friend OstrelObjectPtr makeplaintextcopy(const OstrelObjectStringHandler& source);

    // Where the data lives: a handler (possibly none), a whole number, or a short text.
    enum Form : uint8_t { formhandler = 0, formlong = 1, formtext = 2 };

    // The handler, or the number, or the text's bytes; the form says which. Inline data keeps
    // its tag here too: beside the number, or in the high half of the text's count byte (a
    // text whose tag does not fit there lives in a handler).
    union Data {
        Data() : handler() {}
        ~Data() {}
        OstrelDataHandlerPtr handler;
        struct Whole {
            int64_t value;
            ValueTypeTag tag;
        } whole;
        // The bytes, then in the last one their count (low four bits) and tag (high four).
        char text[inlinetextcapacity + 1];
    };
    static constexpr int textcountbits = 4;
    static_assert(inlinetextcapacity < (1 << textcountbits));

    // isnumber, isdouble and islong: whether a long or a double tag counts, what a whole
    // number held inline answers, and the tests of a text.
    struct NumberTest {
        bool longcounts;
        bool doublecounts;
        bool longanswer;
        bool (OstrelObjectStringHandler::*cached)();
        bool (*text)(const std::string&);
    };
    bool numbertest(const NumberTest& test) const;
    bool checkvector(std::string& error) const;
    bool checkstructure(std::string& error) const;
    bool assignsimple(OstrelObjectPtr& value, std::string& error);
    // No name, no constant flag, and a handler that only this value holds.
    bool isunsharedbare() const {
        return form == formhandler && data.handler && data.handler.use_count() == 1 && !hasname() &&
               !constflag;
    }
    // Inline data, or a handler.
    bool hasdata() const { return form != formhandler || data.handler != nullptr; }
    // The inline data becomes a plain text handler holding the same text and tag.
    void makehandler() const;
    bool learnlong(int64_t& value) const;
    bool readheldlongslow(int64_t& value) const;
    uint8_t textcountbyte() const { return static_cast<uint8_t>(data.text[inlinetextcapacity]); }
    std::string inlinetext() const {
        return std::string(data.text, textcountbyte() & ((1 << textcountbits) - 1));
    }
    // The tag of inline data.
    ValueTypeTag inlinetag() const {
        return form == formlong ? data.whole.tag
                                : static_cast<ValueTypeTag>(textcountbyte() >> textcountbits);
    }
    // Whether a text with this tag keeps it in its count byte.
    static bool fitstexttag(ValueTypeTag tag) {
        return tag >= 0 && tag < (1 << (8 - textcountbits));
    }
    // Releases the handler, if any; the form is left to the caller.
    void dropdata() {
        if (form == formhandler) data.handler.~OstrelDataHandlerPtr();
    }
    // Replaces the data: by the handler, by a text (inline where it fits), or by what a value
    // about to be dropped holds.
    void sethandler(OstrelDataHandlerPtr handler);
    void settext(std::string_view text, ValueTypeTag newtag);
    void settext(std::string&& text, ValueTypeTag newtag);
    void setlong(int64_t number, ValueTypeTag newtag);
    void takedata(OstrelObject& source);
    // Replaces the data by a copy of a plain text's; a handler that nobody else can see
    // (movable) is taken over.
    void copyplaindata(OstrelObject& source, bool movable);
    // Writes a plain text's text and tag into a plain text handler.
    void writeplaininto(OstrelObjectStringHandler& target, bool movable);

    // Most values (elements, results, arguments) never get a name: the text lives in a block
    // of its own, made for the first name. Once made it stays until the value goes, so that
    // a name read earlier stays readable.
    struct NameBlock {
        std::string text;
        uint32_t changestamp = 0;
    };
    static const std::string& nonamestring();
    // The name's block, made empty when there is none yet.
    NameBlock& namestorage();
    NameBlock& makenameblock(std::string_view text);
    static void rename(NameBlock& block, std::string_view text);
    // Drops the name block, which must exist.
    void releasename() noexcept;
    // The block's address is kept in eighths (blocks are aligned to 8 bytes) in 46 bits, which
    // hold every user-space address of 64-bit Linux (the kernel hands out higher ones only to
    // a program that asks for them): that leaves room for the two flags in the same word.
    static constexpr int nameshift = 3;
    static constexpr int namehighbits = 14;
    NameBlock* nameblock() const {
        const uintptr_t eighths = static_cast<uintptr_t>(namelow) | static_cast<uintptr_t>(namehigh)
                                                                        << 32;
        return reinterpret_cast<NameBlock*>(eighths << nameshift);
    }
    // Whether the block's address can be kept, and keeps it.
    bool keepnameblock(const NameBlock* block) {
        const auto eighths = reinterpret_cast<uintptr_t>(block) >> nameshift;
        if (eighths << nameshift != reinterpret_cast<uintptr_t>(block) ||
            eighths >> (32 + namehighbits) != 0)
            return false;
        namelow = static_cast<uint32_t>(eighths);
        namehigh = static_cast<uint16_t>(eighths >> 32);
        return true;
    }

    // Changed by readers: a handler made on demand, a text learnt to be a number.
    mutable Data data;
    // The name block's address (nameblock).
    uint32_t namelow = 0;
    uint16_t namehigh : namehighbits = 0;
    bool lvalue : 1 = true;
    bool constflag : 1 = false;
    // Kinds outside 0..3 are kept as long as they fit a byte.
    int8_t kind;
    mutable Form form = formhandler;
};

static_assert(sizeof(void*) == 8, "the name's address is kept in 48 bits");
static_assert(sizeof(OstrelObject) == 24, "a value with its counts fills a 40-byte block");

// The value a plain text handler's r-value copy is: inline where the text fits.
OstrelObjectPtr makeplaintextcopy(const OstrelObjectStringHandler& source);

}  // namespace ostrel
