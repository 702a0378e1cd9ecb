// The SQLite table layer on real database files in a scratch folder: new and existing files,
// the table check, the signature of a CREATE text, the byte-exact values of the map, the wait
// for a lock another connection holds and what a failure under it says, openers that meet on a
// new file, and the files SQLite opens beside a database in a shared folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "modules/dbhash/sqlitetable.h"
#include "modules/dbhash/tests/testfolder.h"
#include "platform/tests/delayedlook.h"
#include "platform/tests/plantedfolder.h"

// The sleeps of this program pass through here on their way to the system, so that a test can
// see how long the thread it watches asks to sleep.
namespace {

struct SleepRecord {
    bool watched = false;
    int count = 0;
    std::chrono::nanoseconds longest{0};
};

thread_local SleepRecord sleeprecord;

int sleeprelative(const timespec* request, timespec* remaining) {
    if (sleeprecord.watched && request != nullptr) {
        const std::chrono::nanoseconds asked =
            std::chrono::seconds(request->tv_sec) + std::chrono::nanoseconds(request->tv_nsec);
        ++sleeprecord.count;
        sleeprecord.longest = std::max(sleeprecord.longest, asked);
    }
    return ::syscall(SYS_clock_nanosleep, CLOCK_MONOTONIC, 0, request, remaining) == 0 ? 0 : -1;
}

}  // namespace

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
    return sleeprelative(request, remaining);
}

extern "C" int usleep(useconds_t microseconds) {
    const timespec request{static_cast<time_t>(microseconds / 1000000),
                           static_cast<long>(microseconds % 1000000) * 1000};
    return sleeprelative(&request, nullptr);
}

namespace ostrel {
namespace {

// Watches the sleeps the current thread asks for while it lives.
class WatchedSleeps {
public:
    WatchedSleeps() { sleeprecord = SleepRecord{.watched = true}; }
    ~WatchedSleeps() { sleeprecord.watched = false; }
    WatchedSleeps(const WatchedSleeps&) = delete;
    WatchedSleeps& operator=(const WatchedSleeps&) = delete;
    int count() const { return sleeprecord.count; }
    std::chrono::nanoseconds longest() const { return sleeprecord.longest; }
};

bool haskey(VyStringMap& map, const std::string& key) {
    bool found = false;
    return map.containskey(key, found) && found;
}

// Runs SQL on the file through a connection of its own, which the system's file layer opens.
void runsql(const std::string& path, const std::string& text) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text;
    sqlite3_close(other);
}

// A map's database with its connection.
struct MapDatabase {
    explicit MapDatabase(std::chrono::milliseconds bound = std::chrono::milliseconds(5000)) {
        map.tablename = "STRINGMAP";
        db.tables.push_back(&map);
        db.busy = BusyWait(bound);
    }
    VySqlite3Db db;
    VyStringMap map;
    std::string error;
};

class StringMapFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::makefreshtestfolder("sqlitetable-");
        path = (folder / "map.db").string();
        map.tablename = "STRINGMAP";
        db.tables.push_back(&map);
    }
    void TearDown() override {
        db.close();
        std::filesystem::remove_all(folder);
    }
    void sql(const std::string& text) { runsql(path, text); }

    std::filesystem::path folder;
    std::string path;
    VySqlite3Db db;
    VyStringMap map;
    std::string error;
};

TEST(SchemaSignature, ReducesCreateTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"CREATE TABLE STRINGMAP(MapKey TEXT PRIMARY KEY NOT NULL, MapValue BLOB)",
         "MapKey;TEXT|MapValue;BLOB"},
        {"create table t ( a text ,b blob)", "a;text|b;blob"},
        {"CREATE TABLE t(a VARCHAR(10), b INT)", "a;VARCHAR"},
        {"CREATE TABLE t(a)", ""},
        {"no parenthesis", ""},
        {"CREATE TABLE t()", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(schemasignature(text), expected) << text;
}

TEST_F(StringMapFile, NewFileGetsTheTableAndOpensAgain) {
    ASSERT_TRUE(db.open(error, path)) << error;
    EXPECT_TRUE(map.setvalue("v", "k"));
    db.close();
    db.close();
    EXPECT_FALSE(haskey(map, "k"));
    ASSERT_TRUE(db.open(error, path)) << error;
    EXPECT_TRUE(haskey(map, "k"));
}

