// Value factories: number texts and tags of new values, the vector and
// structure builders, the r-value copy and the thrown errors.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

using testing::textof;

// Checks the functions that create values: which text and tag a new number gets, whether vectors
// and structures copy or share what they are given, and how r-value copies differ from their
// source. Failures come in two forms, a false return with an error text from the build functions
// and a thrown OstrelErrorException from the make and cast functions. Sharing is shown by writing
// to a source after building and looking at the result's text, or by comparing handler pointers.
TEST(NumberFactories, TextsAndTags) {
    struct Case {
        OstrelObjectPtr value;
        const char* text;
        ValueTypeTag tag;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // makenumberobject gives a long when the double is whole and fits into int64_t, so 3.0 becomes
    // "3" and -0.0 becomes "0". Otherwise it gives a double with six decimals. The limits are not
    // symmetric: -9223372036854775808.0 equals INT64_MIN and fits, while 9223372036854775808.0 is
    // one more than INT64_MAX and stays a double.
    const Case cases[] = {
        {makeboolobject(true), "1", typetaglong},
        {makeboolobject(false), "0", typetaglong},
        {makelongobject(INT64_MIN), "-9223372036854775808", typetaglong},
        {makeintegerobject(42), "42", typetaglong},
        {makedoubleobject(2.5), "2.500000", typetagdouble},
        {makenumberobject(3.0), "3", typetaglong},
        {makenumberobject(-0.0), "0", typetaglong},
        {makenumberobject(2.5), "2.500000", typetagdouble},
        {makenumberobject(1e19), "10000000000000000000.000000", typetagdouble},
        {makenumberobject(-9223372036854775808.0), "-9223372036854775808", typetaglong},
        {makenumberobject(9223372036854775808.0), "9223372036854775808.000000", typetagdouble},
        {makenumberobject(nan), "nan", typetagdouble},
        {makenumberobject(inf), "inf", typetagdouble},
        {makenumberobject(-inf), "-inf", typetagdouble},
        {makestringobject("42", typetagstring), "42", typetagstring},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.text);
        EXPECT_EQ(testcase.value->tostring(), testcase.text);
        EXPECT_EQ(testcase.value->gettypetag(), testcase.tag) << testcase.text;
        EXPECT_TRUE(testcase.value->islvalue());
        EXPECT_EQ(testcase.value->getname(), "");
    }
    // The string tag overrides what the text looks like; without a tag the text 42 counts as a
    // number.
    EXPECT_FALSE(makestringobject("42", typetagstring)->isnumber());
    EXPECT_TRUE(makestringobject("42", typetagnone)->isnumber());
    // A comparison's result is its number already: reading it as one parses no text.
    for (const bool truth : {false, true}) {
        // Neither expected answer is -1, so the call must have written the number.
        int64_t number = -1;
        EXPECT_TRUE(makeboolobject(truth)->knownlong(number));
        EXPECT_EQ(number, truth ? 1 : 0);
    }
}

TEST(NumberFactories, LocaleDoesNotChangeTheDecimalPoint) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = old ? old : "C";
    // A failed setlocale changes nothing, so skipping here needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    const std::string text = makedoubleobject(2.5)->tostring();
    // The locale belongs to the whole process, so it is put back before the check. The text was
    // made while the German decimal comma was in force.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "2.500000");
}

TEST(HandlerFactories, KindFromHandlerAndOwnership) {
    // Without a handler the factories return an empty pointer, not a null value.
    EXPECT_FALSE(makeobjectfromhandler(nullptr));
    EXPECT_FALSE(makeobjectfromrawhandler(nullptr));
    auto handler = std::make_shared<OstrelObjectStringHandler>("x");
    auto first = makeobjectfromhandler(handler);
    auto second = makeobjectfromhandler(handler);
    // Both values hold the same handler; wrapping a shared handler makes no copy.
    EXPECT_EQ(first->getdatahandler(), second->getdatahandler());
    EXPECT_EQ(first->getkind(), kindsimple);
    EXPECT_EQ(makeobjectfromrawhandler(new OstrelObjectStructureHandler())->getkind(),
              kindstructure);

    // withtypetag takes its two arguments in either order and passes an empty pointer through.
    auto tagged = withtypetag(typetagdouble, makestringobject("1", typetagnone));
    EXPECT_EQ(tagged->gettypetag(), typetagdouble);
    EXPECT_FALSE(withtypetag(typetaglong, nullptr));
    EXPECT_EQ(withtypetag(makestringobject("1", typetagnone), typetagstring)->gettypetag(),
              typetagstring);
    for (ObjectKind kind : {kindnull, kindsimple, kindvector, kindstructure})
        EXPECT_EQ(makeemptyobject(kind)->getkind(), kind);
}

