// OstrelDBHashLibrary, the library object of the module ostreldbhash: dbhash::open gives a
// live structure whose members are the keys of a string map kept in an SQLite database file,
// and dbhash::close closes that file.
#include <memory>
#include <string>
#include <vector>

#include "engine/extensions/userextension.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"
#include "modules/common/moduleexportlayer.h"
#include "modules/common/modulelog.h"
#include "modules/dbhash/sqlitetable.h"
#include "utility/logfile.h"

namespace ostrel {

namespace {

// getsummary stops at the empty entry, so that entry must stay last and new prototypes go before
// it. finduserfunction searches the same table, so a function added here also needs its branch in
// calluserfunction.
const char* const dbhashfunctions[] = {"dbhash::open(filepath)", "dbhash::close(&dbhash)", ""};

// A key that is not in the map reads as a missing member of any structure does.
std::string missingfield(const std::string& key) {
    return "structure does not contain field " + key;
}

// A call that failed says why: the text names what failed, the reason what SQLite met.
std::string failure(const std::string& text, const std::string& reason) {
    // Without a reason the text stands alone, with no colon left hanging at its end.
    return reason.empty() ? text : text + ": " + reason;
}

// The connection and its table. The map value and every element read from it share it, so an
// element kept after its map is gone still reads and writes an open file.
struct DBHashStore {
    DBHashStore() {
        map.tablename = "STRINGMAP";
        // The connection keeps the address of a member of this same object, which is why copying
        // is deleted below: a copy's list would still point to the map of the original.
        db.tables.push_back(&map);
    }
    DBHashStore(const DBHashStore&) = delete;
    DBHashStore& operator=(const DBHashStore&) = delete;
    // Closing in the destructor's body happens while both members still exist. The map, declared
    // last, is destroyed before db, whose list points to it. After dbhash::close this is a second
    // close of the same db.
    ~DBHashStore() { db.close(); }

    // Why the last statement failed; a closed map runs none.
    std::string reason() const {
        return db.connection != nullptr ? db.lastfailure() : "dbhash is closed";
    }

    VySqlite3Db db;
    VyStringMap map;
};
using DBHashStorePtr = std::shared_ptr<DBHashStore>;

// One key of the map as a script value. It keeps no text of its own: each read looks the key up
// and each write stores it, so two elements with the same key show each other's changes. It may
// exist for a key that is not stored.
class LiveDBHashElement final : public OstrelObjectStringHandlerAbstractBase {
public:
    LiveDBHashElement(DBHashStorePtr owner, std::string key)
        : owner(std::move(owner)), key(std::move(key)) {}

    bool islive() const override { return true; }
    bool isstructure() const override { return false; }
    bool copyreference() const override { return false; }
    OstrelObjectPtr duplicate() override {
        // The duplicate refers to the same store and key. It is no snapshot of the text, so a
        // later write through one is read through the other.
        return makeobjectfromhandler(std::make_shared<LiveDBHashElement>(owner, key));
    }
    bool getstring(std::string& text, std::string& error) override {
        bool found = false;
        if (!owner || key.empty()) {
            text.clear();
            error = "dbhash does not contain element: " + key;
            return false;
        }
        // The result says whether the lookup ran, found whether the key exists. Only a lookup that
        // ran may report the key as missing.
        if (owner->map.lookupvalue(key, text, found)) {
            error = found ? std::string() : missingfield(key);
            return found;
        }
        // A lookup that could not run says nothing of the key: never that it is missing.
        error = failure("cannot read value from dbhash: " + key, owner->reason());
        return false;
    }
    // A read that fails gives no text: its error must never pass for the value.
    std::string tostring() override {
        std::string text;
        std::string error;
        return getstring(text, error) ? text : std::string();
    }
    bool setstring(const std::string& text, std::string& error) override {
        // Set in advance so that the early return already carries it; a successful store clears it
        // again.
        error = "cannot add value to dbhash: " + key;
        // A store refused before any statement ran has no reason of SQLite's.
        if (!owner || key.empty()) return false;
        // The text comes first and the key second here, the reverse of lookupvalue. Both are
        // strings, so the compiler would not notice a swap.
        if (owner->map.setvalue(text, key)) {
            error.clear();
            return true;
        }
        error = failure(error, owner->reason());
        return false;
    }

private:
    DBHashStorePtr owner;
    std::string key;
};

class LiveDBHash final : public OstrelObjectStructureHandlerAbstractBase {
public:
    LiveDBHash() : store(std::make_shared<DBHashStore>()) {}

    bool openmap(const std::string& path, std::string& error) {
        return store->db.open(error, path);
    }
    // Only the connection goes; the store stays with the map and its elements, and their later
    // failures give "dbhash is closed" as the reason.
    void close() { store->db.close(); }

    bool islive() const override { return true; }
    bool copyreference() const override { return true; }
    OstrelObjectPtr duplicate() override { return nullptr; }

