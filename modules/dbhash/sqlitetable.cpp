// The SQLite table layer under the dbhash module: opening or creating the database file,
// checking the table of an existing file, the string map's statements, and the wait for a lock
// another connection holds.
#include "modules/dbhash/sqlitetable.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "utility/fileops.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// Every wait for another connection's lock ends here; past it the call answers SQLITE_BUSY
// instead of waiting on, and no retry loop ever spins.
constexpr std::chrono::milliseconds busybound{5000};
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

bool isexistingfile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

int openconnection(const std::string& path, int flags, BusyWait& wait, sqlite3** connection) {
    int code = sqlite3_open_v2(path.c_str(), connection, flags, nullptr);
    if (code == SQLITE_OK) sqlite3_busy_handler(*connection, waitforlock, &wait);
    return code;
}

// SQLite follows the database's links itself and keeps its journal beside the file: the file and
// its journal's names are held to the rule of a shared folder (fileops.h), and the database is
// opened at the file the links lead to, following no link put there since.
bool databasetarget(const std::string& path, std::string& target) {
    if (!vivuzaderez::writabletarget(path, target)) return false;
    std::string side;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (!vivuzaderez::writabletarget(target + suffix, side)) return false;
    }
    return true;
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
    deadline = std::chrono::steady_clock::now() + busybound;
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
        // A lock that stayed held says nothing about the table: it is named, so that it is not
        // taken for a table of the wrong shape.
        error = database->lastfailurebusy() ? sqlite3_errmsg(database->connection) : "";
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
    std::string target, again;
    if (!databasetarget(path, target)) {
        error = std::string("Can not open the database: ") + std::strerror(errno);
        return false;
    }
    const bool existing = isexistingfile(target);
    constexpr int nofollow = SQLITE_OPEN_NOFOLLOW;
    if (openconnection(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | nofollow, busy,
                       &connection) != SQLITE_OK) {
        error = std::string("Can not open the database: ") + sqlite3_errmsg(connection);
        closeconnection(connection);
        return false;
    }
    // A file another user made there between the look and the open is not written.
    if (!databasetarget(target, again)) {
        error = std::string("Can not open the database: ") + std::strerror(errno);
        closeconnection(connection);
        return false;
    }
    opened = true;
    for (VySqlite3TableBase* table : tables) table->database = this;
    // Creating a table waits for the lock within the open's own bound.
    busy.restart();
    for (VySqlite3TableBase* table : tables) {
        if (existing) {
            std::string message;
            if (table->checktable(message)) continue;
            std::fputs(message.empty()
                           ? "database table is not compatible with current application\n"
                           : (message + "\n").c_str(),
                       stderr);
            close();
            return false;
        }
        if (table->createtable(error)) continue;
        if (error.empty()) {
            error = std::string("Failed to create database table: ") + sqlite3_errmsg(connection);
        }
        close();
        return false;
    }
    closeconnection(connection);
    if (openconnection(target, SQLITE_OPEN_READWRITE | nofollow, busy, &connection) != SQLITE_OK) {
        for (VySqlite3TableBase* table : tables) table->onclosed();
        closeconnection(connection);
        opened = false;
        return false;
    }
    filename = path;
    for (VySqlite3TableBase* table : tables) table->onopened();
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

bool VySqlite3Db::lastfailurebusy() const {
    return connection != nullptr && sqlite3_errcode(connection) == SQLITE_BUSY;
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

bool VyStringMap::containskey(const std::string& key) {
    if (database == nullptr) return false;
    Statement statement;
    if (database->preparestatement("Select * from " + tablename + " where MapKey = ?1",
                                   statement.out()) != SQLITE_OK ||
        !bindtext(statement.get(), 1, key)) {
        return false;
    }
    bool found = false;
    int code = SQLITE_ROW;
    while ((code = database->stepstatement(statement.get())) == SQLITE_ROW) found = true;
    return code == SQLITE_DONE && found;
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
