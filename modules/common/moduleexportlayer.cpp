// The 32 exports of a module, over its library object and its remembered handlers.
#include "modules/common/moduleexportlayer.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/extensions/blockvalues.h"
#include "engine/extensions/moduleexports.h"
#include "engine/extensions/reachedmodule.h"
#include "engine/interpreter/functionprototype.h"
#include "engine/values/allocation.h"
#include "engine/values/factories.h"

using namespace ostrel;

namespace {

// The module's one library object, made on demand.
class ModuleLibraryHolder {
public:
    // Makes the object on the first call and again on the first call after a reset; in between
    // every caller gets the same one. The holder keeps ownership, so a caller must not delete the
    // pointer or use it past module_exit. It is null if makemodulelibrary gives null, which is why
    // the exports test it.
    OstrelUserExtension* get() {
        if (!library) library = makemodulelibrary();
        return library.get();
    }
    void reset() { library.reset(); }

private:
    std::unique_ptr<OstrelUserExtension> library;
};

// One holder serves all exports, so whatever the library object keeps in its fields lasts from one
// export to the next until module_exit resets it.
ModuleLibraryHolder modulelibrary;

// Read anew at each use, because module_init stores the id only when the host calls it. Blocks
// made from objects are given this id.
int64_t ownid() {
    return theallocation.moduleid;
}

// Runs the body of an export. An exception from the module's code goes on to the host, which
// makes it a script error as it does for any module ("exception occured: TEXT"). One of the
// standard family goes as a plain std::runtime_error with its text: the engine types of this
// module's own copy (its script error above all) bear the names of the program's, which would
// take them for its own.
template <class Body>
auto answered(Body&& body) -> decltype(body()) {
    try {
        // An exception outside the standard family is not caught below and leaves with its own
        // type.
        return body();
    } catch (const std::exception& failure) {
        // what() is virtual and a derived class may return null, from which a std::string must not
        // be built; null becomes an empty text.
        const char* text = failure.what();
        throw std::runtime_error(text != nullptr ? text : "");
    }
}

bool readname(LibraryValueBlock block, std::string& name) {
    return readstringblock(name, block);
}

// The handler a host names by an id this module handed out; nothing for 0 and unknown ids.
OstrelDataHandlerPtr handlerof(int64_t id) {
    // 0 is answered without a lookup, so an id of 0 and an id that finds nothing look the same to
    // the callers.
    return id == 0 ? nullptr : getremembereddatahandler(id);
}

// A member, element or copy, and the error text, into the caller's blocks.
bool answervalue(bool done, const OstrelObjectPtr& value, const std::string& error,
                 LibraryValueBlock& valueblock, LibraryValueBlock& errorblock) {
    // Both blocks are written whatever done says, so a false still brings its error text and
    // whatever value there is. Exports that find no handler return before they get here, and then
    // neither block is touched.
    valueblock = objecttoblock(value, ownid());
    errorblock = stringtoblock(error);
    return done;
}

bool answererror(bool done, const std::string& error, LibraryValueBlock& errorblock) {
    errorblock = stringtoblock(error);
    return done;
}

// A value that crossed as a null handle (a null value) arrives as a null value. The objects of
// other modules in it are lent, not handed out: the program, or the module whose proxy calls,
// keeps its own hold on them.
OstrelObjectPtr readvalue(LibraryValueBlock block) {
    OstrelObjectPtr value = blocktoobject(block, 0);
    // The library and the handlers are thus handed an object for a null value, not a null pointer.
    return value ? value : makenullobject();
}

// A question to the handler the id names; no handler, no.
template <class Question>
bool ask(int64_t id, Question&& question) {
    return answered([&] {
        const OstrelDataHandlerPtr handler = handlerof(id);
        // The handler is tested first because the question gets a reference to it. A false
        // therefore means either that the id names no handler or that the handler itself said no;
        // the host cannot tell which.
        return handler && question(*handler);
    });
}

// An operation on the handler the id names whose only answer besides yes or no is its error
// text.
template <class Operation>
bool witherror(int64_t id, LibraryValueBlock& error, Operation&& operation) {
    return answered([&] {
        const OstrelDataHandlerPtr handler = handlerof(id);
        // Without a handler no operation runs, and the error block stays as the caller passed it.
        if (!handler) return false;
        std::string errortext;
        // The error text goes to answererror by reference. The compiler may evaluate the arguments
        // in whatever order it likes, yet the text is read only inside answererror, when the
        // operation has already filled it. Passing a copy would lose that and could send an empty
        // text.
        return answererror(operation(*handler, errortext), errortext, error);
    });
}

// The same for an operation on a name or text, which must arrive as a text.
template <class Operation>
bool withtext(int64_t id, LibraryValueBlock text, LibraryValueBlock& error, Operation&& operation) {
    std::string value;
    // An unreadable text ends the call before the handler is looked up, and the error block is
    // left alone.
    if (!readname(text, value)) return false;
    // Binds the text that was read, so that an operation with three parameters fits witherror,
    // which passes two. Capturing by reference is enough, since witherror runs the operation
    // before it returns.
    return witherror(id, error, [&](OstrelDataHandler& handler, std::string& errortext) {
        return operation(handler, value, errortext);
    });
}

}  // namespace

