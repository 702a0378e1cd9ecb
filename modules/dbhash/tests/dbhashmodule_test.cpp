// The built module ostreldbhash.so on database files in a scratch folder: its data handlers
// reached through the module's exports as the program reaches them, and scripts that load it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "engine/extensions/tests/openedmodule.h"
#include "engine/values/factories.h"
#include "modules/dbhash/tests/testfolder.h"

namespace ostrel {
namespace {

using testing::blocktext;

const std::string modulepath = OSTREL_DBHASH;

// A scratch folder of the test's own, the current folder while it runs: the module writes its
// log there and the scripts open their files by a relative name.
class DBHashModule : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::makefreshtestfolder("dbhashmodule-");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    // After a derived fixture's module is unloaded, whose last log line goes to the scratch
    // folder too.
    ~DBHashModule() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
};

// The module opened by the test itself; its exports are called as the program calls them.
class DBHashExports : public DBHashModule {
protected:
    // The module started and map.db opened as a script's dbhash::open opens it: the map's id, 0
    // where that fails.
    int64_t openmap() {
        if (module.handle == nullptr || !MODULE_EXPORT(module_init)(moduleid)) {
            ADD_FAILURE() << "module not started: " << dlerror();
            return 0;
        }
        BlockHolder open(stringtoblock("dbhash::open"));
        BlockHolder arguments(argumentstoblock({makestringobject("map.db", typetagnone)}, 0));
        BlockHolder opened;
        BlockHolder openerror;
        if (!MODULE_EXPORT(calluserfunction)(open.get(), arguments.get(), opened.out(),
                                             openerror.out(), nullptr)) {
            ADD_FAILURE() << blocktext(openerror.get());
            return 0;
        }
        return blockobjectid(opened.get());
    }

    const int64_t moduleid = 0x5152;
    testing::OpenedModule module{modulepath};
};

TEST_F(DBHashExports, AMissingKeyReadsAsAMissingMemberAndNeverAsText) {
    const int64_t map = openmap();
    ASSERT_NE(map, 0);

    BlockHolder key(stringtoblock("nokey"));
    BlockHolder member;
    BlockHolder membererror;
    EXPECT_FALSE(MODULE_EXPORT(datahandler_getstructuremember)(map, key.get(), member.out(),
                                                               membererror.out()));
    EXPECT_EQ(blocktext(membererror.get()), "structure does not contain field nokey");

    // The member scripts write through exists for a missing key too; reading it fails alike.
    BlockHolder element;
    BlockHolder accesserror;
    ASSERT_TRUE(MODULE_EXPORT(datahandler_accessstructuremember)(map, key.get(), element.out(),
                                                                 accesserror.out()));
    const int64_t id = blockobjectid(element.get());
    BlockHolder value;
    BlockHolder readerror;
    EXPECT_FALSE(MODULE_EXPORT(datahandler_getstring)(id, value.out(), readerror.out()));
    EXPECT_EQ(blocktext(value.get()), "");
    EXPECT_EQ(blocktext(readerror.get()), "structure does not contain field nokey");
    BlockHolder printed(MODULE_EXPORT(datahandler_tostring)(id));
    EXPECT_EQ(blocktext(printed.get()), "");

    BlockHolder stored(stringtoblock("v"));
    BlockHolder storeerror;
    EXPECT_TRUE(MODULE_EXPORT(datahandler_setstring)(id, stored.get(), storeerror.out()));
    BlockHolder readback;
    BlockHolder readbackerror;
    EXPECT_TRUE(MODULE_EXPORT(datahandler_getstring)(id, readback.out(), readbackerror.out()));
    EXPECT_EQ(blocktext(readback.get()), "v");
    BlockHolder printedback(MODULE_EXPORT(datahandler_tostring)(id));
    EXPECT_EQ(blocktext(printedback.get()), "v");
    MODULE_EXPORT(datahandler_destroy)(id);
    MODULE_EXPORT(datahandler_destroy)(map);
}

// Another connection holds the file's exclusive lock past the map's wait (five seconds): reading
// a member fails and says that the lock was held, never that the map lacks the key.
TEST_F(DBHashExports, AMemberReadUnderAnotherConnectionsLockSaysTheLockWasHeld) {
    const int64_t map = openmap();
    ASSERT_NE(map, 0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open("map.db", &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "INSERT INTO STRINGMAP VALUES ('k', 'v'); BEGIN EXCLUSIVE; "
                           "INSERT INTO STRINGMAP VALUES ('l', 'w')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    BlockHolder key(stringtoblock("k"));
    BlockHolder member;
    BlockHolder membererror;
    EXPECT_FALSE(MODULE_EXPORT(datahandler_getstructuremember)(map, key.get(), member.out(),
                                                               membererror.out()));
    EXPECT_EQ(blocktext(membererror.get()), "cannot read value from dbhash: k: database is locked");
    EXPECT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    MODULE_EXPORT(datahandler_destroy)(map);
}

// Each script runs on a new map in a new context, after these two lines.
TEST_F(DBHashModule, ScriptsFailOnMissingKeysAndTakeTheMapAsReplaceOptions) {
    const std::string opening =
        "uselibrary('" + modulepath + "');\nvar m = dbhash::open('map.db');\n";
    struct Case {
        const char* script;
        const char* expected;  // the value's text, or the end of the error's text
        bool fails;
    };
    const Case cases[] = {
        {"m['nokey'] + 'a'", "Line 3 Col 1 structure does not contain field nokey", true},
        {"m.nokey + 'a'", "Line 3 Col 1 structure does not contain field nokey", true},
        {"println(m['nokey'])", "structure does not contain field nokey", true},
        {"m['nokey'] == ''", "structure does not contain field nokey", true},
        {"try { m['nokey'] + 'a'; } catch (var e) { 'caught: ' + e.what }",
         "caught: structure does not contain field nokey", false},
        // No error text is ever stored as a value.
        {"try { m['k'] = m['nokey'] + ''; } catch (var e) { } containskey(m, 'k')", "0", false},
        {"m['new'] = 'v'; m['new'] + '!'", "v!", false},
        // A store refused before SQLite is asked has no reason of SQLite's to add.
        {"m[''] = 'v'", "Line 3 Col 1 cannot add value to dbhash: ", true},
        // Replace options from the map: missing members keep their defaults.
        {"replace('aBab', 'b', 'x', m)", "aBax", false},
        {"m['ignorecase'] = 1; replace('aBab', 'b', 'x', m)", "axax", false},
        {"m['replaceall'] = 'maybe'; replace('aBab', 'b', 'x', m)", "boolean value expected", true},
        {"dbhash::close(m); replace('aBab', 'b', 'x', m)", "dbhash is closed", true},
        // A closed map is not an empty one: its reads fail as closed, not as missing keys.
        {"m['k'] = 'v'; dbhash::close(m); m['k'] + ''",
         "cannot read value from dbhash: k: dbhash is closed", true},
        {"m['k'] = 'v'; dbhash::close(m); m.k",
         "cannot read value from dbhash: k: dbhash is closed", true},
    };
    for (const Case& testcase : cases) {
        std::filesystem::remove("map.db");
        testing::LoadingContext context;
        const testing::ScriptRun run = runtestscript(context, opening + testcase.script);
        const std::string expected = testcase.expected;
        if (testcase.fails) {
            EXPECT_TRUE(run.failed) << testcase.script << " gave " << run.result;
            EXPECT_TRUE(run.error.ends_with(expected)) << testcase.script << " gave " << run.error;
        } else {
            EXPECT_EQ(run.text(), expected) << testcase.script;
        }
    }
}

}  // namespace
}  // namespace ostrel
