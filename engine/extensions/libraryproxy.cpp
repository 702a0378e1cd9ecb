// The proxy of a module's object: each operation as a call of the module's export.
#include "engine/extensions/libraryproxy.h"

#include <string>
#include <utility>

#include "engine/extensions/blockvalues.h"
#include "engine/extensions/moduleanswers.h"
#include "engine/extensions/reachedmodule.h"
#include "engine/values/allocation.h"

// Takes the function type from the export's declaration and the lookup name from the same token,
// so the signature a call is made with and the name it is looked up by cannot drift apart.
#define OSTREL_PROXY_EXPORT(function) findexport<decltype(::function)>(#function)

namespace ostrel {

namespace {

// The id the values a proxy sends are written with. The program writes them with the module's
// id; a module, with its own, so that its own objects among them go as objects the receiver
// can reach: a module's object is found only through its own id.
int64_t sendingid(int64_t modulehandle) {
    // With a proxy of module 5, the program writes its values with 5, while code inside module 3
    // writes them with 3.
    return theallocation.moduleid != 0 ? theallocation.moduleid : modulehandle;
}

// The module's error text, or the empty text when it left no string block.
void readerror(LibraryValueBlock block, std::string& error) {
    // The text is cleared before anything is read, so an error left over from an earlier call does
    // not pass for one of this call. novalue depends on that when it tests for an empty error.
    readstringblock(error, block);
}

bool notimplemented(const char* operation, std::string& error) {
    // Replaces whatever the error held. The result is false so that a caller can return it in the
    // same statement.
    error = std::string(operation) + " not implemented";
    return false;
}

// A member or element asked for writing that the module gave no value for (a null value crosses
// as none): the script has nothing to write to, and its error says so where the module said
// nothing.
template <class Call>
bool novalue(const Call& call, const std::string& what, std::string& error) {
    // Only right after readerror has run: until then the error may hold text from before the call.
    // A module's own text is kept; otherwise an access to index 3 reads "no value from module PATH
    // for element 3".
    if (error.empty()) error = "no value from module " + call.module->modulename() + " for " + what;
    return false;
}

// The blocks the module filled in for the call, each a tree, or the script error that says which
// call answered otherwise.
template <class Call>
void requiretrees(const Call& call, std::initializer_list<ReceivedBlock*> received,
                  std::initializer_list<BlockHolder*> sent = {}) {
    // This overload hides the one of moduleanswers.h from ordinary lookup, which is then found
    // through the namespace of its argument types. The call must have tested true, as its module
    // is dereferenced here.
    requiretrees(*call.module, call.name, received, sent);
}

// The call made through the module's export, its blocks checked as requiretrees checks them, and
// settled alike where it throws (callchecked).
template <class Call, class Function>
auto callchecked(const Call& call, std::initializer_list<ReceivedBlock*> received,
                 std::initializer_list<BlockHolder*> sent, Function&& function) {
    return callchecked(*call.module, call.name, received, sent, function);
}

// The questions the module answers with yes or no; no module, no.
template <class Call>
bool answers(const Call& call, int64_t objectid) {
    // No blocks cross here, so there is nothing to check or settle, and an exception from the
    // module goes on to the caller as it is.
    return call && call.function(objectid);
}

// The calls that send one text and get an error text back (remove a member, set the string).
template <class Call>
bool sendtext(const Call& call, int64_t objectid, const std::string& text, std::string& error) {
    BlockHolder textblock(stringtoblock(text));
    ReceivedBlock errorblock;
    // The text block is listed as sent, so it is marked once the call is over. A module that hands
    // the same block back as its error text causes a "malformed value" script error, and the block
    // is still freed only by its holder.
    const bool done = callchecked(call, {&errorblock}, {&textblock}, [&] {
        return call.function(objectid, textblock.get(), errorblock.out());
    });
    readerror(errorblock.get(), error);
    return done;
}

}  // namespace

// The held pointer stays empty here, so this proxy does not keep the module loaded; each operation
// has to lock the weak pointer anew.
OstrelLibraryDataHandler::OstrelLibraryDataHandler(int64_t objectid, int64_t modulehandle,
                                                   std::weak_ptr<OstrelModuleExports> module,
                                                   bool lent)
    : objectid(objectid), modulehandle(modulehandle), module(std::move(module)), lent(lent) {}

// Both pointers are set from the same hold. Calls go through the weak one, as in the other
// constructor; the strong one is there only to keep the module loaded for as long as the proxy
// lives.
OstrelLibraryDataHandler::OstrelLibraryDataHandler(int64_t objectid, int64_t modulehandle,
                                                   std::shared_ptr<OstrelModuleExports> held,
                                                   bool lent)
    : objectid(objectid), modulehandle(modulehandle), module(held), held(held), lent(lent) {}

OstrelLibraryDataHandler::~OstrelLibraryDataHandler() {
    // Three cases release nothing: object id 0, a proxy of no module, and a lent object, whose
    // hold belongs to somebody else.
    if (objectid != 0 && modulehandle != 0 && !lent) {
        if (auto call = OSTREL_PROXY_EXPORT(datahandler_destroy)) {
            // An exception leaving a destructor would end the process, so it is reported instead.
            // A hold of the proxy's own is dropped only after this body, as members are destroyed
            // later, so the module is still loaded during the call.
            callwithoutthrowing(*call.module, call.name, [&] { call.function(objectid); });
        }
    }
    objectid = 0;
    modulehandle = 0;
}

// The hold on the module is taken before the lookup and travels with the function pointer. A
// caller must keep the returned object until it is done with the call; a bare function pointer
// taken out of it could outlive the module's code.
template <class Function>
OstrelLibraryDataHandler::ExportCall<Function> OstrelLibraryDataHandler::findexport(
    const char* name) const {
    ExportCall<Function> call;
    if (modulehandle == 0) return call;
    call.module = module.lock();
    if (call.module) call.function = findtypedexport<Function>(*call.module, name);
    // The pointer is kept without a copy, which works because the macro passes a string literal.
    // It is set even when the export was not found.
    call.name = name;
    return call;
}

// Once the module is gone this and the other yes-or-no questions all answer false, so the proxy
// then counts as neither structure, vector nor string.
bool OstrelLibraryDataHandler::isstructure() const {
    return answers(OSTREL_PROXY_EXPORT(datahandler_isstructure), objectid);
}

bool OstrelLibraryDataHandler::isvector() const {
    return answers(OSTREL_PROXY_EXPORT(datahandler_isvector), objectid);
}

bool OstrelLibraryDataHandler::isstring() const {
    return answers(OSTREL_PROXY_EXPORT(datahandler_isstring), objectid);
}

bool OstrelLibraryDataHandler::copyreference() const {
    return answers(OSTREL_PROXY_EXPORT(datahandler_copyreference), objectid);
}

OstrelObjectPtr OstrelLibraryDataHandler::duplicate() {
    auto call = OSTREL_PROXY_EXPORT(datahandler_duplicate);
    if (!call) return nullptr;
    // The copy comes as the return value, so a call that throws leaves no block behind to settle
    // and callchecked is not needed. The tree check still has to come before the block is read.
    ReceivedBlock copy(call.function(objectid));
    requiretrees(call, {&copy});
    // The module that answers is named as the giver: an object of its own becomes a proxy that
    // releases it, an object of another module a lent one.
    return blocktoobject(copy.get(), modulehandle);
}

bool OstrelLibraryDataHandler::castrvalue(OstrelObjectPtr& result, std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_castrvalue);
    // Without an export both result and error stay as the caller passed them.
    if (!call) return false;
    ReceivedBlock value;
    ReceivedBlock errorblock;
    // Malformed answers throw out of this call, before result and error are touched.
    const bool done = callchecked(call, {&value, &errorblock}, {}, [&] {
        return call.function(objectid, value.out(), errorblock.out());
    });
    // The value is taken over whatever the module answered, so result is overwritten on false too.
    result = blocktoobject(value.get(), modulehandle);
    readerror(errorblock.get(), error);
    return done;
}

