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
// the bound (five seconds) has passed since the operation began. Short polls matter: writers that
// each hold the lock for a moment get their turn between the others', where a waiter that sleeps
// longer would find the lock taken again each time it looks.
class BusyWait {
public:
    explicit BusyWait(std::chrono::milliseconds bound = std::chrono::milliseconds(5000))
        : bound(bound) {}
    // The operation that follows may wait its own bound.
    void restart();
    // Sleeps a millisecond and answers true; false, without sleeping, once the time is up.
    bool waitonce();

private:
    std::chrono::milliseconds bound;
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

    // Opens the file through the guarded file layer (guardedvfs.h) and makes or checks the
    // tables: a new (empty) database gets them, made once under SQLite's write lock however many
    // connections open it at the same moment; an existing one has them checked. error says why
    // an open failed.
    bool open(std::string& error, const std::string& path);
    void close();
    // Both wait for a lock another connection holds, each call for at most the busy bound; past
    // that they answer SQLITE_BUSY.
    int preparestatement(const std::string& sql, sqlite3_stmt** statement);
    int stepstatement(sqlite3_stmt* statement);
    // Runs one statement that gives no rows, waiting as the two above do.
    bool execute(const std::string& sql);
    // SQLite's words for the connection's last failure, with the system's for the error it met
    // in a file ("unable to open database file (Permission denied)"); empty without a connection
    // or a failure of SQLite's.
    std::string lastfailure() const;

    sqlite3* connection = nullptr;
    std::string filename;
    std::vector<VySqlite3TableBase*> tables;
    bool opened = false;
    // The connection's busy handler waits through it; every operation restarts it.
    BusyWait busy;

private:
    // Whether the count the statement gives is 0.
    bool isnone(const std::string& count, bool& none, std::string& error);
    bool preparetables(std::string& error);
    bool checktables(std::string& error);
    bool createtables(std::string& error);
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

    // True when the lookup ran, found telling whether the key is there.
    bool containskey(const std::string& key, bool& found);
    // True when the lookup ran, found telling whether the key is there.
    bool lookupvalue(const std::string& key, std::string& value, bool& found);
    bool getvalue(const std::string& key, std::string& value);
    // False when the statement failed; the database's lastfailure says why.
    bool setvalue(const std::string& value, const std::string& key);
    bool deletekey(const std::string& key);
    bool getkeys(std::vector<std::string>& keys);
};

}  // namespace ostrel
