// The data-handler interface: every script value keeps its data in an object
// derived from OstrelDataHandler, and every read or change of that data goes
// through these virtual operations. New kinds of data (open files, caught
// errors, windows, proxies of module objects) are added by deriving a handler
// and nothing else.
//
// Every operation that can fail returns false and writes the reason into its
// last argument; the defaults below fail softly with "<operation> not
// implemented". The shape tests (isstructure, isvector, isstring) decide the
// kind of the value that holds the handler.
//
// The four abstract bases that sit between this interface and the concrete
// handlers are declared beside their concrete classes: simplevalues.h,
// vectorhandler.h and structurehandler.h.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class OstrelObject;
class OstrelDataHandler;
class OstrelCycleNode;

// The shape of a value. Values outside 0..3 are never set by the value layer
// but may arrive from elsewhere; they print as "unknowntype".
enum ObjectKind : int32_t {
    kindnull = 0,
    kindsimple = 1,
    kindvector = 2,
    kindstructure = 3,
};

// How the text of a simple value is to be taken. Tag 0 leaves it to the text
// itself: a number text then counts as a number.
enum ValueTypeTag : int32_t {
    typetagnone = 0,
    typetagstring = 1,
    typetagvector = 2,
    typetagstructure = 3,
    typetaglong = 4,
    typetagdouble = 5,
};

using OstrelObjectPtr = std::shared_ptr<OstrelObject>;
using OstrelDataHandlerPtr = std::shared_ptr<OstrelDataHandler>;
using OstrelObjectList = std::vector<OstrelObjectPtr>;
// Ordered by unsigned bytes: char_traits<char>::lt compares as unsigned char,
// so "B" sorts before "a" and bytes of 0x80 and more sort last.
using OstrelObjectMap = std::map<std::string, OstrelObjectPtr>;

class OstrelDataHandler {
public:
    OstrelDataHandler() = default;
    OstrelDataHandler(const OstrelDataHandler&) = delete;
    OstrelDataHandler& operator=(const OstrelDataHandler&) = delete;
    virtual ~OstrelDataHandler();

    // Data that lives only here and crosses a module boundary as a handle.
    virtual bool islive() const;
    // The containers that the cycle collector walks answer themselves; others null.
    virtual OstrelCycleNode* cyclenode() { return nullptr; }
    virtual bool isstructure() const;
    // Assigning the value shares this handler instead of copying its data.
    virtual bool copyreference() const;
    // A deep copy as a new value over a new handler.
    virtual OstrelObjectPtr duplicate() = 0;
    // The copy made when the value is read for an assignment or an argument.
    virtual bool castrvalue(OstrelObjectPtr& result, std::string& error) = 0;

    virtual bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                                       std::string& error);
    virtual bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                                    std::string& error);
    // Replaces the list's content; the default leaves the list untouched.
    virtual bool getstructurefields(std::vector<std::string>& names, std::string& error);
    // Whether getstructurefields would list the name, and how many names it would list,
    // without making the list; the generic forms make it.
    virtual bool hasstructurefield(const std::string& name, bool& found, std::string& error);
    virtual bool structurefieldcount(int64_t& count, std::string& error);
    virtual bool insertstructuremember(const std::string& name, const OstrelObjectPtr& value,
                                       std::string& error);
    virtual bool removestructuremember(const std::string& name, std::string& error);

    // Only the string handler keeps a tag: the default stores nothing and
    // answers false without a text, and reads tag 0 successfully.
    virtual bool settypetag(ValueTypeTag tag);
    virtual bool gettypetag(ValueTypeTag& tag);

    virtual bool isvector() const;
    virtual bool vectorsize(int64_t& size, std::string& error);
    virtual bool accessvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error);
    virtual bool pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                                   std::string& error);
    virtual bool getvectorelement(int64_t index, OstrelObjectPtr& result, std::string& error);
    // Generic: every element through getvectorelement. On a failure the list
    // keeps what was read so far.
    virtual bool getvectorelements(OstrelObjectList& list, std::string& error);
    // Generic for handlers that are not vectors; the vector base replaces it.
    virtual bool popvectorelement(OstrelObjectPtr& result, std::string& error);
    virtual bool insertvectorelement(int64_t index, const OstrelObjectPtr& value,
                                     std::string& error);
    virtual bool removevectorelements(int64_t first, int64_t last, std::string& error);

    // Brings a simple value's text into canonical number form.
    virtual void normalize();

    virtual bool isstring() const;
    virtual bool getstring(std::string& text, std::string& error);
    virtual bool setstring(const std::string& text, std::string& error);

    // "DATA: " and the text form; the vector and structure bases replace it.
    virtual std::string debuginfo();
    // The text forms (textforms.cpp). They never fail: a failing read makes
    // its error text the whole result.
    virtual std::string tostring();
    virtual std::string toliteral();
    virtual std::string structuretostring();
    virtual std::string vectortostring();
};

}  // namespace ostrel
