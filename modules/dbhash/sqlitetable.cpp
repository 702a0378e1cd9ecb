// The SQLite table layer under the dbhash module: opening or creating the database file through
// the guarded file layer, making the tables of a new file and checking those of an existing one,
// the string map's statements, and the wait for a lock another connection holds.
#include "modules/dbhash/sqlitetable.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "modules/dbhash/guardedvfs.h"
#include "utility/fileops.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// Every wait for another connection's lock ends at the bound; past it the call answers
// SQLITE_BUSY instead of waiting on, and no retry loop ever spins.
constexpr std::chrono::milliseconds busypoll{1};

// SQLite's busy handler: another try after each millisecond of the operation's wait.
int waitforlock(void* wait, int /*tries*/) {
    return static_cast<BusyWait*>(wait)->waitonce() ? 1 : 0;
}

// Finalizes the statement on every path out.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(handle); }
    sqlite3_stmt** out() { return &handle; }
    sqlite3_stmt* get() const { return handle; }

private:
    sqlite3_stmt* handle = nullptr;
};

// A journal, log or index another user put beside the database ahead of the open (and her link or
// file at its name) is refused before anything is made; what she puts there later, the file
// layer refuses as SQLite opens it.
bool sidefilesallowed(const std::string& path) {
    std::string target, side;
    if (!vivuzaderez::writabletarget(path, target)) return false;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (!vivuzaderez::writabletarget(target + suffix, side)) return false;
    }
    return true;
}

int openconnection(const std::string& path, BusyWait& wait, sqlite3** connection) {
    const char* layer = guardedvfsname();
    if (layer == nullptr) return SQLITE_ERROR;
    const int code = sqlite3_open_v2(path.c_str(), connection,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, layer);
    if (code == SQLITE_OK) sqlite3_busy_handler(*connection, waitforlock, &wait);
    return code;
}

void closeconnection(sqlite3*& connection) {
    sqlite3_close(connection);
    connection = nullptr;
}

bool bindtext(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC) == SQLITE_OK;
}

std::string columntext(sqlite3_stmt* statement) {
    int bytes = sqlite3_column_bytes(statement, 0);
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (bytes <= 0 || text == nullptr) return {};
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)};
}

std::string columnblob(sqlite3_stmt* statement) {
    const void* blob = sqlite3_column_blob(statement, 0);
    int bytes = sqlite3_column_bytes(statement, 0);
    if (bytes <= 0 || blob == nullptr) return {};
    return {static_cast<const char*>(blob), static_cast<size_t>(bytes)};
}

bool isspaceascii(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 128 && std::isspace(byte) != 0;
}

bool endsword(char c) {
    return c == ' ' || c == ',' || c == '(' || c == ')';
}

void skipspace(const std::string& text, size_t& at) {
    while (at < text.size() && isspaceascii(text[at])) ++at;
}

std::string readword(const std::string& text, size_t& at) {
    size_t start = at;
    while (at < text.size() && !endsword(text[at])) ++at;
    return text.substr(start, at - start);
}

}  // namespace

void BusyWait::restart() {
    deadline = std::chrono::steady_clock::now() + bound;
}

bool BusyWait::waitonce() {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(busypoll);
    return true;
}

bool VySqlite3TableBase::schemaequal(const std::string& actual, const std::string& expected) {
    return vivuzaderez::isequalnocase(actual, expected);
}

bool VySqlite3TableBase::verifytable(const std::string& name, const std::string& expected,
                                     std::string& error) {
    if (name.empty()) {
        error = "tablename is empty";
        return false;
    }
    if (database == nullptr) {
        error = "database not found";
        return false;
    }
    bool found = false;
    std::string signature;
    if (!findtableschema(*database, name, found, signature)) {
        // A lock that stayed held, or a file that could not be read, says nothing about the
        // table: it is named, so that it is not taken for a table of the wrong shape.
        error = database->lastfailure();
        return false;
    }
    if (!found) {
        error = "table " + name + " missing in database";
        return false;
    }
    if (schemaequal(signature, expected)) {
        error.clear();
        return true;
    }
    error = "table " + name + " is not compatible with this program version";
    return false;
}

VySqlite3Db::~VySqlite3Db() {
    close();
    tables.clear();
}