bool module_init(int64_t moduleid) {
    return answered([&] {
        OstrelUserExtension* library = modulelibrary.get();
        if (library == nullptr) return false;
        // The id is stored before the library's own module_init runs, so code called from there
        // already finds it through ownid. Without a library object the stored id is left as it
        // was.
        theallocation.moduleid = moduleid;
        return library->module_init();
    });
}

void module_exit() {
    answered([] {
        // The library object goes also where its end throws. The holds on other modules go
        // with it, but not under an exception: that may be one of a module let go, whose code
        // the program still needs to handle it.
        struct Ending {
            // Runs when the body is left, either by its return or by an exception from the
            // library's module_exit, so both ways share one cleanup.
            ~Ending() {
                // The library object goes first, so its destructor still runs while the other
                // modules are held.
                modulelibrary.reset();
                // After a normal end the count is 0 and the modules are let go. If module_exit
                // threw, this destructor runs during unwinding with a count of at least 1, and
                // they stay held.
                if (std::uncaught_exceptions() == 0) letgoreachedmodules();
            }
        } ending;
        // get makes an object when there is none, so a module whose exports were never used still
        // gets module_exit called, on a fresh object that goes right after.
        if (OstrelUserExtension* library = modulelibrary.get()) library->module_exit();
        return true;
    });
}

// False covers three cases the host cannot tell apart: no library object, a name that is not a
// text, and a variable the library does not have.
bool existslivevariable(LibraryValueBlock name) {
    return answered([&] {
        OstrelUserExtension* library = modulelibrary.get();
        std::string variablename;
        if (library == nullptr || !readname(name, variablename)) return false;
        return library->existslivevariable(variablename);
    });
}

LibraryValueBlock livevariable_create(LibraryValueBlock name) {
    // The return type is spelled out because the body returns nullptr in one place and a block in
    // another, and from two different types the compiler could not deduce it.
    return answered([&]() -> LibraryValueBlock {
        OstrelUserExtension* library = modulelibrary.get();
        std::string variablename;
        if (library == nullptr || !readname(name, variablename)) return nullptr;
        return handlertoobjectblock(library->livevariable_create(variablename), ownid());
    });
}

bool existsconstant(LibraryValueBlock name) {
    return answered([&] {
        OstrelUserExtension* library = modulelibrary.get();
        std::string constantname;
        if (library == nullptr || !readname(name, constantname)) return false;
        return library->existsconstant(constantname);
    });
}