bool OstrelLibraryDataHandler::structurecall(bool access, const std::string& member,
                                             OstrelObjectPtr& result, std::string& error) {
    // Both arms must have one type, so the two exports have to share a signature.
    auto call = access ? OSTREL_PROXY_EXPORT(datahandler_accessstructuremember)
                       : OSTREL_PROXY_EXPORT(datahandler_getstructuremember);
    if (!call) {
        // The qualified names call the base class directly. A virtual call would come back through
        // the override into this function and never end.
        return access ? OstrelDataHandler::accessstructuremember(member, result, error)
                      : OstrelDataHandler::getstructuremember(member, result, error);
    }
    BlockHolder nameblock(stringtoblock(member));
    ReceivedBlock value;
    ReceivedBlock errorblock;
    const bool done = callchecked(call, {&value, &errorblock}, {&nameblock}, [&] {
        return call.function(objectid, nameblock.get(), value.out(), errorblock.out());
    });
    result = blocktoobject(value.get(), modulehandle);
    readerror(errorblock.get(), error);
    // Applies even where the module answered true: no value for member "size" gives false and "no
    // value from module PATH for member size". A plain get passes an empty result on with the
    // module's own answer.
    if (access && !result) return novalue(call, "member " + member, error);
    return done;
}

bool OstrelLibraryDataHandler::accessstructuremember(const std::string& name,
                                                     OstrelObjectPtr& result, std::string& error) {
    return structurecall(true, name, result, error);
}

