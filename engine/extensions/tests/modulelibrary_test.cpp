// A module as an extension of a context, over an in-process fake module whose exports record
// how the program calls them: loading once, the calls and their blocks, and the module's end.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/extensions/blockvalues.h"
#include "engine/extensions/modulelibrary.h"
#include "engine/testsupport/scriptrun.h"
#include "engine/values/allocation.h"
#include "utility/numbertext.h"

namespace ostrel {
namespace {

using testing::CapturingContext;
using testing::runtestscript;
using testing::ScriptRun;

// One id in three roles: what moduleid() reports, what module_init is expected to receive, and the
// owner written into the object blocks of fakecreatelive.
constexpr int64_t fakeid = 4711;
constexpr int64_t thingid = 55;

// The fakes record into this, except for initresult, which a test sets to make module_init refuse.
struct FakeState {
    int inits = 0;
    int exits = 0;
    bool initresult = true;
    int64_t initid = 0;
    std::vector<int64_t> destroyed;
    std::string position;
};

// Shared by every context and every FakeModule of a test, so a second start or end from any of
// them shows up in the counts.
FakeState state;

std::string text(LibraryValueBlock block) {
    std::string read;
    readstringblock(read, block);
    return read;
}

bool fakeinit(int64_t id) {
    ++state.inits;
    state.initid = id;
    return state.initresult;
}

void fakeexit() {
    ++state.exits;
}

// Accepts "twice" with exactly one argument and "fail" with any count but one. For "twice" with 2
// the comparison is true != false, so it is refused; for "fail" with 0 it is false != false, so it
// is found. A refusal leaves the prototype unwritten.
bool fakefind(LibraryValueBlock name, int32_t count, LibraryValueBlock& prototype) {
    const std::map<std::string, std::string> functions = {{"twice", "twice(a)"},
                                                          {"fail", "fail()"}};
    const auto found = functions.find(text(name));
    if (found == functions.end() || (found->first == "twice") != (count == 1)) return false;
    prototype = stringtoblock(found->second);
    return true;
}

// The position is noted before the name is looked at, so a failing call records one too. "fail"
// returns before the arguments are read and leaves the result unset.
bool fakecall(LibraryValueBlock name, LibraryValueBlock arguments, LibraryValueBlock& result,
              LibraryValueBlock& error, LibraryValueBlock position) {
    ScriptPosition where;
    blocktoposition(position, where);
    state.position =
        where.filename + ":" + std::to_string(where.line) + ":" + std::to_string(where.column);
    if (text(name) == "fail") {
        error = stringtoblock("fake failure");
        return false;
    }
    BlockList items;
    blockitems(arguments, items);
    int64_t number = 0;
    // The argument is read as text and the answer goes back as text: 21 arrives as "21" and
    // returns as "42". Taking item 0 relies on fakefind, which offers "twice" only for one
    // argument.
    vivuzaderez::parseint64(text(items.at(0)), number);
    result = stringtoblock(vivuzaderez::hugeval2str(2 * number));
    return true;
}

bool fakegetconstant(LibraryValueBlock name, LibraryValueBlock& value) {
    if (text(name) != "FAKECONST") return false;
    value = stringtoblock("7");
    return true;
}

bool fakeexistslive(LibraryValueBlock name) {
    return text(name) == "thing";
}

// Gives the same object id for each request, whatever the name, so two values made here are two
// holds on one object.
LibraryValueBlock fakecreatelive(LibraryValueBlock) {
    return newobjectblock(thingid, fakeid);
}

LibraryValueBlock faketostring(int64_t id) {
    return stringtoblock("thing#" + std::to_string(id));
}

bool fakeisstring(int64_t) {
    return true;
}

bool fakegetstring(int64_t id, LibraryValueBlock& value, LibraryValueBlock& error) {
    value = stringtoblock("thing#" + std::to_string(id));
    error = stringtoblock("");
    return true;
}

void fakedestroy(int64_t id) {
    state.destroyed.push_back(id);
}

LibraryValueBlock fakesummary() {
    return stringtoblock("fake summary");
}

template <class Function>
void* address(Function* function) {
    return reinterpret_cast<void*>(function);
}

class FakeModule final : public OstrelModuleExports {
public:
    int64_t moduleid() const override { return fakeid; }
    void* findexport(const char* name) const override {
        // There is no entry for unittests or for the vector and structure operations; findexport()
        // gives null for those.
        static const std::map<std::string, void*> exports = {
            {"module_init", address(&fakeinit)},
            {"module_exit", address(&fakeexit)},
            {"finduserfunction", address(&fakefind)},
            {"calluserfunction", address(&fakecall)},
            {"getconstantvalue", address(&fakegetconstant)},
            {"existslivevariable", address(&fakeexistslive)},
            {"livevariable_create", address(&fakecreatelive)},
            {"getsummary", address(&fakesummary)},
            {"datahandler_tostring", address(&faketostring)},
            {"datahandler_isstring", address(&fakeisstring)},
            {"datahandler_getstring", address(&fakegetstring)},
            {"datahandler_destroy", address(&fakedestroy)},
        };
        const auto found = exports.find(name);
        return found == exports.end() ? nullptr : found->second;
    }
};

// Finds the module "fake" and loads it from the fake exports.
class FakeHostContext final : public CapturingContext {
public:
    // The bare name and the full path lead to the same path, so a script can name one module in
    // two ways.
    bool findlibraryfile(const std::string& libraryname, std::string& path) override {
        if (libraryname != "fake" && libraryname != "/fake/fake.so") return false;
        path = "/fake/fake.so";
        return true;
    }
    // Builds a new FakeModule at each call, yet each reports the same id and counts in the same
    // state; a module started twice would therefore show as two inits.
    bool loadlibrarymodule(const std::string& path, std::string& error) override {
        return registerlibrarymodule(error, *this, path, std::make_shared<FakeModule>());
    }
};

class ModuleLibraryTest : public ::testing::Test {
protected:
    ModuleLibraryTest() { state = {}; }
};

TEST_F(ModuleLibraryTest, ScriptsUseTheModulesFunctionsAndConstants) {
    FakeHostContext context;
    // twice(21) gives 42 and FAKECONST adds 7, which makes 49: the texts the module returns take
    // part in arithmetic as numbers.
    EXPECT_EQ(runtestscript(context, "uselibrary('fake'); twice(21) + FAKECONST").text(), "49");
    EXPECT_EQ(state.initid, fakeid);
    EXPECT_EQ(state.position, "t:1:21");
    // No uselibrary here: the library loaded by the first script stays with the context for the
    // later ones.
    EXPECT_EQ(runtestscript(context, "getlibrarysummary('fake')").text(), "fake summary");
    EXPECT_EQ(runtestscript(context, "tostring(thing)").text(), "thing#55");
    const ScriptRun failed = runtestscript(context, "fail()");
    EXPECT_TRUE(failed.failed);
    EXPECT_NE(failed.error.find("fake failure"), std::string::npos) << failed.error;
}

TEST_F(ModuleLibraryTest, AModuleIsStartedAndRegisteredOnce) {
    {
        FakeHostContext context;
        // Three calls with four names in all give 3, so the result does not count names.
        EXPECT_EQ(runtestscript(context,
                                "uselibrary('fake') + uselibrary('/fake/fake.so') + "
                                "uselibrary('fake', 'fake')")
                      .text(),
                  "3");
        EXPECT_EQ(state.inits, 1);
        EXPECT_EQ(context.extensions.size(), 1u);
        // Another context shares the started module instead of starting it again.
        FakeHostContext other;
        EXPECT_EQ(runtestscript(other, "uselibrary('fake'); twice(2)").text(), "4");
        EXPECT_EQ(state.inits, 1);
    }
    // Both contexts have ended by now, and the module they shared was still ended only once.
    EXPECT_EQ(state.exits, 1);
    EXPECT_EQ(theallocation.loadedmodules.count(fakeid), 0u);
}

TEST_F(ModuleLibraryTest, LoadingFailures) {
    FakeHostContext context;
    EXPECT_EQ(runtestscript(context, "uselibrary('none')").error.find("library not found: none") ==
                  std::string::npos,
              false);
    state.initresult = false;
    const ScriptRun refused = runtestscript(context, "uselibrary('fake')");
    EXPECT_NE(refused.error.find("cannot load library: /fake/fake.so"), std::string::npos)
        << refused.error;
    // module_exit runs even though module_init refused, so a module's exit has to cope with a
    // start that did not succeed.
    EXPECT_EQ(state.exits, 1);
    EXPECT_TRUE(context.extensions.empty());
    // A context that hosts no modules refuses every file it finds.
    CapturingContext plain;
    std::string error;
    EXPECT_FALSE(plain.loadlibrarymodule("/x/y.so", error));
    EXPECT_EQ(error, "cannot load library: /x/y.so");
    // The modules of the arguments before a failing one stay loaded.
    state.initresult = true;
    FakeHostContext partial;
    // The second name stops the call, and the one extension comes from the first; the third could
    // not have added another, being the same module.
    const ScriptRun stopped = runtestscript(partial, "uselibrary('fake', 'none', 'fake')");
    EXPECT_NE(stopped.error.find("library not found: none"), std::string::npos) << stopped.error;
    EXPECT_EQ(partial.extensions.size(), 1u);
}

TEST_F(ModuleLibraryTest, PrototypesAreParsedOncePerLibrary) {
    FakeHostContext context;
    std::string error;
    ASSERT_TRUE(context.loadlibrarymodule("/fake/fake.so", error));
    OstrelUserExtension& library = *context.extensions.front();
    const UserFunction* first = library.finduserfunction("twice", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parameters, (std::vector<std::string>{"a"}));
    // The same pointer shows that the second lookup hands out the stored function instead of a
    // newly parsed one.
    EXPECT_EQ(library.finduserfunction("twice", 1), first);
    // The name is already stored for one argument, but that must not answer for two: the count
    // belongs to the lookup as well.
    EXPECT_EQ(library.finduserfunction("twice", 2), nullptr);
    EXPECT_TRUE(library.existsconstant("FAKECONST"));
    EXPECT_FALSE(library.existsconstant("fakeconst"));
    std::string report = "stale";
    EXPECT_FALSE(library.unittests(report));  // the fake has no unittests export
    // The stale text is cleared although the call reports false.
    EXPECT_EQ(report, "");
}

TEST_F(ModuleLibraryTest, ObjectsThatOutliveTheirModuleCallNothing) {
    // Declared outside the block so that kept is still held when the context, and the module with
    // it, is gone.
    OstrelDataHandlerPtr kept;
    OstrelDataHandlerPtr released;
    {
        FakeHostContext context;
        std::string error;
        ASSERT_TRUE(context.loadlibrarymodule("/fake/fake.so", error));
        kept = context.extensions.front()->livevariable_create("thing");
        released = context.extensions.front()->livevariable_create("thing");
        released.reset();
        // While the module is loaded, dropping a handler destroys at once; kept holds the same id
        // and adds no entry here.
        EXPECT_EQ(state.destroyed, (std::vector<int64_t>{thingid}));
    }
    // The module has ended although kept is still alive, so a value does not keep its module
    // loaded.
    EXPECT_EQ(state.exits, 1);
    std::string text;
    std::string error;
    // fakegetstring would succeed with "thing#55", so the failure shows that it was not called.
    EXPECT_FALSE(kept->getstring(text, error));
    EXPECT_EQ(error, "getstring not implemented");
    kept.reset();
    // The one entry is the earlier release; a destroy sent for kept would make it two.
    EXPECT_EQ(state.destroyed.size(), 1u);
}

}  // namespace
}  // namespace ostrel
