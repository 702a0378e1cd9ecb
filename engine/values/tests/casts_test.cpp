// Casts, type names, list and map readings, the open file behind a value and
// clearing in place.
#include <gtest/gtest.h>

#include "engine/values/casts.h"
#include "engine/values/openfile.h"
#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

using testing::textof;

// The text goes in without a type tag, so its reported type depends on its characters: "3.13"
// counts as double, "a" as string.
OstrelObjectPtr text(const char* t) {
    return makestringobject(t, typetagnone);
}

// Written order does not matter, because members come out sorted by name: the samples below write
// "2" before "0" and get 0 first.
OstrelObjectPtr structureof(
    std::initializer_list<std::pair<const std::string, OstrelObjectPtr>> m) {
    return makestructureobject(OstrelObjectMap(m));
}

// An open-file value that never touched the file system.
OstrelObjectPtr unopenedfile() {
    return makeobjectfromhandler(std::make_shared<OstrelOpenFile>(-1, "some/path"));
}

// A tag wins over the content: "x" tagged typetagvector is a vector although its text is not one,
// and "[a]" tagged typetagstring stays a string. Without a tag the characters decide. A kind
// outside the known ones gives "unknown" instead of failing.
TEST(ValueTypeName, EveryKindAndTag) {
    struct Case {
        OstrelObjectPtr value;
        const char* name;
    };
    const Case cases[] = {
        {nullptr, "null"},
        {makenullobject(), "null"},
        {makelongobject(3), "long"},
        {makedoubleobject(0), "double"},
        {makenumberobject(1.5), "double"},
        {text("3.13"), "double"},
        {text("a"), "string"},
        {text(""), "string"},
        {makestringvectorobject({"a"}), "vector"},
        {structureof({{"element", text("a")}}), "structure"},
        {makestringobject("[a]", typetagstring), "string"},
        {makestringobject("x", typetagvector), "vector"},
        {makestringobject("x", typetagstructure), "structure"},
        {makestringobject("x", typetaglong), "long"},
        // Untagged texts are judged as they stand, without normalisation.
        {text("1e5"), "long"},
        {text(" 5"), "long"},
        {text("5."), "double"},
        {text("0x10"), "string"},
        {text("1,5"), "string"},
        {std::make_shared<OstrelObject>(ObjectKind(7)), "unknown"},
    };
    // The first row is an empty pointer, so the label goes through textof; calling tostring on the
    // value would dereference null.
    for (const Case& testcase : cases)
        EXPECT_EQ(valuetypename(testcase.value), testcase.name) << textof(testcase.value);
}