bool OstrelLibraryDataHandler::getstructuremember(const std::string& name, OstrelObjectPtr& result,
                                                  std::string& error) {
    return structurecall(false, name, result, error);
}

bool OstrelLibraryDataHandler::getstructurefields(std::vector<std::string>& names,
                                                  std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_getstructurefields);
    if (!call) {
        // Names from an earlier call must not be taken for this object's fields.
        names.clear();
        return notimplemented("getstructurefields", error);
    }
    ReceivedBlock fields;
    ReceivedBlock errorblock;
    const bool done = callchecked(call, {&fields, &errorblock}, {}, [&] {
        return call.function(objectid, fields.out(), errorblock.out());
    });
    // The list is emptied first and reading stops at the first item that is no readable text: "a",
    // a null block, "b" leaves only "a".
    blocktostringlist(fields.get(), names);
    readerror(errorblock.get(), error);
    return done;
}

bool OstrelLibraryDataHandler::insertstructuremember(const std::string& name,
                                                     const OstrelObjectPtr& value,
                                                     std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_insertstructuremember);
    if (!call) return notimplemented("insertstructuremember", error);
    BlockHolder nameblock(stringtoblock(name));
    BlockHolder valueblock(objecttoblock(value, sendingid(modulehandle)));
    ReceivedBlock errorblock;
    // Each block handed to the module has to be in the sent list. One left out would stay
    // unmarked, and if the module returned it, it would be freed both as an answer and by its
    // holder.
    const bool done = callchecked(call, {&errorblock}, {&nameblock, &valueblock}, [&] {
        return call.function(objectid, nameblock.get(), valueblock.get(), errorblock.out());
    });
    readerror(errorblock.get(), error);
    return done;
}

bool OstrelLibraryDataHandler::removestructuremember(const std::string& name, std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_removestructuremember);
    // Tested before sendtext, which names the module in its errors and so needs a call that is not
    // empty.
    if (!call) return notimplemented("removestructuremember", error);
    return sendtext(call, objectid, name, error);
}

bool OstrelLibraryDataHandler::vectorsize(int64_t& size, std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_vectorsize);
    if (!call) {
        size = 0;
        return notimplemented("vectorsize", error);
    }
    ReceivedBlock errorblock;
    // The size crosses as a plain number, so the error text is the only block to check.
    const bool done = callchecked(call, {&errorblock}, {},
                                  [&] { return call.function(objectid, size, errorblock.out()); });
    readerror(errorblock.get(), error);
    return done;
}

bool OstrelLibraryDataHandler::elementcall(bool access, int64_t index, OstrelObjectPtr& result,
                                           std::string& error) {
    auto call = access ? OSTREL_PROXY_EXPORT(datahandler_accessvectorelement)
                       : OSTREL_PROXY_EXPORT(datahandler_getvectorelement);
    if (!call) {
        // Qualified for the same reason as in structurecall: the virtual function would lead
        // straight back here.
        return access ? OstrelDataHandler::accessvectorelement(index, result, error)
                      : OstrelDataHandler::getvectorelement(index, result, error);
    }
    ReceivedBlock value;
    ReceivedBlock errorblock;
    const bool done = callchecked(call, {&value, &errorblock}, {}, [&] {
        // The index crosses as it stands, with no range check on this side.
        return call.function(objectid, index, value.out(), errorblock.out());
    });
    result = blocktoobject(value.get(), modulehandle);
    readerror(errorblock.get(), error);
    if (access && !result) return novalue(call, "element " + std::to_string(index), error);
    return done;
}

bool OstrelLibraryDataHandler::accessvectorelement(int64_t index, OstrelObjectPtr& result,
                                                   std::string& error) {
    return elementcall(true, index, result, error);
}

bool OstrelLibraryDataHandler::getvectorelement(int64_t index, OstrelObjectPtr& result,
                                                std::string& error) {
    return elementcall(false, index, result, error);
}

bool OstrelLibraryDataHandler::pushvectorelement(const OstrelObjectPtr& value, bool byreference,
                                                 std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_pushvectorelement);
    if (!call) return notimplemented("pushvectorelement", error);
    BlockHolder valueblock(objecttoblock(value, sendingid(modulehandle)));
    ReceivedBlock errorblock;
    // The value block stays this side's after the call; the module gets only its address, and the
    // holder frees it.
    const bool done = callchecked(call, {&errorblock}, {&valueblock}, [&] {
        return call.function(objectid, valueblock.get(), byreference, errorblock.out());
    });
    readerror(errorblock.get(), error);
    return done;
}