TEST(VectorFactories, CopiesReferencesAndFailures) {
    auto source = makestringobject("a", typetagnone);
    auto bycopy = makevectorobject({source, nullptr}, false);
    auto byreference = makevectorobject({source}, true);
    std::string error;
    // Writing to the source afterwards separates the two modes: the copying vector keeps 'a', the
    // referencing one shows 'b'. The empty pointer in the copying vector became an empty slot,
    // printed as nothing after the comma.
    source->setstring("b", error);
    EXPECT_EQ(bycopy->tostring(), "['a',]");
    EXPECT_EQ(byreference->tostring(), "['b']");
    OstrelObjectPtr element;
    byreference->getvectorelement(0, element, error);
    EXPECT_NE(element, source);  // a new element sharing the handler

    // An empty pointer is accepted when copying but refused when referencing. The make form
    // throws, and the build form below returns false with the same text and empties result.
    try {
        makevectorobject({nullptr}, true);
        ADD_FAILURE() << "no exception";
    } catch (const OstrelErrorException& e) {
        EXPECT_EQ(e.getfulltext(), "cannot assign null reference");
        EXPECT_FALSE(e.fatal);
    }
    OstrelObjectPtr result = makenullobject();
    EXPECT_FALSE(buildvectorobject({nullptr}, true, result, error));
    EXPECT_FALSE(result);
    EXPECT_EQ(error, "cannot assign null reference");

    auto texts = makestringvectorobject({"1", "x y"});
    // Untagged texts that read as numbers are written without quotes, so "1" gives 1 and "x y"
    // gives 'x y'.
    EXPECT_EQ(texts->toliteral(), "[1,'x y']");
    OstrelObjectPtr first;
    texts->getvectorelement(0, first, error);
    EXPECT_EQ(first->gettypetag(), typetagnone);
    EXPECT_EQ(makelongvectorobject({-1, 2147483647})->tostring(), "[-1,2147483647]");
}

TEST(StructureFactories, MapIsCopiedMembersAreShared) {
    OstrelObjectMap map = {{"a", makelongobject(1)}};
    auto structure = makestructureobject(map);
    map["b"] = makelongobject(2);
    std::string error;
    // The structure has its own map but the same member pointers: the later key b does not appear,
    // while writing 9 through the old map does.
    map["a"]->setstring("9", error);
    EXPECT_EQ(structure->tostring(), "{a: 9}");
    EXPECT_EQ(makestringstructureobject({{"x", "1"}, {"y", "two"}})->tostring(),
              "{x: 1, y: 'two'}");
}

TEST(RvalueCopies, EmptyNullAndMissingHandler) {
    OstrelObjectPtr result = makenullobject();
    // The leftover text shows that success clears the error. An empty pointer is no failure here;
    // its copy is an empty pointer too.
    std::string error = "x";
    EXPECT_TRUE(buildrvalueobject(nullptr, result, error));
    EXPECT_FALSE(result);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(castrvalueobject(nullptr));

    auto null = makenullobject();
    auto copy = castrvalueobject(null);
    EXPECT_TRUE(copy->isnull());
    EXPECT_NE(copy, null);

    auto text = makestringobject("t", typetagstring);
    auto textcopy = castrvalueobject(text);
    // The copy keeps the tag but is no l-value, and its handler is separate, so writing to it
    // leaves the source alone.
    EXPECT_FALSE(textcopy->islvalue());
    EXPECT_EQ(textcopy->gettypetag(), typetagstring);
    EXPECT_NE(textcopy->getdatahandler(), text->getdatahandler());

    // Only a kind this layer never sets can lack its handler.
    auto odd = makeemptyobject(static_cast<ObjectKind>(7));
    EXPECT_FALSE(buildrvalueobject(odd, result, error));
    EXPECT_EQ(error, "handler for data missing");
    EXPECT_THROW(castrvalueobject(odd), OstrelErrorException);
}

TEST(JoinTexts, SkipsEmptyPointers) {
    // The empty pointer and the null value both add nothing, which leaves "a" and "5".
    EXPECT_EQ(jointexts({makestringobject("a", typetagnone), nullptr, makelongobject(5),
                         makenullobject()}),
              "a5");
    EXPECT_EQ(jointexts({}), "");
}

}  // namespace
}  // namespace ostrel
