// The proxy of a module object over in-process fake exports that record what they are given.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/extensions/blockvalues.h"
#include "engine/extensions/libraryproxy.h"
#include "engine/values/allocation.h"
#include "engine/values/factories.h"

namespace ostrel {
namespace {

// The fixture registers the module under this id and proxyvalue() writes the same id into its
// block; a proxy reaches the fakes below only while the two agree.
constexpr int64_t fakemoduleid = 4242;
constexpr int64_t fakeobjectid = 99;

// What the fake exports saw. The blocks they receive are read during the call, which shows they
// were alive then; the leak checker of the sanitizer build shows they were freed after it.
struct Calls {
    std::vector<int64_t> destroyed;
    std::vector<int64_t> indexes;
    std::vector<std::string> received;
};

// The exports are plain functions with no object to keep state in, so they record here; the
// fixture's constructor empties it before each test.
Calls calls;

// The marker keeps a block that cannot be read as text apart from one that holds an empty text.
std::string text(LibraryValueBlock block) {
    std::string read;
    return readstringblock(read, block) ? read : "<no text>";
}

void fakedestroy(int64_t id) {
    calls.destroyed.push_back(id);
}

bool fakeisvector(int64_t) {
    return true;
}

// Hands back an empty text block as the error, not null, so a caller's stale error text has to be
// overwritten by a read of that block.
bool fakefields(int64_t, LibraryValueBlock& fields, LibraryValueBlock& error) {
    fields = stringlisttoblock({"name", "day", "color"});
    error = stringtoblock("");
    return true;
}

// Refuses although it has recorded the member, so a test can see the false result and the error
// text come back together.
bool fakeinsert(int64_t, LibraryValueBlock name, LibraryValueBlock value,
                LibraryValueBlock& error) {
    calls.received.push_back(text(name) + "=" + text(value));
    error = stringtoblock("stored");
    return false;
}

bool fakeelement(int64_t, int64_t index, LibraryValueBlock& element, LibraryValueBlock& error) {
    calls.indexes.push_back(index);
    element = stringtoblock("element");
    (void)error;  // left null: the proxy reads an empty error text
    return true;
}

// Records kind, module id and object id instead of a text: an object has to arrive as a reference
// to itself, and its ids are what show that.
bool fakepush(int64_t, LibraryValueBlock value, bool, LibraryValueBlock& error) {
    calls.received.push_back(std::to_string(blockkind(value)) + ":" +
                             std::to_string(blockmoduleid(value)) + ":" +
                             std::to_string(blockobjectid(value)));
    error = stringtoblock("");
    return true;
}

class FakeModule final : public OstrelModuleExports {
public:
    explicit FakeModule(std::map<std::string, void*> exports) : exports(std::move(exports)) {}
    int64_t moduleid() const override { return fakemoduleid; }
    // Null stands for an export the module does not have, the case
    // MissingExportsAnswerForTheModule is built on.
    void* findexport(const char* name) const override {
        const auto found = exports.find(name);
        return found == exports.end() ? nullptr : found->second;
    }

private:
    std::map<std::string, void*> exports;
};

// Gives a function of any signature the untyped form that findexport() returns; the caller must
// cast it back to exactly the same signature before calling it.
template <class Function>
void* exportaddress(Function* function) {
    return reinterpret_cast<void*>(function);
}

class LibraryProxyTest : public ::testing::Test {
protected:
    // The exports for vectorsize, getstring, getstructuremember and the removal of elements are
    // left out of the map. MissingExportsAnswerForTheModule needs them absent, so adding one here
    // changes what that test exercises.
    LibraryProxyTest() {
        calls = {};
        module = std::make_shared<FakeModule>(std::map<std::string, void*>{
            {"datahandler_destroy", exportaddress(&fakedestroy)},
            {"datahandler_isvector", exportaddress(&fakeisvector)},
            {"datahandler_getstructurefields", exportaddress(&fakefields)},
            {"datahandler_insertstructuremember", exportaddress(&fakeinsert)},
            {"datahandler_getvectorelement", exportaddress(&fakeelement)},
            {"datahandler_pushvectorelement", exportaddress(&fakepush)},
        });
        theallocation.loadedmodules[fakemoduleid] = module;
    }
    // The registry is global and outlives the fixture, so the entry has to be taken out for the
    // next test. Erasing an absent key does nothing, which lets a test erase it earlier itself.
    ~LibraryProxyTest() override { theallocation.loadedmodules.erase(fakemoduleid); }

    // The block's holder ends with this function, so the value returned has to stand on its own,
    // without the block it was made from.
    OstrelObjectPtr proxyvalue() {
        BlockHolder block(newobjectblock(fakeobjectid, fakemoduleid));
        return blocktoobject(block.get(), fakemoduleid);
    }