    bool accessstructuremember(const std::string& name, OstrelObjectPtr& result,
                               std::string& error) override {
        // The key is not looked up, because an assignment such as map['key'] = 'value' needs an
        // element to write to before the key exists. A missing key shows only when the element is
        // read.
        result = makeobjectfromhandler(std::make_shared<LiveDBHashElement>(store, name));
        error.clear();
        return true;
    }
    bool getstructuremember(const std::string& name, OstrelObjectPtr& result,
                            std::string& error) override {
        bool found = false;
        // A false means the query could not run, and found then says nothing about the key.
        if (!store->map.containskey(name, found)) {
            result = makenullobject();
            error = failure("cannot read value from dbhash: " + name, store->reason());
            return false;
        }
        // A stored key gives a live element and not its present text, so the script sees the value
        // as it is when the element is read.
        if (found) return accessstructuremember(name, result, error);
        result = makenullobject();
        error = missingfield(name);
        return false;
    }
    bool getstructurefields(std::vector<std::string>& names, std::string& error) override {
        names.clear();
        error.clear();
        // A closed map is answered here, before getkeys is called.
        if (store->db.connection == nullptr) {
            error = "dbhash is closed";
            return false;
        }
        if (store->map.getkeys(names)) return true;
        error = failure("cannot list the keys of dbhash", store->reason());
        return false;
    }
    bool removestructuremember(const std::string& name, std::string& error) override {
        error.clear();
        // The connection is tested first, so deletekey is not called on a closed map. Removing "k"
        // then gives "cannot remove value from dbhash: k: dbhash is closed".
        if (store->db.connection != nullptr && store->map.deletekey(name)) return true;
        error = failure("cannot remove value from dbhash: " + name, store->reason());
        return false;
    }
    std::string debuginfo() override { return "dbhash::"; }

private:
    DBHashStorePtr store;
};

class OstrelDBHashLibrary final : public OstrelUserExtension {
public:
    OstrelDBHashLibrary() { name = "ostreldbhash"; }

    bool module_init() override {
        // The file name has to be set before the headline is written, or the headline would not go
        // to this file.
        vivuzaderez::setlogfilename("ostreldbhash.log");
        logheadline("dbhash::module_init()");
        return true;
    }
    void module_exit() override { vivuzaderez::logline("dbhash::module_exit()", false); }

    const UserFunction* finduserfunction(const std::string& functionname,
                                         int32_t argumentcount) override {
        return findextensionfunction(dbhashfunctions, functions, functionname, argumentcount);
    }

    bool calluserfunction(const std::string& functionname, const OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error,
                          const ScriptPosition* /*position*/) override {
        // Both functions take exactly one argument; another count is refused with result and error
        // left as they were.
        if (arguments.size() != 1) return false;
        if (functionname == "dbhash::open") return openfunction(arguments[0], result, error);
        if (functionname == "dbhash::close") return closefunction(arguments[0], error);
        return false;
    }

    std::string getsummary() override {
        std::string text = "UserExtension " + name +
                           "  (string map in database)\n\nexample:\nuselibrary('ostreldbhash');\n"
                           "var map = dbhash::open('mystrings.db');\nmap['key'] = 'value'\n"
                           "println(map);\ndbhash::close(map);\n\nfunctions:\n";
        for (const char* const* entry = dbhashfunctions; **entry != '\0'; ++entry) {
            text += std::string(*entry) + "\n";
        }
        return text;
    }

    bool unittests(std::string& report) override {
        report.clear();
        return true;
    }

private:
    static bool openfunction(const OstrelObjectPtr& argument, OstrelObjectPtr& result,
                             std::string& error) {
        std::string path;
        // On failure the error text is left to valuetostring, and result stays unset.
        if (!valuetostring(argument, path, error)) return false;
        auto map = std::make_shared<LiveDBHash>();
        std::string reason;
        // The map becomes a script value only after it has opened. If opening fails, the local
        // pointer is the last owner, and its end destroys the store, which closes the connection.
        if (!map->openmap(path, reason)) {
            result = makenullobject();
            error = failure("cannot open dbhash " + path, reason);
            return false;
        }
        result = makeobjectfromhandler(map);
        error.clear();
        return true;
    }

    static bool closefunction(const OstrelObjectPtr& argument, std::string& error) {
        // A null argument and a value with another kind of handler both give null here. That
        // includes an element of a dbhash, so dbhash::close(map['key']) is refused.
        auto* map =
            argument ? dynamic_cast<LiveDBHash*>(argument->getdatahandler().get()) : nullptr;
        if (map == nullptr) {
            error = "expected DBHash object";
            return false;
        }
        // The store is shared, so this closes the file for every element taken from the map as
        // well.
        map->close();
        error.clear();
        return true;
    }

    ExtensionFunctionCache functions;
};

}  // namespace

// Stands outside the unnamed namespace so that the export layer can link to it; the class itself
// stays hidden in this file.
std::unique_ptr<OstrelUserExtension> makemodulelibrary() {
    return std::make_unique<OstrelDBHashLibrary>();
}

}  // namespace ostrel