bool getconstantvalue(LibraryValueBlock name, LibraryValueBlock& value) {
    // Cleared before anything can fail or throw, so after a false the caller does not take an old
    // block for a constant.
    value = nullptr;
    return answered([&] {
        OstrelUserExtension* library = modulelibrary.get();
        std::string constantname;
        if (library == nullptr || !readname(name, constantname)) return false;
        OstrelObjectPtr constant;
        // The block is made only once the library has confirmed the constant; a refusal leaves the
        // null from above.
        if (!library->getconstantvalue(constantname, constant)) return false;
        value = objecttoblock(constant, ownid());
        return true;
    });
}

bool finduserfunction(LibraryValueBlock name, int32_t argumentcount, LibraryValueBlock& prototype) {
    prototype = nullptr;
    return answered([&] {
        OstrelUserExtension* library = modulelibrary.get();
        if (library == nullptr) return false;
        std::string functionname;
        readname(name, functionname);
        // The name and the argument count are looked up together, so the same name may be found
        // with one count and not with another.
        const UserFunction* function = library->finduserfunction(functionname, argumentcount);
        if (function == nullptr) return false;
        // The host gets the prototype as text; the library's UserFunction pointer does not cross
        // the interface.
        prototype = stringtoblock(userfunctionprototype(*function));
        // A function whose prototype could not be put into a block counts as not found, so a true
        // always comes with a prototype.
        return prototype != nullptr;
    });
}

bool calluserfunction(LibraryValueBlock name, LibraryValueBlock arguments,
                      LibraryValueBlock& result, LibraryValueBlock& error,
                      LibraryValueBlock position) {
    // Both results are null until the function has run. A false with a null error block therefore
    // means the call never reached the library, for instance because the name was not a text.
    result = nullptr;
    error = nullptr;
    return answered([&] {
        OstrelUserExtension* library = modulelibrary.get();
        std::string functionname;
        if (library == nullptr || !readname(name, functionname)) return false;
        BlockList items;
        if (!blockitems(arguments, items)) return false;
        ScriptPosition where;
        where.line = 1;
        where.column = 1;
        where.charpos = 0;
        blocktoposition(position, where);
        OstrelObjectList values;
        // The values keep the order and number of the blocks. A null block among them becomes a
        // null value and not a gap: three blocks with the second null still give three arguments.
        for (LibraryValueBlock item : items) values.push_back(readvalue(item));
        OstrelObjectPtr resultvalue;
        std::string errortext;
        const bool done =
            library->calluserfunction(functionname, values, resultvalue, errortext, &where);
        // A function may return without setting a result, as dbhash::close does; resultvalue is
        // then still a null pointer and is handed to objecttoblock like that.
        return answervalue(done, resultvalue, errortext, result, error);
    });
}

LibraryValueBlock getsummary() {
    return answered([]() -> LibraryValueBlock {
        OstrelUserExtension* library = modulelibrary.get();
        return library == nullptr ? nullptr : stringtoblock(library->getsummary());
    });
}

bool unittests(LibraryValueBlock& report) {
    report = nullptr;
    return answered([&] {
        OstrelUserExtension* library = modulelibrary.get();
        if (library == nullptr) return false;
        std::string text;
        const bool passed = library->unittests(text);
        // The report is handed over before the verdict is returned, so failed tests deliver their
        // text too. It stays null when there is no library object or the tests throw.
        report = stringtoblock(text);
        return passed;
    });
}

void datahandler_destroy(int64_t id) {
    answered([&] {
        // 0 is passed over, as in handlerof, and is not given to forgetdatahandler.
        if (id != 0) forgetdatahandler(id);
        return true;
    });
}

// In the dbhash module, for example, the map answers true here and an element answers false; an
// unknown id answers false as well.
bool datahandler_copyreference(int64_t id) {
    return ask(id, [](OstrelDataHandler& handler) { return handler.copyreference(); });
}

