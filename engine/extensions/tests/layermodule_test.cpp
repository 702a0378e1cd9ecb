// A module written on the module layer, as a user writes one, loaded into a context: what its
// library throws is the script's error as for any module, and the objects of another module it
// is given arrive with their values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/extensions/tests/openedmodule.h"

namespace ostrel {
namespace {

using testing::LoadingContext;
using testing::loadline;
using testing::runtestscript;

const std::string modulepath = OSTREL_LAYERMODULE;
const std::string load = loadline(modulepath);

// A standard exception and the script error of the module's own engine alike are the script's
// error "exception occured: TEXT", which a catch block gets.
TEST(LayerModule, AnExceptionOfAFunctionIsTheScriptsError) {
    const std::pair<const char*, const char*> cases[] = {
        {"layer::throwit()", "exception occured: thrown on purpose"},
        {"layer::throwscripterror()", "exception occured: refused by the module"},
    };
    for (const auto& [call, text] : cases) {
        LoadingContext context;
        EXPECT_EQ(runtestscript(context, load + call).error, std::string("t Line 2 Col 1 ") + text)
            << call;
        EXPECT_EQ(runtestscript(context, std::string("var r = ''; try { ") + call +
                                             "; } catch (var e) { r = e.what; }; r + '|' + 1")
                      .text(),
                  std::string(text) + "|1")
            << call;
    }
}

// Its text is the failed load's, naming the module, and the script catches it.
TEST(LayerModule, AStartThatThrowsFailsTheLoadWithItsText) {
    const std::string path = OSTREL_LAYERMODULE_STARTTHROWS;
    LoadingContext context;
    EXPECT_EQ(runtestscript(context, "var r = ''; try { uselibrary('" + path +
                                         "'); } catch (var e) { r = e.what; }; r")
                  .text(),
              "exception occured: no start today in module_init of module " + path);
}

// A member or element asked for writing that the module gives as a null value, which crosses as
// none: the error says what is missing, where it was empty.
TEST(LayerModule, AMemberWrittenThatTheModuleGivesNoValueForIsAnErrorThatSaysSo) {
    LoadingContext context;
    EXPECT_EQ(runtestscript(context, load + "var p = layer::point();\np.z = 10;").error,
              "t Line 3 Col 1 no value from module " + modulepath + " for member z");
    EXPECT_EQ(runtestscript(context, "p.x").text(), "1");
    EXPECT_EQ(runtestscript(context, "var r = layer::row();\nr[3] = 1;").error,
              "t Line 2 Col 3 no value from module " + modulepath + " for element 3");
}

// The program's objects of the test module, passed to the layer module, are read there through
// the test module; the program keeps its own hold on them, so they stay for the next call.
TEST(LayerModule, AnotherModulesObjectArrivesWithItsValue) {
    LoadingContext context;
    ASSERT_EQ(runtestscript(context, loadline(OSTREL_TESTLIBRARY) + load +
                                         "var u = newuser(); u.name = 'bob'; 1")
                  .text(),
              "1");
    EXPECT_EQ(runtestscript(context,
                            "layer::echo(u.name) + '|' + layer::echo(u.name) + '|' + "
                            "u.name")
                  .text(),
              "bob|bob|bob");
    EXPECT_EQ(runtestscript(context,
                            "var n = u.name; layer::echo(n) + '|' + layer::echo(n) + "
                            "'|' + n")
                  .text(),
              "bob|bob|bob");
    EXPECT_EQ(runtestscript(context,
                            "var c = clock; layer::echo(c) > 0 && layer::echo(c) > 0 && "
                            "c > 0")
                  .text(),
              "1");
}

// Only its owner hands an object out. One that another module gives back, as an answer or as a
// member of its own object, is lent: dropping it leaves the program's own value of it whole.
TEST(LayerModule, AnObjectAnotherModuleGivesBackIsLent) {
    LoadingContext context;
    ASSERT_EQ(runtestscript(context, loadline(OSTREL_TESTLIBRARY) + load +
                                         loadline(OSTREL_LAYERMODULE_OTHER) +
                                         "var u = newuser(); u.name = 'bob'; 1")
                  .text(),
              "1");
    const std::pair<const char*, const char*> cases[] = {
        {"var v = layer::same(u); var r = v.name; v = 0; r + '|' + u.name", "bob|bob"},
        {"layer::keep(u); layer::kept().name + '|' + layer::kept().name + '|' + u.name",
         "bob|bob|bob"},
        {"var p = other::point(); layer::put(p, 'm', u); p.m.name + '|' + p.m.name + '|' + "
         "u.name",
         "bob|bob|bob"},
    };
    for (const auto& [script, text] : cases) {
        EXPECT_EQ(runtestscript(context, script).text(), text) << script;
    }
}

// What a module says of another module's answer names that module's file.
TEST(LayerModule, ItsMessagesNameTheOtherModulesFile) {
    LoadingContext context;
    EXPECT_EQ(runtestscript(context, loadline(OSTREL_HOSTILEMODULE) + load +
                                         "var r = ''; try { layer::put(object(), 'nametext', 1); "
                                         "} catch (var e) { r = e.what; }; r")
                  .text(),
              "exception occured: malformed value from module " +
                  std::filesystem::canonical(OSTREL_HOSTILEMODULE).string() +
                  " in datahandler_insertstructuremember: a block is reached twice");
}

// A module's own object that it puts into another module's object arrives there as that object,
// which the other module reads through its owner.
TEST(LayerModule, AModulesOwnObjectReachesAnotherModuleWhole) {
    LoadingContext context;
    EXPECT_EQ(runtestscript(context, load + loadline(OSTREL_LAYERMODULE_OTHER) +
                                         "var p = other::point(); layer::put(p, 'm', "
                                         "layer::point()); gettype(p.m) + '|' + p.m.x")
                  .text(),
              "structure|1");
}

// Two modules that hold each other's objects (each put into the other's object) are let go with
// their ends, and the process ends cleanly: the release of one no longer unloads the other, which
// unloaded the first while its code was still running.
TEST(LayerModuleDeathTest, TwoModulesThatHoldEachOthersObjectsEndCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string value;
            {
                LoadingContext context;
                value = runtestscript(context, load + loadline(OSTREL_LAYERMODULE_OTHER) +
                                                   "var p1 = layer::point(); var p2 = "
                                                   "other::point(); layer::put(p2, 'q', p1); "
                                                   "other::put(p1, 'q', p2); p1.q.x + p2.q.x")
                            .text();
            }
            std::exit(value == "2" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ostrel