// A structure becomes a vector in one of two ways. If each member name reads as an index from 0 up
// to the member count, exclusive, the members go into those slots. Otherwise each member becomes a
// structure of its own with one member, in name order. A null pointer and a null value both give
// an empty vector.
TEST(CastToVector, Samples) {
    struct Case {
        OstrelObjectPtr value;
        const char* text;
    };
    // In the sample with "0x1" and "1.9" both names read as 1, which is below the member count of
    // 2. "0x1" sorts first, so 'a' fills slot 1 and 'b' then replaces it; slot 0 stays empty and
    // prints as nothing before the comma.
    const Case cases[] = {
        {nullptr, "[]"},
        {makenullobject(), "[]"},
        {structureof({{"1", text("b")}, {"0", text("a")}}), "['a','b']"},
        {structureof({{"a", makelongobject(3)}, {"b", makelongobject(4)}}), "[{a: 3},{b: 4}]"},
        // One name that is no index sends every member to the second pass.
        {structureof({{"0", makelongobject(1)},
                      {"1", makelongobject(2)},
                      {"2", makelongobject(3)},
                      {"3", makelongobject(4)},
                      {"otherfield", makelongobject(5)}}),
         "[{0: 1},{1: 2},{2: 3},{3: 4},{otherfield: 5}]"},
        // Names read as numbers: "01" and "1" both fill slot 1, the later wins.
        {structureof({{"01", makelongobject(5)}, {"1", makelongobject(6)}}), "[,6]"},
        {structureof({{"0x1", text("a")}, {"1.9", text("b")}}), "[,'b']"},
        // An index must lie below the member count.
        {structureof({{"2", text("a")}, {"0", text("b")}}), "[{0: 'b'},{2: 'a'}]"},
        {structureof({{"-1", makelongobject(1)}}), "[{'-1': 1}]"},
        {structureof({}), "[]"},
        {makestringvectorobject({"x", "y"}), "['x','y']"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(textof(testcase.value));
        OstrelObjectPtr result;
        // The old message proves that a successful cast empties the error text instead of leaving
        // what an earlier call put there.
        std::string error = "stale";
        ASSERT_TRUE(casttovector(testcase.value, result, error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(result->getkind(), kindvector);
        EXPECT_EQ(result->tostring(), testcase.text);
    }
    // Starting from a real object shows that a failed cast resets the result, so a caller cannot
    // go on with the value of an earlier call.
    OstrelObjectPtr result = makenullobject();
    std::string error;
    EXPECT_FALSE(casttovector(text("x"), result, error));
    EXPECT_EQ(error, "cannot cast value to vector");
    EXPECT_EQ(result, nullptr);
}

// The two ways of casting differ in ownership. Changing an element that came from an indexed
// member leaves the source alone, while a member wrapped under its name is the source's own
// object, so a change to it would show in both.
TEST(CastToVector, IndexedMembersAreCopiedOthersShared) {
    OstrelObjectPtr member = makelongobject(1);
    OstrelObjectPtr result, element, inner;
    std::string error;
    // "0" is below the member count of 1, so this cast takes the index way and the element set to
    // "9" is a copy.
    ASSERT_TRUE(casttovector(structureof({{"0", member}}), result, error));
    ASSERT_TRUE(result->getvectorelement(0, element, error));
    ASSERT_TRUE(element->setstring("9", error));
    EXPECT_EQ(member->tostring(), "1");

    // "a" is no index, so the element is a structure around the member. The pointer comparison
    // below also relies on makestructureobject keeping the pointers it is given.
    ASSERT_TRUE(casttovector(structureof({{"a", member}}), result, error));
    ASSERT_TRUE(result->getvectorelement(0, element, error));
    ASSERT_TRUE(element->getstructuremember("a", inner, error));
    EXPECT_EQ(inner, member);
}

TEST(CastToStructure, Samples) {
    struct Case {
        OstrelObjectPtr value;
        const char* text;
    };
    // Eleven elements are the fewest that give a name with two digits. Names sort as texts, so
    // "10" lands between "1" and "2" in the expected output; code that walks the result must not
    // take the member order for the element order.
    std::vector<std::string> eleven;
    for (int i = 0; i < 11; ++i) eleven.push_back(std::to_string(i));
    const Case cases[] = {
        {nullptr, "{}"},
        {makenullobject(), "{}"},
        {makestringvectorobject({"a", "b"}), "{0: 'a', 1: 'b'}"},
        {makestringvectorobject(eleven),
         "{0: 0, 1: 1, 10: 10, 2: 2, 3: 3, 4: 4, 5: 5, 6: 6, 7: 7, 8: 8, 9: 9}"},
        {structureof({{"b", makelongobject(2)}}), "{b: 2}"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(textof(testcase.value));
        OstrelObjectPtr result;
        std::string error = "stale";
        ASSERT_TRUE(casttostructure(testcase.value, result, error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(result->getkind(), kindstructure);
        EXPECT_EQ(result->tostring(), testcase.text);
    }
    OstrelObjectPtr result = makenullobject();
    std::string error;
    EXPECT_FALSE(casttostructure(makelongobject(1), result, error));
    EXPECT_EQ(error, "cannot cast value to structure");
    EXPECT_EQ(result, nullptr);
}

TEST(CastToStructure, VectorElementsAreSharedSameShapesCopied) {
    OstrelObjectPtr element = text("a");
    // The comparison below uses the element read back from the vector, not the one passed in, so
    // it holds whether or not makevectorobject stores a copy.
    OstrelObjectPtr vector = makevectorobject({element}, false);
    OstrelObjectPtr stored, result, member;
    std::string error;
    ASSERT_TRUE(vector->getvectorelement(0, stored, error));
    ASSERT_TRUE(casttostructure(vector, result, error));
    ASSERT_TRUE(result->getstructuremember("0", member, error));
    EXPECT_EQ(member, stored);

    // Same shape in and out: an independent copy.
    OstrelObjectPtr source = structureof({{"a", text("x")}});
    // The member changed below is reached through the result. If the cast handed back the source's
    // data, the new text would show up in the source.
    ASSERT_TRUE(casttostructure(source, result, error));
    ASSERT_TRUE(result->accessstructuremember("a", member, error));
    ASSERT_TRUE(member->setstring("changed", error));
    EXPECT_EQ(source->tostring(), "{a: 'x'}");
    ASSERT_TRUE(casttovector(vector, result, error));
    ASSERT_TRUE(result->getvectorelement(0, member, error));
    ASSERT_TRUE(member->setstring("changed", error));
    EXPECT_EQ(vector->tostring(), "['a']");
}

// Casting to a structure reports an open file by throwing, not by returning false with an error
// text, so callers need a handler for OstrelErrorException as well. Casting a vector that holds
// the file succeeds.
TEST(Casts, OpenFilesRefuseCopiesButAreSharedInVectors) {
    OstrelObjectPtr file = unopenedfile();
    OstrelObjectPtr result;
    std::string error;
    // The file is tried by itself and one level down, as a member of a plain structure: the
    // refusal has to look inside what is being copied.
    for (const OstrelObjectPtr& value : {file, structureof({{"f", file}})}) {
        try {
            casttostructure(value, result, error);
            ADD_FAILURE() << "no error for " << textof(value);
        } catch (const OstrelErrorException& e) {
            EXPECT_EQ(e.getfulltext(), "casting open file is not allowed");
        }
    }
    OstrelObjectPtr element;
    ASSERT_TRUE(casttovector(makevectorobject({file}, false), result, error));
    ASSERT_TRUE(result->getvectorelement(0, element, error));
    // The vector cast gives independent elements for texts, but a file element still has the same
    // handler as the original value, so both stand for one open file.
    EXPECT_EQ(element->getdatahandler(), file->getdatahandler());
}

TEST(ValueReadings, StringListAndMaps) {
    std::vector<std::string> list{"stale"};
    std::string error;
    // The list starts filled, so this also shows that a failed reading empties it.
    EXPECT_FALSE(valuetostringlist(text("x"), list, error));
    EXPECT_EQ(error, "cannot cast value to vector");
    EXPECT_TRUE(list.empty());
    // The structure is first cast to a vector by its index names, then each element is read as
    // text, which turns the long 2 into "2".
    ASSERT_TRUE(
        valuetostringlist(structureof({{"0", text("x")}, {"1", makelongobject(2)}}), list, error));
    EXPECT_EQ(list, (std::vector<std::string>{"x", "2"}));
    // The cast copies the vector, so an empty slot reads as a null value.
    OstrelObjectPtr gappy = makeemptyobject(kindvector);
    ASSERT_TRUE(gappy->insertvectorelement(1, text("b"), error));
    ASSERT_TRUE(valuetostringlist(gappy, list, error));
    EXPECT_EQ(list, (std::vector<std::string>{"", "b"}));

    // The old entry must be gone after the reading: the map is replaced, not added to.
    std::map<std::string, std::string> texts{{"stale", ""}};
    ASSERT_TRUE(valuetostringmap(structureof({{"day", makelongobject(13)}, {"month", text("5")}}),
                                 texts, error));
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"day", "13"}, {"month", "5"}}));
    ASSERT_TRUE(valuetostringmap(nullptr, texts, error));
    EXPECT_TRUE(texts.empty());
    ASSERT_TRUE(valuetostringmap(makestringvectorobject({"p", "q"}), texts, error));
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"0", "p"}, {"1", "q"}}));
    // A member without an object makes the whole reading fail, unlike the empty vector slot above,
    // which reads as an empty text.
    EXPECT_FALSE(valuetostringmap(structureof({{"a", nullptr}}), texts, error));
    EXPECT_EQ(error, "string expected");
    // Here the cast itself fails, so its message is reported instead of the one for a single
    // member.
    EXPECT_FALSE(valuetostringmap(text("x"), texts, error));
    EXPECT_EQ(error, "cannot cast value to structure");

    OstrelObjectMap members;
    OstrelObjectPtr member = text("v");
    ASSERT_TRUE(valuetomembermap(structureof({{"k", member}}), members, error));
    // The test has to stop here on an empty map: operator[] below would add an empty pointer under
    // "k", and calling tostring through it would crash.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members["k"]->tostring(), "v");
}