LibraryValueBlock datahandler_debuginfo(int64_t id) {
    return answered([&]() -> LibraryValueBlock {
        const OstrelDataHandlerPtr handler = handlerof(id);
        return handler ? stringtoblock(handler->debuginfo()) : nullptr;
    });
}

// There is no error block here, so a handler can show a failed read only through the text it
// returns. A dbhash element returns an empty one.
LibraryValueBlock datahandler_tostring(int64_t id) {
    return answered([&]() -> LibraryValueBlock {
        const OstrelDataHandlerPtr handler = handlerof(id);
        return handler ? stringtoblock(handler->tostring()) : nullptr;
    });
}

LibraryValueBlock datahandler_duplicate(int64_t id) {
    return answered([&]() -> LibraryValueBlock {
        const OstrelDataHandlerPtr handler = handlerof(id);
        // A handler may refuse by giving a null pointer, as the dbhash map does; it goes to
        // objecttoblock as it is.
        return handler ? objecttoblock(handler->duplicate(), ownid()) : nullptr;
    });
}

bool datahandler_castrvalue(int64_t id, LibraryValueBlock& value, LibraryValueBlock& error) {
    return answered([&] {
        const OstrelDataHandlerPtr handler = handlerof(id);
        if (!handler) return false;
        OstrelObjectPtr copy;
        std::string errortext;
        // Unlike duplicate, this operation can give a reason: the copy comes back through one
        // block, the error text through another, and the result says whether it was done.
        const bool done = handler->castrvalue(copy, errortext);
        return answervalue(done, copy, errortext, value, error);
    });
}

bool datahandler_isstring(int64_t id) {
    return ask(id, [](OstrelDataHandler& handler) { return handler.isstring(); });
}

bool datahandler_getstring(int64_t id, LibraryValueBlock& text, LibraryValueBlock& error) {
    return answered([&] {
        const OstrelDataHandlerPtr handler = handlerof(id);
        if (!handler) return false;
        std::string value;
        std::string errortext;
        const bool done = handler->getstring(value, errortext);
        // The text starts empty and is sent even when the read failed, so the caller has to go by
        // the result and not by the text.
        text = stringtoblock(value);
        return answererror(done, errortext, error);
    });
}

bool datahandler_setstring(int64_t id, LibraryValueBlock text, LibraryValueBlock& error) {
    return withtext(id, text, error,
                    [](OstrelDataHandler& handler, const std::string& value,
                       std::string& errortext) { return handler.setstring(value, errortext); });
}

bool datahandler_isstructure(int64_t id) {
    return ask(id, [](OstrelDataHandler& handler) { return handler.isstructure(); });
}

namespace {

// The two member exports differ only in the handler method that access picks. The dbhash map shows
// the difference: for a key "x" that is not stored, accessstructuremember still gives an element
// and true, while getstructuremember gives false and "structure does not contain field x".
bool memberexport(int64_t id, LibraryValueBlock name, LibraryValueBlock& member,
                  LibraryValueBlock& error, bool access) {
    return answered([&] {
        const OstrelDataHandlerPtr handler = handlerof(id);
        std::string membername;
        if (!handler || !readname(name, membername)) return false;
        OstrelObjectPtr value;
        std::string errortext;
        const bool done = access ? handler->accessstructuremember(membername, value, errortext)
                                 : handler->getstructuremember(membername, value, errortext);
        return answervalue(done, value, errortext, member, error);
    });
}

// The index is passed on as it came, negative or past the end included; keeping the bounds is the
// handler's part.
bool elementexport(int64_t id, int64_t index, LibraryValueBlock& element, LibraryValueBlock& error,
                   bool access) {
    return answered([&] {
        const OstrelDataHandlerPtr handler = handlerof(id);
        if (!handler) return false;
        OstrelObjectPtr value;
        std::string errortext;
        const bool done = access ? handler->accessvectorelement(index, value, errortext)
                                 : handler->getvectorelement(index, value, errortext);
        return answervalue(done, value, errortext, element, error);
    });
}

}  // namespace