// A new database gets mode 0644 less the umask; its journal, and in write-ahead mode its log and
// index, get the database's mode, whatever the umask would give a file of their own.
TEST_F(StringMapFile, ANewFileGets0644LessTheUmaskAndItsSideFilesItsMode) {
    for (const mode_t mask : {022, 077, 0}) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            std::filesystem::remove(path + suffix);
        }
        const mode_t expected = 0644 & ~mask;
        testing::UmaskScope scope(mask);
        MapDatabase writer;
        ASSERT_TRUE(writer.db.open(writer.error, path)) << writer.error;
        EXPECT_EQ(testing::modeof(path), expected) << std::oct << mask;
        ASSERT_TRUE(writer.db.execute("BEGIN IMMEDIATE"));
        ASSERT_TRUE(writer.map.setvalue("v", "k"));
        EXPECT_EQ(testing::modeof(path + "-journal"), expected) << std::oct << mask;
        ASSERT_TRUE(writer.db.execute("COMMIT"));
        {
            sqlite3_stmt* statement = nullptr;
            ASSERT_EQ(writer.db.preparestatement("PRAGMA journal_mode=WAL", &statement), SQLITE_OK);
            EXPECT_EQ(writer.db.stepstatement(statement), SQLITE_ROW);
            sqlite3_finalize(statement);
        }
        ASSERT_TRUE(writer.map.setvalue("w", "k"));
        for (const char* suffix : {"-wal", "-shm"}) {
            EXPECT_EQ(testing::modeof(path + suffix), expected)
                << suffix << " " << std::oct << mask;
        }
    }
}

