// Copies of plain vectors and structures that share the original's data: shared until either
// side changes it, never where something outside could change it, kept by the cycle collector.
#include <gtest/gtest.h>

#include <memory>

#include "engine/values/cyclecollector.h"
#include "engine/values/factories.h"
#include "engine/values/nesting.h"
#include "engine/values/scripterror.h"
#include "engine/values/structurehandler.h"
#include "engine/values/tests/testhandlers.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {
namespace {

OstrelObjectVectorHandler& vectorof(const OstrelObjectPtr& value) {
    return dynamic_cast<OstrelObjectVectorHandler&>(*value->getdatahandler());
}

OstrelObjectStructureHandler& structureof(const OstrelObjectPtr& value) {
    return dynamic_cast<OstrelObjectStructureHandler&>(*value->getdatahandler());
}

// ['a', {x: 1, y: [2]}]
OstrelObjectPtr sample() {
    OstrelObjectMap members;
    members["x"] = makelongobject(1);
    members["y"] = makelongvectorobject({2});
    return makevectorobject({makestringobject("a", typetagnone), makestructureobject(members)},
                            false);
}

bool sharesfirst(const OstrelObjectPtr& one, const OstrelObjectPtr& other) {
    const OstrelObjectPtr element = vectorof(one).peekelement(0);
    return element && element == vectorof(other).peekelement(0);
}

// Numbers and short texts kept in their values' own blocks: asking whether they may be shared
// must not give each one a handler, which would double what a vector of them takes.
TEST(SharedCopies, InlineElementsStayInline) {
    const OstrelObjectPtr original =
        makevectorobject({makelongobject(7), makestringobject("short", typetagnone)}, false);
    ASSERT_TRUE(vectorof(original).peekelement(0)->hasinlinedata());
    const OstrelObjectPtr copy = castrvalueobject(original);
    EXPECT_TRUE(sharesfirst(original, copy));
    EXPECT_TRUE(vectorof(copy).peekelement(0)->hasinlinedata());
    EXPECT_TRUE(vectorof(copy).peekelement(1)->hasinlinedata());
    EXPECT_EQ(copy->tostring(), "[7,'short']");
}

TEST(SharedCopies, ShareUntilEitherSideWrites) {
    std::string error;
    const OstrelObjectPtr original = sample();
    const OstrelObjectPtr copy = castrvalueobject(original);
    EXPECT_TRUE(sharesfirst(original, copy));
    EXPECT_FALSE(copy->islvalue());

    // A write into the nested structure of the copy copies along the path only.
    OstrelObjectPtr record;
    ASSERT_TRUE(copy->accessvectorelement(1, record, error));
    EXPECT_FALSE(sharesfirst(original, copy));
    OstrelObjectPtr y;
    ASSERT_TRUE(record->accessstructuremember("y", y, error));
    ASSERT_TRUE(y->pushvectorelement(makelongobject(3), false, error));
    EXPECT_EQ(original->tostring(), "['a',{x: 1, y: [2]}]");
    EXPECT_EQ(copy->tostring(), "['a',{x: 1, y: [2,3]}]");

    // The other way round: the original writes, the copy keeps what it had.
    const OstrelObjectPtr second = castrvalueobject(original);
    ASSERT_TRUE(original->removevectorelements(0, 0, error));
    EXPECT_EQ(original->tostring(), "[{x: 1, y: [2]}]");
    EXPECT_EQ(second->tostring(), "['a',{x: 1, y: [2]}]");
}

TEST(SharedCopies, TheLastOwnerWritesWithoutCopying) {
    std::string error;
    const OstrelObjectPtr original = sample();
    OstrelObjectPtr copy = castrvalueobject(original);
    const OstrelObjectPtr first = vectorof(original).peekelement(0);
    copy.reset();
    OstrelObjectPtr element;
    ASSERT_TRUE(original->accessvectorelement(0, element, error));
    EXPECT_EQ(element, first);

    // The same for a structure, whose copy's members are those of the original.
    const OstrelObjectPtr record = vectorof(original).peekelement(1);
    OstrelObjectPtr recordcopy = castrvalueobject(record);
    const OstrelObjectPtr x = structureof(record).peekmember("x");
    EXPECT_EQ(structureof(recordcopy).peekmember("x"), x);
    recordcopy.reset();
    ASSERT_TRUE(record->accessstructuremember("x", element, error));
    EXPECT_EQ(element, x);
}

TEST(SharedCopies, NothingOutsideMayReachSharedData) {
    std::string error;
    const auto copieswithout = [](const OstrelObjectPtr& original) {
        return !sharesfirst(original, castrvalueobject(original));
    };
    // An element that something else holds, one whose data a reference shares, a constant
    // one, a live one, a record shared on assignment and a skipped slot: each makes an
    // ordinary copy.
    OstrelObjectPtr held = sample();
    const OstrelObjectPtr holder = vectorof(held).peekelement(0);
    EXPECT_TRUE(copieswithout(held));

    OstrelObjectPtr referenced = sample();
    OstrelObjectPtr nested;
    ASSERT_TRUE(referenced->getvectorelement(1, nested, error));
    const OstrelObjectPtr reference = makenullobject();
    ASSERT_TRUE(reference->assignreference(nested, error));
    nested.reset();
    EXPECT_TRUE(copieswithout(referenced));

    OstrelObjectPtr constant = sample();
    vectorof(constant).peekelement(1)->setconst(true);
    EXPECT_TRUE(copieswithout(constant));

    const OstrelObjectPtr live =
        makevectorobject({makeobjectfromrawhandler(new testing::LiveLong(4))}, true);
    EXPECT_TRUE(copieswithout(live));
    const OstrelObjectPtr record =
        makevectorobject({makeobjectfromrawhandler(new testing::SharedRecord())}, true);
    EXPECT_TRUE(copieswithout(record));

    const OstrelObjectPtr skipped = makeemptyobject(kindvector);
    OstrelObjectPtr last;
    ASSERT_TRUE(skipped->accessvectorelement(1, last, error));
    last.reset();
    const OstrelObjectPtr skippedcopy = castrvalueobject(skipped);
    EXPECT_NE(vectorof(skippedcopy).peekelement(1), vectorof(skipped).peekelement(1));
    EXPECT_TRUE(vectorof(skippedcopy).peekelement(0));
}

TEST(SharedCopies, ValuesNestedTooDeeplyAreRefusedAsBefore) {
    // Each level copies the one below, which shares its data.
    OstrelObjectPtr value = makelongobject(1);
    for (int i = 0; i < maxvaluenesting; ++i) value = makevectorobject({value}, false);
    EXPECT_NO_THROW(castrvalueobject(value));
    // One level more around data already shared: still too deep to copy.
    const OstrelObjectPtr outer = makeemptyobject(kindvector);
    std::string error;
    ASSERT_TRUE(outer->pushvectorelement(value, false, error));
    try {
        castrvalueobject(outer);
        ADD_FAILURE() << "no exception";
    } catch (const OstrelErrorException& e) {
        EXPECT_STREQ(e.what(), "value nested too deeply");
    }
}

TEST(SharedCopies, TheCycleCollectorKeepsSharedData) {
    const OstrelObjectPtr original = sample();
    const OstrelObjectPtr copy = castrvalueobject(original);
    const OstrelObjectPtr copyofcopy = castrvalueobject(copy);
    // A cycle beside them is still found.
    std::string error;
    OstrelObjectPtr cycle = makeemptyobject(kindvector);
    ASSERT_TRUE(cycle->pushvectorelement(cycle, true, error));
    const std::weak_ptr<OstrelDataHandler> watched = cycle->getdatahandler();
    cycle.reset();
    collectcycles();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(sharesfirst(original, copyofcopy));
    EXPECT_EQ(original->tostring(), "['a',{x: 1, y: [2]}]");
    EXPECT_EQ(copy->tostring(), "['a',{x: 1, y: [2]}]");
    EXPECT_EQ(copyofcopy->tostring(), "['a',{x: 1, y: [2]}]");
}

// A copy sharing its original's data holds nothing that could hold it: the collector need not
// know it until it changes. Once changed, it can hold itself, and then must be found.
TEST(SharedCopies, JoinTheCycleRegistryOnTheirFirstChange) {
    OstrelObjectMap members;
    members["x"] = makelongobject(1);
    const OstrelObjectPtr originals[] = {sample(), makestructureobject(members)};
    // Held by the map too, the member would keep the structure from being shared.
    members.clear();
    for (const OstrelObjectPtr& original : originals) {
        const size_t before = livecontainercount();
        OstrelObjectPtr copy = castrvalueobject(original);
        const OstrelObjectPtr copyofcopy = castrvalueobject(copy);
        EXPECT_EQ(livecontainercount(), before);
        std::string error;
        if (copy->getkind() == kindvector) {
            ASSERT_TRUE(copy->pushvectorelement(copy, true, error));
        } else {
            OstrelObjectPtr member;
            ASSERT_TRUE(copy->accessstructuremember("self", member, error));
            ASSERT_TRUE(member->assignreference(copy, error));
        }
        EXPECT_EQ(livecontainercount(), before + 1);
        const std::weak_ptr<OstrelDataHandler> watched = copy->getdatahandler();
        copy.reset();
        EXPECT_EQ(collectcycles(), 1u);
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(copyofcopy->tostring(), original->tostring());
    }
}

}  // namespace
}  // namespace ostrel