bool VySqlite3Db::open(std::string& error, const std::string& path) {
    opened = false;
    close();
    error.clear();
    filename.clear();
    if (path.empty()) {
        error = "database filename is empty";
        return false;
    }
    if (!sidefilesallowed(path)) {
        error = std::string("unable to open database file (") + std::strerror(errno) + ")";
        return false;
    }
    if (openconnection(path, busy, &connection) != SQLITE_OK) {
        error = connection != nullptr ? lastfailure() : "SQLite has no file layer to open it";
        closeconnection(connection);
        return false;
    }
    opened = true;
    for (VySqlite3TableBase* table : tables) table->database = this;
    if (!preparetables(error)) {
        close();
        return false;
    }
    filename = path;
    for (VySqlite3TableBase* table : tables) table->onopened();
    return true;
}

bool VySqlite3Db::isnone(const std::string& count, bool& none, std::string& error) {
    Statement statement;
    if (preparestatement(count, statement.out()) == SQLITE_OK &&
        stepstatement(statement.get()) == SQLITE_ROW) {
        none = sqlite3_column_int64(statement.get(), 0) == 0;
        return true;
    }
    error = lastfailure();
    return false;
}

// A file without a page yet is a new database. Its tables are made under the write lock, and
// only where the file has none then either: of several connections that open it at the same
// moment, the first makes them while the others wait as a store waits, and then find them. An
// existing table is only read, as a file this user may only read allows.
bool VySqlite3Db::preparetables(std::string& error) {
    bool empty = false;
    if (!isnone("PRAGMA page_count", empty, error)) return false;
    if (!empty) return checktables(error);
    if (!execute("BEGIN IMMEDIATE")) {
        error = lastfailure();
        return false;
    }
    // Within the write transaction a new file counts a page already.
    const bool done = isnone("SELECT count(*) FROM sqlite_master", empty, error) &&
                      (empty ? createtables(error) : checktables(error));
    if (done && execute("COMMIT")) return true;
    if (done) error = lastfailure();
    execute("ROLLBACK");
    return false;
}

bool VySqlite3Db::checktables(std::string& error) {
    for (VySqlite3TableBase* table : tables) {
        if (table->checktable(error)) continue;
        if (error.empty()) error = "database table is not compatible with current application";
        return false;
    }
    return true;
}

bool VySqlite3Db::createtables(std::string& error) {
    for (VySqlite3TableBase* table : tables) {
        if (table->createtable(error)) continue;
        if (error.empty()) error = "Failed to create database table: " + lastfailure();
        return false;
    }
    return true;
}

void VySqlite3Db::close() {
    if (connection == nullptr) return;
    for (VySqlite3TableBase* table : tables) table->onclosed();
    closeconnection(connection);
    opened = false;
}

// The busy handler waits for most locks; SQLite answers busy without asking it where waiting
// could deadlock, and those answers are retried here, within the same bound.
int VySqlite3Db::preparestatement(const std::string& sql, sqlite3_stmt** statement) {
    if (connection == nullptr) return SQLITE_MISUSE;
    busy.restart();
    int code = sqlite3_prepare_v2(connection, sql.c_str(), -1, statement, nullptr);
    while (code == SQLITE_BUSY && busy.waitonce()) {
        code = sqlite3_prepare_v2(connection, sql.c_str(), -1, statement, nullptr);
    }
    return code;
}

int VySqlite3Db::stepstatement(sqlite3_stmt* statement) {
    if (statement == nullptr) return SQLITE_MISUSE;
    busy.restart();
    int code = sqlite3_step(statement);
    while (code == SQLITE_BUSY && busy.waitonce()) code = sqlite3_step(statement);
    return code;
}

bool VySqlite3Db::execute(const std::string& sql) {
    Statement statement;
    return preparestatement(sql, statement.out()) == SQLITE_OK &&
           stepstatement(statement.get()) == SQLITE_DONE;
}

std::string VySqlite3Db::lastfailure() const {
    if (connection == nullptr) return {};
    const int code = sqlite3_errcode(connection) & 0xff;
    // SQLite's text for no failure ("not an error") is no reason.
    if (code == SQLITE_OK) return {};
    std::string text = sqlite3_errmsg(connection);
    const int system = sqlite3_system_errno(connection);
    if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && system != 0) {
        text += std::string(" (") + std::strerror(system) + ")";
    }
    return text;
}

std::string schemasignature(const std::string& createtext) {
    size_t at = createtext.find('(');
    if (at == std::string::npos) return {};
    ++at;
    std::string signature;
    for (;;) {
        skipspace(createtext, at);
        if (at >= createtext.size() || createtext[at] == ')') break;
        std::string name = readword(createtext, at);
        skipspace(createtext, at);
        std::string type = readword(createtext, at);
        if (name.empty() || type.empty()) break;
        if (!signature.empty()) signature += "|";
        signature += name + ";" + type;
        while (at < createtext.size() && createtext[at] != ',' && createtext[at] != ')') ++at;
        if (at < createtext.size() && createtext[at] == ',') ++at;
    }
    return signature;
}

