// The SQLite table layer on real database files in a scratch folder: new and existing files,
// the table check, the signature of a CREATE text, the byte-exact values of the map and the wait
// for a lock another connection holds.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "modules/dbhash/sqlitetable.h"
#include "modules/dbhash/tests/testfolder.h"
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
    // Runs SQL on the file through a connection of its own.
    void sql(const std::string& text) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }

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
    EXPECT_FALSE(map.containskey("k"));
    ASSERT_TRUE(db.open(error, path)) << error;
    EXPECT_TRUE(map.containskey("k"));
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
        EXPECT_EQ(error, "Can not open the database: Permission denied");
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
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(db.open(error, path));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(message) + "\n");
        EXPECT_EQ(error, "");
        EXPECT_EQ(db.connection, nullptr);
    }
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
    EXPECT_FALSE(map.containskey(key));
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

}  // namespace
}  // namespace ostrel
