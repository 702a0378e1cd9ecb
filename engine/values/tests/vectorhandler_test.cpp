// Vectors: growth, reading outside, insert, remove, pop, push, and the two
// copies (r-value copy and duplicate).
#include <gtest/gtest.h>

#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {
namespace {

using testing::SharedRecord;

// Exercises vectors through the object interface and looks into the handler to tell apart what the
// text form prints alike. A slot can hold a value, a null object or an empty pointer, and many
// checks turn on which of these an operation leaves behind. Access grows a vector and plain
// reading does not; insertion, removal and popping work on the stored objects themselves. The last
// tests compare the r-value copy with the duplicate, which treat empty slots and shared elements
// differently.
OstrelObjectPtr numbers(std::initializer_list<int32_t> values) {
    return makelongvectorobject(std::vector<int32_t>(values));
}

// Which slots are empty pointers, as a pattern: "e" empty, "n" null, "v" value.
std::string slots(OstrelObjectVectorHandler& handler) {
    std::string pattern;
    for (const OstrelObjectPtr& element : handler)
        pattern += !element ? 'e' : (element->isnull() ? 'n' : 'v');
    return pattern;
}

OstrelObjectVectorHandler& handlerof(const OstrelObjectPtr& value) {
    // The cast to a reference throws if the value is not a vector, so no null check is needed. The
    // result refers into the value's handler and must not outlive it.
    return dynamic_cast<OstrelObjectVectorHandler&>(*value->getdatahandler());
}

TEST(VectorGrowth, AccessFillsOnlyTheIndexedSlot) {
    auto vector = makeemptyobject(kindvector);
    OstrelObjectPtr element;
    std::string error;
    ASSERT_TRUE(vector->accessvectorelement(3, element, error));
    EXPECT_TRUE(element->isnull());
    // Slots 0 to 2 are padding and stay empty pointers; only slot 3 gets an object. Both sorts
    // print as nothing, hence the pattern next to the text with its three commas.
    EXPECT_EQ(slots(handlerof(vector)), "eeen");
    EXPECT_EQ(vector->tostring(), "[,,,]");
    // Accessing again hands out the same object.
    OstrelObjectPtr again;
    vector->accessvectorelement(3, again, error);
    EXPECT_EQ(again, element);

    EXPECT_FALSE(vector->accessvectorelement(-1, element, error));
    EXPECT_EQ(error, "index must be a positive integer value");
}

TEST(VectorGrowth, HugeIndicesAreRefusedWithoutAllocating) {
    auto vector = numbers({1, 2});
    OstrelObjectPtr element;
    std::string error;
    // The first index has zero in its low 32 bits, so cutting it to 32 bits would make it look
    // like slot 0. INT64_MAX would overflow if one were added to get the new size.
    const int64_t refused[] = {int64_t(1) << 32, 4000000000, (int64_t(1) << 26) + 2, INT64_MAX};
    for (int64_t index : refused) {
        EXPECT_FALSE(vector->accessvectorelement(index, element, error)) << index;
        EXPECT_EQ(error, "vector index too large");
        EXPECT_FALSE(vector->insertvectorelement(index, makelongobject(1), error)) << index;
        EXPECT_EQ(error, "vector index too large");
    }
    int64_t size = 0;
    vector->vectorsize(size, error);
    // The size is unchanged, so the refusals came before any growth.
    EXPECT_EQ(size, 2);
}

TEST(VectorRead, OutsideIsEmptyAndTrue) {
    auto vector = numbers({1, 2});
    // Both results start with something in them, so the checks show that a read outside empties
    // the element and clears the error.
    OstrelObjectPtr element = makenullobject();
    std::string error = "x";
    // Index 2 is the first one past the end. Unlike access, reading there creates no slot.
    for (int64_t index : {int64_t(-1), int64_t(2), int64_t(100)}) {
        EXPECT_TRUE(vector->getvectorelement(index, element, error));
        EXPECT_FALSE(element);
        EXPECT_EQ(error, "");
    }
}

TEST(VectorInsert, PadsAndStoresTheObjectItself) {
    auto vector = numbers({1, 2});
    auto value = makestringobject("x", typetagnone);
    std::string error;
    // The vector has two elements, so inserting at 5 first pads slots 2, 3 and 4 with empty
    // pointers.
    ASSERT_TRUE(vector->insertvectorelement(5, value, error));
    EXPECT_EQ(slots(handlerof(vector)), "vveeev");
    value->setstring("seen", error);
    EXPECT_EQ(vector->tostring(), "[1,2,,,,'seen']");
    // Inserting inside the vector moves the later slots up by one, the empty ones included.
    ASSERT_TRUE(vector->insertvectorelement(0, makelongobject(0), error));
    EXPECT_EQ(vector->tostring(), "[0,1,2,,,,'seen']");
}

TEST(VectorRemove, ClampsAndAlwaysSucceeds) {
    struct Case {
        int64_t first, last;
        const char* left;
    };
    // Both bounds are inclusive and are cut to the vector: 1 to 100 removes slots 1 and 2, and -5
    // to 0 removes slot 0 alone. A range that is reversed, wholly before the start or wholly past
    // the end removes nothing; raising a last bound of -1 to 0 would wrongly take the first
    // element.
    const Case cases[] = {
        {1, 100, "[1]"},   {-5, 0, "[2,3]"}, {2, 1, "[1,2,3]"}, {-3, -1, "[1,2,3]"},
        {3, 5, "[1,2,3]"}, {0, 2, "[]"},     {1, 1, "[1,3]"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::Message() << testcase.first << ".." << testcase.last);
        auto vector = numbers({1, 2, 3});
        std::string error = "x";
        EXPECT_TRUE(vector->removevectorelements(testcase.first, testcase.last, error));
        EXPECT_EQ(vector->tostring(), testcase.left) << testcase.first << ".." << testcase.last;
        EXPECT_EQ(error, "");
    }
    auto empty = makeemptyobject(kindvector);
    std::string error;
    EXPECT_TRUE(empty->removevectorelements(0, 0, error));
}

TEST(VectorPop, HandsOutTheStoredObject) {
    auto vector = makeemptyobject(kindvector);
    OstrelObjectPtr popped;
    std::string error;
    ASSERT_TRUE(vector->popvectorelement(popped, error));
    // Popping from an empty vector succeeds with a null object, not with an empty pointer.
    EXPECT_TRUE(popped && popped->isnull());

    auto value = makestringobject("a", typetagnone);
    ASSERT_TRUE(vector->insertvectorelement(0, value, error));
    ASSERT_TRUE(vector->popvectorelement(popped, error));
    EXPECT_EQ(popped, value);
    EXPECT_EQ(vector->tostring(), "[]");

    // An empty last slot pops as an empty result.
    OstrelObjectPtr slot;
    // On the empty vector this leaves slot 0 empty and slot 1 null. The first pop takes the null
    // object, and the second one reaches the empty slot.
    vector->accessvectorelement(1, slot, error);
    vector->popvectorelement(popped, error);
    ASSERT_TRUE(vector->popvectorelement(popped, error));
    EXPECT_FALSE(popped);
}

TEST(VectorPush, ByCopyOrByReference) {
    auto source = makestringobject("a", typetagnone);
    auto vector = makeemptyobject(kindvector);
    std::string error;
    ASSERT_TRUE(vector->pushvectorelement(source, false, error));
    ASSERT_TRUE(vector->pushvectorelement(source, true, error));
    // The first push copied the text and keeps 'a'; the second shares the source and follows it to
    // 'b'.
    source->setstring("b", error);
    EXPECT_EQ(vector->tostring(), "['a','b']");

    EXPECT_FALSE(vector->pushvectorelement(nullptr, true, error));
    EXPECT_EQ(error, "cannot assign null reference");
    // The slot was appended before the reference was refused.
    EXPECT_EQ(vector->tostring(), "['a','b',]");
}

// Only a structure that nobody else holds, and whose copy would share its members anyway, is
// taken as it is; a held one, a constant one or one with a reference inside is copied.
TEST(VectorPush, UnheldStructureBecomesTheElement) {
    const auto structure = [] {
        return makestructureobject(OstrelObjectMap{{"a", makelongobject(1)}});
    };
    auto vector = makeemptyobject(kindvector);
    OstrelObjectVectorHandler& handler = handlerof(vector);
    std::string error;

    OstrelObjectPtr unheld = structure();
    // The address is kept to recognise the object after `unheld` is reset. It stays valid because
    // the vector holds the object by then.
    OstrelObject* const taken = unheld.get();
    unheld->setlvalue(false);
    ASSERT_TRUE(handler.pushunheldvalue(unheld, error));
    unheld.reset();
    EXPECT_EQ(handler.begin()->get(), taken);
    // The object was marked as an r-value before the push; as an element it has to be an l-value.
    EXPECT_TRUE(taken->islvalue());

    // These three differ from the accepted case in one way each: a second holder, the constant
    // mark, or a member that is a reference.
    OstrelObjectPtr held = structure();
    const OstrelObjectPtr holder = held;
    OstrelObjectPtr constant = structure();
    constant->setconst(true);
    OstrelObjectPtr withreference = structure();
    OstrelObjectPtr member;
    ASSERT_TRUE(withreference->accessstructuremember("r", member, error));
    ASSERT_TRUE(member->assignreference(held, error));
    // The loop goes over pointers to the variables, because a list of the shared pointers
    // themselves would add a holder to each object, and the constant one and the one with a
    // reference would then be refused for the wrong reason.
    for (const OstrelObjectPtr* value : {&held, &constant, &withreference}) {
        const OstrelObject* const original = value->get();
        ASSERT_TRUE(handler.pushunheldvalue(*value, error));
        EXPECT_NE((handler.end() - 1)->get(), original);
    }
    EXPECT_EQ(vector->tostring(), "[{a: 1},{a: 1},{a: 1},{a: 1, r: {a: 1}}]");
}

TEST(VectorCopies, RvalueCopyFillsSlotsAndSharesLiveElements) {
    auto record = makeobjectfromrawhandler(new SharedRecord());
    auto vector = makeemptyobject(kindvector);
    std::string error;
    // The push asks for a copy, but the record copies by reference, so the new element shares the
    // record's handler.
    vector->pushvectorelement(record, false, error);
    vector->pushvectorelement(makestringobject("a", typetagnone), false, error);
    OstrelObjectPtr slot;
    vector->accessvectorelement(3, slot, error);  // slot 2 empty, slot 3 null

    OstrelObjectPtr copy = castrvalueobject(vector);
    EXPECT_FALSE(copy->islvalue());
    auto& copied = handlerof(copy);
    // The r-value copy turns the empty slot 2 into a null object, while the duplicate further down
    // keeps it empty.
    EXPECT_EQ(slots(copied), "vvnn");
    OstrelObjectPtr first, second, original;
    copy->getvectorelement(0, first, error);
    copy->getvectorelement(1, second, error);
    vector->getvectorelement(1, original, error);
    // The shared element is a new object around the same handler, whereas the text beside it gets
    // a handler of its own.
    EXPECT_EQ(first->getdatahandler(), record->getdatahandler());
    EXPECT_NE(first, record);
    EXPECT_NE(second->getdatahandler(), original->getdatahandler());
    EXPECT_TRUE(second->islvalue());

    OstrelObjectPtr duplicate = vector->duplicate();
    EXPECT_EQ(slots(handlerof(duplicate)), "vven");
    OstrelObjectPtr duplicatedrecord;
    duplicate->getvectorelement(0, duplicatedrecord, error);
    // The duplicate copies even the record that the r-value copy shares.
    EXPECT_NE(duplicatedrecord->getdatahandler(), record->getdatahandler());
}

TEST(VectorCopies, NestedCopiesAreDeepAndIndependent) {
    auto inner = numbers({1, 2});
    auto outer = makevectorobject({inner, makelongobject(3)}, false);
    OstrelObjectPtr copy = castrvalueobject(outer);
    OstrelObjectPtr element;
    std::string error;
    copy->getvectorelement(0, element, error);
    OstrelObjectPtr deep;
    element->accessvectorelement(0, deep, error);
    // The change is made two levels down, so the outer vector stays as it was only if the inner
    // vector was copied as well.
    deep->setstring("x", error);
    EXPECT_EQ(outer->tostring(), "[[1,2],3]");
    EXPECT_EQ(copy->tostring(), "[['x',2],3]");
}

TEST(VectorCopies, RefusedElementCopyIsReported) {
    // A vector shares elements that copy by reference, so their refusal
    // never matters there; a structure holding one refuses inside a vector.
    auto holder = makestructureobject({{"f", makeobjectfromrawhandler(new SharedRecord(true))}});
    auto vector = makevectorobject({}, false);
    std::string error;
    vector->insertvectorelement(0, holder, error);
    // The refusal comes from two levels down, through the structure's own copy, and must end the
    // vector's copy with an exception.
    EXPECT_THROW(castrvalueobject(vector), OstrelErrorException);
}

TEST(VectorBase, DebugInfoAndClear) {
    auto vector = numbers({1, 2, 3});
    EXPECT_EQ(vector->getdatahandler()->debuginfo(), "SIZE=3");
    std::string error;
    auto& handler = handlerof(vector);
    ASSERT_TRUE(handler.clear(error));
    EXPECT_EQ(vector->tostring(), "[]");
    // The list starts with one element to show that fetching from a cleared vector empties it and
    // does not append.
    OstrelObjectList list = {makenullobject()};
    ASSERT_TRUE(vector->getvectorelements(list, error));
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace ostrel