bool findtableschema(VySqlite3Db& database, const std::string& tablename, bool& found,
                     std::string& signature) {
    found = false;
    signature.clear();
    if (database.connection == nullptr || !database.opened || tablename.empty()) return false;
    Statement statement;
    if (database.preparestatement(
            "select sql from sqlite_master where (type='table') AND (name=?1)", statement.out()) !=
            SQLITE_OK ||
        !bindtext(statement.get(), 1, tablename)) {
        return false;
    }
    int code = database.stepstatement(statement.get());
    if (code == SQLITE_ROW) {
        signature = schemasignature(columntext(statement.get()));
        found = true;
        return true;
    }
    return code == SQLITE_DONE;
}

bool VyStringMap::createtable(std::string& error) {
    error.clear();
    if (database == nullptr || database->connection == nullptr) return false;
    std::string sql =
        "CREATE TABLE " + tablename + "(MapKey TEXT PRIMARY KEY NOT NULL, MapValue BLOB);";
    char* message = nullptr;
    if (sqlite3_exec(database->connection, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) {
        return true;
    }
    if (message != nullptr) error = message;
    sqlite3_free(message);
    return false;
}

bool VyStringMap::checktable(std::string& error) {
    return verifytable(tablename, "MapKey;TEXT|MapValue;BLOB", error);
}

bool VyStringMap::containskey(const std::string& key, bool& found) {
    found = false;
    if (database == nullptr) return false;
    Statement statement;
    if (database->preparestatement("Select * from " + tablename + " where MapKey = ?1",
                                   statement.out()) != SQLITE_OK ||
        !bindtext(statement.get(), 1, key)) {
        return false;
    }
    int code = SQLITE_ROW;
    while ((code = database->stepstatement(statement.get())) == SQLITE_ROW) found = true;
    if (code == SQLITE_DONE) return true;
    found = false;
    return false;
}

bool VyStringMap::lookupvalue(const std::string& key, std::string& value, bool& found) {
    value.clear();
    found = false;
    if (database == nullptr) return false;
    Statement statement;
    if (database->preparestatement("Select MapValue from " + tablename + " where (MapKey = ?1)",
                                   statement.out()) != SQLITE_OK ||
        !bindtext(statement.get(), 1, key)) {
        return false;
    }
    int code = SQLITE_ROW;
    while ((code = database->stepstatement(statement.get())) == SQLITE_ROW) {
        value = columnblob(statement.get());
        found = true;
    }
    return code == SQLITE_DONE;
}

bool VyStringMap::getvalue(const std::string& key, std::string& value) {
    bool found = false;
    return lookupvalue(key, value, found) && found;
}

bool VyStringMap::setvalue(const std::string& value, const std::string& key) {
    if (database == nullptr) return false;
    Statement statement;
    if (database->preparestatement("REPLACE INTO " + tablename + " VALUES (?1, ?2)",
                                   statement.out()) != SQLITE_OK ||
        !bindtext(statement.get(), 1, key) ||
        sqlite3_bind_blob(statement.get(), 2, value.data(), static_cast<int>(value.size()),
                          SQLITE_STATIC) != SQLITE_OK) {
        return false;
    }
    if (database->stepstatement(statement.get()) == SQLITE_DONE) return true;
    std::fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(database->connection));
    return false;
}

bool VyStringMap::deletekey(const std::string& key) {
    if (database == nullptr) return false;
    Statement statement;
    if (database->preparestatement("DELETE FROM " + tablename + " WHERE (MapKey = ?1)",
                                   statement.out()) != SQLITE_OK ||
        !bindtext(statement.get(), 1, key)) {
        return false;
    }
    return database->stepstatement(statement.get()) == SQLITE_DONE;
}

bool VyStringMap::getkeys(std::vector<std::string>& keys) {
    keys.clear();
    if (database == nullptr) return false;
    Statement statement;
    if (database->preparestatement("Select (MapKey) from " + tablename, statement.out()) !=
        SQLITE_OK) {
        return false;
    }
    int code = SQLITE_ROW;
    while ((code = database->stepstatement(statement.get())) == SQLITE_ROW) {
        keys.push_back(columntext(statement.get()));
    }
    return code == SQLITE_DONE;
}

}  // namespace ostrel