bool OstrelLibraryDataHandler::popvectorelement(OstrelObjectPtr& result, std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_popvectorelement);
    if (!call) return OstrelDataHandler::popvectorelement(result, error);
    ReceivedBlock value;
    ReceivedBlock errorblock;
    const bool done = callchecked(call, {&value, &errorblock}, {}, [&] {
        return call.function(objectid, value.out(), errorblock.out());
    });
    // An empty result is no error here, unlike in an access for writing: the module's answer is
    // returned unchanged.
    result = blocktoobject(value.get(), modulehandle);
    readerror(errorblock.get(), error);
    return done;
}

bool OstrelLibraryDataHandler::insertvectorelement(int64_t, const OstrelObjectPtr&, std::string&) {
    return false;
}

bool OstrelLibraryDataHandler::removevectorelements(int64_t first, int64_t last,
                                                    std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_removevectorelements);
    if (!call) return notimplemented("removevectorelement", error);
    ReceivedBlock errorblock;
    const bool done = callchecked(call, {&errorblock}, {}, [&] {
        return call.function(objectid, first, last, errorblock.out());
    });
    readerror(errorblock.get(), error);
    return done;
}

bool OstrelLibraryDataHandler::getstring(std::string& text, std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_getstring);
    if (!call) return notimplemented("getstring", error);
    ReceivedBlock textblock;
    ReceivedBlock errorblock;
    // Text and error must be separate blocks. A module that puts one block into both answers
    // causes a script error, and the block is freed once.
    const bool done = callchecked(call, {&textblock, &errorblock}, {}, [&] {
        return call.function(objectid, textblock.out(), errorblock.out());
    });
    // Leaves the text empty when the module gave no string block, even where it answered true.
    readstringblock(text, textblock.get());
    readerror(errorblock.get(), error);
    return done;
}

bool OstrelLibraryDataHandler::setstring(const std::string& text, std::string& error) {
    auto call = OSTREL_PROXY_EXPORT(datahandler_setstring);
    if (!call) return notimplemented("setstring", error);
    return sendtext(call, objectid, text, error);
}

std::string OstrelLibraryDataHandler::debuginfo() {
    auto call = OSTREL_PROXY_EXPORT(datahandler_debuginfo);
    if (!call) return OstrelDataHandler::debuginfo();
    ReceivedBlock textblock(call.function(objectid));
    // Blocks that form no tree throw a script error from here, while a block that is merely no
    // string gives an empty text.
    requiretrees(call, {&textblock});
    std::string text;
    readstringblock(text, textblock.get());
    return text;
}

std::string OstrelLibraryDataHandler::tostring() {
    auto call = OSTREL_PROXY_EXPORT(datahandler_tostring);
    if (!call) return OstrelDataHandler::tostring();
    ReceivedBlock textblock(call.function(objectid));
    requiretrees(call, {&textblock});
    std::string text;
    readstringblock(text, textblock.get());
    return text;
}

// Makes a proxy even when the module cannot be found; its operations then find no export and take
// their fallbacks.
OstrelDataHandlerPtr makelibraryproxy(int64_t objectid, int64_t moduleid, bool lent) {
    const auto found = theallocation.loadedmodules.find(moduleid);
    if (theallocation.moduleid == 0) {
        std::weak_ptr<OstrelModuleExports> module;
        // An id that is not listed leaves the weak pointer empty.
        if (found != theallocation.loadedmodules.end()) module = found->second;
        return std::make_shared<OstrelLibraryDataHandler>(objectid, moduleid, std::move(module),
                                                          lent);
    }
    // Inside a module: the modules reached so far are remembered while a proxy holds them.
    std::shared_ptr<OstrelModuleExports> held;
    // The registry holds modules weakly, so an entry may be there and yet expired once the last
    // proxy holding it went. The module is then reached anew and the entry replaced.
    if (found != theallocation.loadedmodules.end()) held = found->second.lock();
    if (!held) {
        held = reachloadedmodule(moduleid);
        if (held) theallocation.loadedmodules[moduleid] = held;
    }
    // The shared pointer also converts to a weak one, but the exact match picks the constructor
    // that holds the module. With a weak pointer here the module could go as soon as this function
    // returned.
    return std::make_shared<OstrelLibraryDataHandler>(objectid, moduleid, std::move(held), lent);
}

}  // namespace ostrel