bool datahandler_accessstructuremember(int64_t id, LibraryValueBlock name,
                                       LibraryValueBlock& member, LibraryValueBlock& error) {
    return memberexport(id, name, member, error, true);
}

bool datahandler_getstructuremember(int64_t id, LibraryValueBlock name, LibraryValueBlock& member,
                                    LibraryValueBlock& error) {
    return memberexport(id, name, member, error, false);
}

bool datahandler_getstructurefields(int64_t id, LibraryValueBlock& fields,
                                    LibraryValueBlock& error) {
    return answered([&] {
        const OstrelDataHandlerPtr handler = handlerof(id);
        if (!handler) return false;
        std::vector<std::string> names;
        std::string errortext;
        const bool done = handler->getstructurefields(names, errortext);
        // The list is sent after a failure too. A closed dbhash map, for example, leaves it empty
        // and explains itself in the error text.
        fields = stringlisttoblock(names);
        return answererror(done, errortext, error);
    });
}

bool datahandler_insertstructuremember(int64_t id, LibraryValueBlock name, LibraryValueBlock value,
                                       LibraryValueBlock& error) {
    return withtext(
        id, name, error,
        [&](OstrelDataHandler& handler, const std::string& member, std::string& errortext) {
            // The value is converted only after the name was read and the handler found, so a
            // refused call converts nothing.
            return handler.insertstructuremember(member, readvalue(value), errortext);
        });
}

bool datahandler_removestructuremember(int64_t id, LibraryValueBlock name,
                                       LibraryValueBlock& error) {
    return withtext(
        id, name, error,
        [](OstrelDataHandler& handler, const std::string& member, std::string& errortext) {
            return handler.removestructuremember(member, errortext);
        });
}

bool datahandler_isvector(int64_t id) {
    return ask(id, [](OstrelDataHandler& handler) { return handler.isvector(); });
}

bool datahandler_vectorsize(int64_t id, int64_t& size, LibraryValueBlock& error) {
    return witherror(id, error, [&](OstrelDataHandler& handler, std::string& errortext) {
        // The handler writes straight into the caller's variable; when the id names no handler,
        // size keeps its old value.
        return handler.vectorsize(size, errortext);
    });
}

bool datahandler_accessvectorelement(int64_t id, int64_t index, LibraryValueBlock& element,
                                     LibraryValueBlock& error) {
    return elementexport(id, index, element, error, true);
}

bool datahandler_pushvectorelement(int64_t id, LibraryValueBlock value, bool byreference,
                                   LibraryValueBlock& error) {
    return witherror(id, error, [&](OstrelDataHandler& handler, std::string& errortext) {
        // The conversion happens inside the operation, so an exception from it goes through
        // answered just like one from the handler.
        return handler.pushvectorelement(readvalue(value), byreference, errortext);
    });
}

bool datahandler_getvectorelement(int64_t id, int64_t index, LibraryValueBlock& element,
                                  LibraryValueBlock& error) {
    return elementexport(id, index, element, error, false);
}

bool datahandler_removevectorelements(int64_t id, int64_t first, int64_t last,
                                      LibraryValueBlock& error) {
    return witherror(id, error, [&](OstrelDataHandler& handler, std::string& errortext) {
        // The order and range of first and last are not checked here; the handler decides what it
        // accepts.
        return handler.removevectorelements(first, last, errortext);
    });
}

bool datahandler_popvectorelement(int64_t id, LibraryValueBlock& element,
                                  LibraryValueBlock& error) {
    return answered([&] {
        const OstrelDataHandlerPtr handler = handlerof(id);
        if (!handler) return false;
        OstrelObjectPtr value;
        std::string errortext;
        // This call takes no index, so it cannot go through elementexport; the blocks are filled
        // in the same way.
        const bool done = handler->popvectorelement(value, errortext);
        return answervalue(done, value, errortext, element, error);
    });
}