TEST(ValueReadings, OpenFileBehindAValue) {
    OstrelObjectPtr file = unopenedfile();
    OstrelOpenFile* handler = nullptr;
    std::string error = "stale";
    ASSERT_TRUE(valuetoopenfile(file, handler, error));
    // The reading hands out a plain pointer to the object that the value's shared handler owns, so
    // it is good only as long as something holds that handler.
    EXPECT_EQ(handler, file->getdatahandler().get());
    EXPECT_EQ(error, "");
    // The handler is still set from the success above, so the first round proves that a failure
    // resets it to null. The last value has a member named "filepath": looking like a file is not
    // enough, the handler itself must be one.
    for (const OstrelObjectPtr& other : {OstrelObjectPtr(), makenullobject(), text("some/path"),
                                         structureof({{"filepath", text("p")}})}) {
        EXPECT_FALSE(valuetoopenfile(other, handler, error));
        EXPECT_EQ(handler, nullptr);
        EXPECT_EQ(error, "open file expected");
    }
}

// Clearing empties the data in place, so the same value object is read again afterwards. A null
// pointer has its own message, apart from a value of the wrong shape.
TEST(Clearing, VectorsAndStructures) {
    std::string error;
    OstrelObjectPtr vector = makestringvectorobject({"a", "b"});
    EXPECT_TRUE(clearvector(vector, error));
    EXPECT_EQ(vector->tostring(), "[]");
    EXPECT_FALSE(clearvector(structureof({}), error));
    EXPECT_EQ(error, "vector expected");
    EXPECT_FALSE(clearvector(nullptr, error));
    EXPECT_EQ(error, "vector variable expected");

    OstrelObjectPtr structure = structureof({{"a", makelongobject(1)}, {"b", text("x")}});
    EXPECT_TRUE(clearstructure(structure, error));
    EXPECT_EQ(structure->tostring(), "{}");
    EXPECT_FALSE(clearstructure(nullptr, error));
    EXPECT_EQ(error, "structure variable expected");
    EXPECT_FALSE(clearstructure(unopenedfile(), error));
    EXPECT_EQ(error, "not allowed to remove structure members");
    // For a text the failure comes from listing the fields, so the message names that step and not
    // the expected shape.
    EXPECT_FALSE(clearstructure(text("x"), error));
    EXPECT_EQ(error, "getstructurefields not implemented");
}

}  // namespace
}  // namespace ostrel