// The user's own links are followed as every write follows them: one to a folder on the way, and
// one at the database's name, whose journal then lies beside the file it leads to.
TEST_F(StringMapFile, OpensThroughTheUsersOwnLinks) {
    std::filesystem::create_directory(folder / "real");
    std::filesystem::create_directory_symlink("real", folder / "linked");
    std::filesystem::create_symlink("real/map.db", folder / "alias.db");
    for (const char* name : {"linked/map.db", "alias.db"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove(folder / "real/map.db");
        ASSERT_TRUE(db.open(error, (folder / name).string())) << error;
        EXPECT_TRUE(map.setvalue("v", "k"));
        db.close();
        EXPECT_EQ(testing::foldernames((folder / "real").string()),
                  std::vector<std::string>{"map.db"});
        ASSERT_TRUE(db.open(error, (folder / "real/map.db").string())) << error;
        EXPECT_TRUE(haskey(map, "k"));
        db.close();
    }
}

// SQLite follows the database's links itself: another user's link in a shared folder is not
// followed, and neither her file nor her journal beside the database is written.
TEST(SharedFolders, ADatabaseOpensNothingAnotherUserPutThere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    using testing::PlantedFolder;
    std::vector<testing::Planting> cases(std::begin(testing::plantings),
                                         std::end(testing::plantings));
    // An empty file is a new database to SQLite, which would write its table there.
    cases.push_back({"her empty file",
                     [](const PlantedFolder& f, const std::string& name) { f.plant(name, ""); }});
    cases.push_back(
        {"her journal beside the database",
         [](const PlantedFolder& f, const std::string&) { f.plant("map.db-journal", ""); }});
    for (const testing::Planting& planting : cases) {
        SCOPED_TRACE(planting.name);
        PlantedFolder folder;
        planting.plant(folder, "map.db");
        const PlantedFolder::Look before = folder.look();
        VySqlite3Db db;
        VyStringMap map;
        map.tablename = "STRINGMAP";
        db.tables.push_back(&map);
        std::string error;
        EXPECT_FALSE(db.open(error, folder.file("map.db")));
        EXPECT_EQ(error, "unable to open database file (Permission denied)");
        EXPECT_EQ(folder.look(), before);
        // What she planted keeps its bytes (a link's are its target's: the secret's, or none).
        for (const std::string& planted : before.sharednames) {
            struct stat status {};
            ASSERT_EQ(::lstat(folder.file(planted).c_str(), &status), 0);
            if (S_ISREG(status.st_mode)) {
                EXPECT_EQ(testing::filebytes(folder.file(planted)),
                          planting.name == std::string("her file") ? "hers" : "")
                    << planted;
            }
        }
    }
}

TEST_F(StringMapFile, EmptyFileCountsAsNew) {
    std::ofstream(path).close();
    EXPECT_TRUE(db.open(error, path)) << error;
}

TEST_F(StringMapFile, ExistingFilesWithTheWrongTableFail) {
    const std::pair<const char*, const char*> cases[] = {
        {"create table OTHER(a TEXT)", "table STRINGMAP missing in database"},
        {"create table STRINGMAP(MapKey TEXT, Other TEXT)",
         "table STRINGMAP is not compatible with this program version"},
    };
    for (const auto& [create, message] : cases) {
        std::filesystem::remove(path);
        sql(create);
        EXPECT_FALSE(db.open(error, path));
        EXPECT_EQ(error, message);
        EXPECT_EQ(db.connection, nullptr);
    }
    testing::putfile(path, std::string(200, 'x'));
    EXPECT_FALSE(db.open(error, path));
    EXPECT_EQ(error, "file is not a database");
    EXPECT_FALSE(db.open(error, ""));
    EXPECT_EQ(error, "database filename is empty");
}

TEST_F(StringMapFile, LowerCaseColumnsAreAccepted) {
    sql("create table STRINGMAP(mapkey text primary key not null, mapvalue blob)");
    EXPECT_TRUE(db.open(error, path)) << error;
}

TEST_F(StringMapFile, ValuesKeepEveryByte) {
    ASSERT_TRUE(db.open(error, path)) << error;
    const std::string key = "k\xC3\xA4";
    const std::string value("a\0b\xFF", 4);
    ASSERT_TRUE(map.setvalue(value, key));
    std::string read = "junk";
    EXPECT_TRUE(map.getvalue(key, read));
    EXPECT_EQ(read, value);
    ASSERT_TRUE(map.setvalue("", key));
    read = "junk";
    EXPECT_TRUE(map.getvalue(key, read));
    EXPECT_EQ(read, "");
    read = "junk";
    EXPECT_FALSE(map.getvalue("missing", read));
    EXPECT_EQ(read, "");
    std::vector<std::string> keys;
    EXPECT_TRUE(map.getkeys(keys));
    EXPECT_EQ(keys, std::vector<std::string>{key});
    EXPECT_TRUE(map.deletekey("missing"));
    EXPECT_TRUE(map.deletekey(key));
    EXPECT_FALSE(haskey(map, key));
}

// The lookup tells a key that is not there from a lookup that could not run.
TEST_F(StringMapFile, ALookupTellsAMissingKeyFromAFailure) {
    ASSERT_TRUE(db.open(error, path)) << error;
    ASSERT_TRUE(map.setvalue("", "empty"));
    std::string value = "junk";
    bool found = false;
    EXPECT_TRUE(map.lookupvalue("empty", value, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(value, "");
    EXPECT_TRUE(map.lookupvalue("missing", value, found));
    EXPECT_FALSE(found);
    db.close();
    found = true;
    EXPECT_FALSE(map.lookupvalue("empty", value, found));
    EXPECT_FALSE(found);
}

// Another connection holds the write lock for a while. A store that meets it waits, and looks
// again within a few milliseconds of the release, not a long sleep later (the old wait slept up
// to 100 ms between looks and came 90 ms late every time). What counts is how long the store
// asks to sleep between its looks, which no load on the machine changes; how late a busy machine
// wakes it is not the store's doing.
TEST_F(StringMapFile, AStoreGetsInSoonAfterAHeldLockIsReleased) {
    using namespace std::chrono_literals;
    using clock = std::chrono::steady_clock;
    ASSERT_TRUE(db.open(error, path)) << error;
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // The waiting store holds a read lock for a moment on each try, which a commit without a
    // busy handler would meet and fail on; the holder polls as another writer of ours would.
    sqlite3_busy_handler(
        holder,
        [](void*, int tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return tries < 5000 ? 1 : 0;
        },
        nullptr);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const clock::time_point started = clock::now();
    std::thread releaser([&] {
        std::this_thread::sleep_for(450ms);
        EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    });
    bool stored = false;
    {
        const WatchedSleeps sleeps;
        stored = map.setvalue("v", "k");
        EXPECT_GT(sleeps.count(), 0);
        EXPECT_LE(sleeps.longest(), 5ms);
    }
    const clock::time_point done = clock::now();
    releaser.join();
    sqlite3_close(holder);
    EXPECT_TRUE(stored);
    EXPECT_GE(done - started, 450ms);  // it waited for the lock, where it could have failed
    std::string value;
    EXPECT_TRUE(map.getvalue("k", value));
    EXPECT_EQ(value, "v");
}

// Another connection holds the file's exclusive lock past the wait's bound (kept short here): a
// delete, a lookup, a key test, a listing and an open each fail, and each says that the lock was
// held, never that the key is missing. Once the lock goes, the same calls work.
TEST_F(StringMapFile, FailuresUnderAHeldLockSayWhy) {
    using namespace std::chrono_literals;
    db.busy = BusyWait(50ms);
    ASSERT_TRUE(db.open(error, path)) << error;
    ASSERT_TRUE(map.setvalue("v", "k"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string value;
    bool found = true;
    std::vector<std::string> keys;
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"delete", [&] { return map.deletekey("k"); }},
        {"lookup", [&] { return map.lookupvalue("k", value, found); }},
        {"key test", [&] { return map.containskey("k", found); }},
        {"listing", [&] { return map.getkeys(keys); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_FALSE(call()) << name;
        EXPECT_EQ(db.lastfailure(), "database is locked") << name;
    }
    EXPECT_FALSE(found);
    MapDatabase other(50ms);
    EXPECT_FALSE(other.db.open(other.error, path));
    EXPECT_EQ(other.error, "database is locked");
    EXPECT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    EXPECT_TRUE(map.lookupvalue("k", value, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(value, "v");
    EXPECT_TRUE(map.deletekey("k"));
    EXPECT_FALSE(haskey(map, "k"));
    // SQLite's text for no failure ("not an error") is no reason.
    EXPECT_EQ(db.lastfailure(), "");
}

// Connections that open one new file at the same moment all succeed: the table is made once, by
// the first, and the others find it. Each round starts them together on a missing file. Their
// waits for each other's lock are longer than a script's: on a busy machine one opener may hold
// the lock for seconds, and what counts here is that each gets the file, not how soon.
TEST_F(StringMapFile, OpenersOfANewFileAtTheSameMomentAllSucceed) {
    constexpr int openers = 3;
    for (int round = 0; round < 5; ++round) {
        std::filesystem::remove(path);
        std::array<MapDatabase, openers> databases;
        for (MapDatabase& each : databases) each.db.busy = BusyWait(std::chrono::minutes(2));
        std::latch start(openers);
        std::vector<std::thread> threads;
        for (MapDatabase& each : databases) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                if (each.db.open(each.error, path)) each.map.setvalue("v", each.error);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (MapDatabase& each : databases) {
            ASSERT_NE(each.db.connection, nullptr) << "round " << round << ": " << each.error;
        }
        std::vector<std::string> keys;
        EXPECT_TRUE(databases[0].map.getkeys(keys));
        EXPECT_EQ(keys, std::vector<std::string>{""});
    }
}

// Root's database in a shared folder, with a value in it, and what she puts beside it (as her
// file, of any mode) once it is open: SQLite opens its journal anew at each write, and looks for a
// journal at each read.
class RootDatabaseInASharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
        ASSERT_TRUE(root.db.open(root.error, database)) << root.error;
        ASSERT_TRUE(root.map.setvalue("root's secret", "cmd"));
        ASSERT_EQ(::chmod(database.c_str(), 0600), 0);
    }
    std::string value(MapDatabase& reader) {
        std::string text;
        bool found = false;
        EXPECT_TRUE(reader.map.lookupvalue("cmd", text, found)) << reader.db.lastfailure();
        return text;
    }

    testing::PlantedFolder folder;
    const std::string database = folder.file("map.db");
    const std::string journal = database + "-journal";
    MapDatabase root;
};

// A database of her own, the map's shape with 'hers' at 'cmd', as a file's bytes.
std::string herdatabase() {
    testing::ScratchFolder scratch;
    const std::string path = scratch.file("her.db");
    runsql(path,
           "CREATE TABLE STRINGMAP(MapKey TEXT PRIMARY KEY NOT NULL, MapValue BLOB);"
           "INSERT INTO STRINGMAP VALUES ('cmd', CAST('hers' AS BLOB));");
    return testing::filebytes(path);
}

// A journal of her own database, taken while her write was under way: rolled back into a
// database of the same shape, it would put her value at 'cmd'.
std::string herhotjournal() {
    testing::ScratchFolder scratch;
    const std::string path = scratch.file("her.db");
    testing::putfile(path, herdatabase());
    sqlite3* her = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &her), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(her,
                           "PRAGMA synchronous=OFF; BEGIN;"
                           "UPDATE STRINGMAP SET MapValue = 'x' WHERE MapKey = 'cmd';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string journal = testing::filebytes(path + "-journal");
    sqlite3_close(her);
    EXPECT_GT(journal.size(), 512u);
    return journal;
}

TEST_F(RootDatabaseInASharedFolder, HerEmptyJournalReceivesNoPage) {
    folder.plant("map.db-journal", "");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(root.map.setvalue("changed", "cmd"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(root.db.lastfailure(), "unable to open database file (Permission denied)");
    EXPECT_EQ(testing::filebytes(journal), "");
    EXPECT_EQ(value(root), "root's secret");
}

TEST_F(RootDatabaseInASharedFolder, HerHotJournalIsNotRolledBack) {
    const std::string before = testing::filebytes(database);
    folder.plant("map.db-journal", herhotjournal());
    std::string text;
    bool found = true;
    EXPECT_FALSE(root.map.lookupvalue("cmd", text, found));
    EXPECT_EQ(root.db.lastfailure(), "unable to open database file (Permission denied)");
    EXPECT_TRUE(testing::filebytes(database) == before) << "root's database changed";
    ASSERT_EQ(::unlink(journal.c_str()), 0);
    EXPECT_EQ(value(root), "root's secret");
}

// In write-ahead mode SQLite opens a log and a shared-memory index beside the database as the
// first reader comes: root's own are made, used, and kept his.
TEST_F(RootDatabaseInASharedFolder, ADatabaseInWriteAheadModeGetsItsOwnLogAndIndex) {
    root.db.close();
    runsql(database, "PRAGMA journal_mode=WAL");
    ASSERT_TRUE(root.db.open(root.error, database)) << root.error;
    EXPECT_TRUE(root.map.setvalue("after", "cmd"));
    EXPECT_EQ(value(root), "after");
    for (const char* suffix : {"-wal", "-shm"}) {
        struct stat status {};
        ASSERT_EQ(::lstat((database + suffix).c_str(), &status), 0) << suffix;
        EXPECT_EQ(status.st_uid, 0u) << suffix;
        EXPECT_EQ(status.st_mode & 0777, 0600u) << suffix;
    }
}

// What she puts there after the open's first look at the names beside the database (its last
// name looked at), before SQLite opens them: her link to a database of root's, her own database,
// her hot journal beside root's database, her shared-memory index beside root's database in
// write-ahead mode. Each is refused, and nothing is written.
TEST(SharedFolders, WhatSheputsThereBetweenTheLookAndTheOpenIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    using testing::PlantedFolder;
    const std::string hers = herdatabase();
    const std::string hot = herhotjournal();
    struct Case {
        const char* name;
        bool rootdatabase;  // root's database is at the name before the open
        bool writeahead;    // and in write-ahead mode
        std::function<void(const PlantedFolder&)> plant;
        std::vector<std::string> sharednames;         // what the shared folder holds afterwards
        std::pair<const char*, std::string> planted;  // her file, which keeps its bytes
    };
    const Case cases[] = {
        {"her link to root's database",
         false,
         false,
         [](const PlantedFolder& f) { f.link("map.db", f.privatefolder() + "/root.db"); },
         {"map.db"},
         {}},
        {"her database",
         false,
         false,
         [&](const PlantedFolder& f) { f.plant("map.db", hers); },
         {"map.db"},
         {"map.db", hers}},
        {"her hot journal",
         true,
         false,
         [&](const PlantedFolder& f) { f.plant("map.db-journal", hot); },
         {"map.db", "map.db-journal"},
         {"map.db-journal", hot}},
        {"her index",
         true,
         true,
         [&](const PlantedFolder& f) { f.plant("map.db-shm", std::string(32768, 'h')); },
         // root's own log, empty, stays
         {"map.db", "map.db-shm", "map.db-wal"},
         {"map.db-shm", std::string(32768, 'h')}},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        PlantedFolder folder;
        const std::string database = folder.file("map.db");
        std::vector<std::string> rootfiles{folder.privatefolder() + "/root.db"};
        if (testcase.rootdatabase) rootfiles.push_back(database);
        std::vector<std::string> rootbytes;
        for (const std::string& path : rootfiles) {
            MapDatabase made;
            ASSERT_TRUE(made.db.open(made.error, path)) << made.error;
            ASSERT_TRUE(made.map.setvalue("root's secret", "cmd"));
            made.db.close();
            if (testcase.writeahead && path == database) runsql(path, "PRAGMA journal_mode=WAL");
            rootbytes.push_back(testing::filebytes(path));
        }
        MapDatabase opener;
        {
            testing::DelayedLook look(testing::DelayedLook::Call::fstatat, "map.db-shm",
                                      [&] { testcase.plant(folder); });
            EXPECT_FALSE(opener.db.open(opener.error, database));
            EXPECT_TRUE(look.happened());
        }
        EXPECT_EQ(opener.error, "unable to open database file (Permission denied)");
        for (size_t i = 0; i < rootfiles.size(); ++i) {
            EXPECT_TRUE(testing::filebytes(rootfiles[i]) == rootbytes[i]) << rootfiles[i];
        }
        EXPECT_EQ(testing::foldernames(folder.shared()), testcase.sharednames);
        if (testcase.planted.first != nullptr) {
            EXPECT_TRUE(testing::filebytes(folder.file(testcase.planted.first)) ==
                        testcase.planted.second)
                << testcase.planted.first;
        }
    }
}

}  // namespace
}  // namespace ostrel
