// A small layer over SQLite 3 that keeps a string map in a database file: VySqlite3Db is one
// connection with the tables registered on it, VySqlite3TableBase the abstract table and
// VyStringMap the one concrete table, text keys mapped to byte-string values.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel {

class VySqlite3Db;

// One operation's wait for a lock another connection holds: a new try every millisecond, until
// five seconds have passed since the operation began. Short polls matter: writers that each hold
// the lock for a moment get their turn between the others', where a waiter that sleeps longer
// would find the lock taken again each time it looks.
class BusyWait {
public:
    // The operation that follows may wait its own five seconds.
    void restart();
    // Sleeps a millisecond and answers true; false, without sleeping, once the time is up.
    bool waitonce();

private:
    std::chrono::steady_clock::time_point deadline{};
};

class VySqlite3TableBase {
public:
    VySqlite3TableBase() = default;
    VySqlite3TableBase(const VySqlite3TableBase&) = delete;
    VySqlite3TableBase& operator=(const VySqlite3TableBase&) = delete;
    virtual ~VySqlite3TableBase() = default;

    virtual bool createtable(std::string& error) = 0;
    virtual bool checktable(std::string& error) {
        error.clear();
        return true;
    }
    virtual void onopened() {}
    virtual void onclosed() { database = nullptr; }
    virtual bool schemaequal(const std::string& actual, const std::string& expected);
    virtual bool verifytable(const std::string& name, const std::string& expected,
                             std::string& error);

    VySqlite3Db* database = nullptr;
    std::string tablename;
};

class VySqlite3Db {
public:
    VySqlite3Db() = default;
    VySqlite3Db(const VySqlite3Db&) = delete;
    VySqlite3Db& operator=(const VySqlite3Db&) = delete;
    virtual ~VySqlite3Db();

    bool open(std::string& error, const std::string& path);
    void close();
    // Both wait for a lock another connection holds, each call for at most five seconds; past
    // that they answer SQLITE_BUSY.
    int preparestatement(const std::string& sql, sqlite3_stmt** statement);
    int stepstatement(sqlite3_stmt* statement);
    // Whether the last failure on the connection was a lock that stayed held.
    bool lastfailurebusy() const;

    sqlite3* connection = nullptr;
    std::string filename;
    std::vector<VySqlite3TableBase*> tables;
    bool opened = false;
    // The connection's busy handler waits through it; every operation restarts it.
    BusyWait busy;
};

// The columns a CREATE TABLE text declares, as "name;type" pairs joined by "|".
std::string schemasignature(const std::string& createtext);

// Looks the table's CREATE text up; false when the lookup itself fails.
bool findtableschema(VySqlite3Db& database, const std::string& tablename, bool& found,
                     std::string& signature);

class VyStringMap final : public VySqlite3TableBase {
public:
    bool createtable(std::string& error) override;
    bool checktable(std::string& error) override;

    bool containskey(const std::string& key);
    // True when the lookup ran, found telling whether the key is there.
    bool lookupvalue(const std::string& key, std::string& value, bool& found);
    bool getvalue(const std::string& key, std::string& value);
    bool setvalue(const std::string& value, const std::string& key);
    bool deletekey(const std::string& key);
    bool getkeys(std::vector<std::string>& keys);
};

}  // namespace ostrel