    std::shared_ptr<FakeModule> module;
};

TEST_F(LibraryProxyTest, OperationsReachTheModule) {
    OstrelObjectPtr value = proxyvalue();
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->islive());
    std::vector<std::string> names;
    // Starts out stale so that the empty text checked below proves a successful call clears it.
    std::string error = "stale";
    EXPECT_TRUE(value->getstructurefields(names, error));
    EXPECT_EQ(names, (std::vector<std::string>{"name", "day", "color"}));
    EXPECT_EQ(error, "");

    EXPECT_FALSE(value->getdatahandler()->insertstructuremember(
        "car", makestringobject("fiat", typetagnone), error));
    EXPECT_EQ(error, "stored");
    EXPECT_EQ(calls.received, (std::vector<std::string>{"car=fiat"}));

    OstrelObjectPtr element;
    error = "stale";
    EXPECT_TRUE(value->getvectorelement(2, element, error));
    EXPECT_EQ(calls.indexes, (std::vector<int64_t>{2}));
    EXPECT_EQ(element->tostring(), "element");
    EXPECT_EQ(error, "");
}

TEST_F(LibraryProxyTest, MissingExportsAnswerForTheModule) {
    OstrelObjectPtr value = proxyvalue();
    std::string error;
    // The 7 shows that a failing vectorsize writes its output, setting it to 0, whereas the
    // failing getstring below leaves its output as it was.
    int64_t size = 7;
    EXPECT_FALSE(value->vectorsize(size, error));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(error, "vectorsize not implemented");
    EXPECT_FALSE(value->removevectorelements(0, 1, error));
    EXPECT_EQ(error, "removevectorelement not implemented");
    std::string textout = "untouched";
    EXPECT_FALSE(value->getdatahandler()->getstring(textout, error));
    EXPECT_EQ(textout, "untouched");
    EXPECT_EQ(error, "getstring not implemented");
    OstrelObjectPtr member;
    EXPECT_FALSE(value->getdatahandler()->getstructuremember("x", member, error));
    EXPECT_EQ(error, "getstructuremember not implemented");
    // Inserting an element is never forwarded, and says nothing.
    error.clear();
    EXPECT_FALSE(value->getdatahandler()->insertvectorelement(0, makelongobject(1), error));
    EXPECT_EQ(error, "");
}

TEST_F(LibraryProxyTest, AProxyGoesBackAsItsOwnObject) {
    OstrelObjectPtr value = proxyvalue();
    std::string error;
    EXPECT_TRUE(value->getdatahandler()->pushvectorelement(value, false, error));
    // The last two numbers are the ids proxyvalue() put in, so the module gets back its own object
    // 99 and not a copy under a new id.
    EXPECT_EQ(calls.received, (std::vector<std::string>{"4:4242:99"}));
    // Whatever id the writer is given, the proxy keeps its owner's ids.
    BlockHolder block(objecttoblock(value, 0));
    EXPECT_EQ(blockmoduleid(block.get()), fakemoduleid);
    EXPECT_EQ(blockobjectid(block.get()), fakeobjectid);
}

TEST_F(LibraryProxyTest, TheLastValueDestroysTheObjectOnce) {
    OstrelObjectPtr value = proxyvalue();
    // A second holder of the same proxy, not a second proxy: dropping the first must not reach
    // fakedestroy, and dropping this one must reach it exactly once.
    OstrelObjectPtr shared = value;
    value.reset();
    EXPECT_TRUE(calls.destroyed.empty());
    shared.reset();
    EXPECT_EQ(calls.destroyed, (std::vector<int64_t>{fakeobjectid}));
}

TEST_F(LibraryProxyTest, AProxyOfAnUnloadedModuleCallsNothing) {
    OstrelObjectPtr value = proxyvalue();
    // The fixture's own pointer has to go along with the registry entry, or the test itself would
    // still hold the module.
    module.reset();
    theallocation.loadedmodules.erase(fakemoduleid);
    std::string error;
    int64_t size = 3;
    EXPECT_FALSE(value->vectorsize(size, error));
    EXPECT_EQ(error, "vectorsize not implemented");
    EXPECT_FALSE(value->getdatahandler()->isvector());
    value.reset();
    // With the module registered, dropping the last value records a destroy; here the same step
    // must record none.
    EXPECT_TRUE(calls.destroyed.empty());
    // A block of a module that was never loaded makes a proxy that reaches nothing either.
    BlockHolder stranger(newobjectblock(5, 31337));
    OstrelObjectPtr lost = blocktoobject(stranger.get(), 31337);
    // An unknown module id still gives a value, not null; its operations then answer as those of
    // an unloaded module do.
    ASSERT_TRUE(lost);
    EXPECT_FALSE(lost->getdatahandler()->isvector());
}

}  // namespace
}  // namespace ostrel
