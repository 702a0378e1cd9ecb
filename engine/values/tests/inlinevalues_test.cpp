// Simple values that keep their number or short text in their own block: they must read,
// copy, assign and normalise exactly as the same text and tag in a plain text handler would,
// and turn into such a handler when someone (a module, a reference) asks for one.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/values/allocation.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "engine/values/tests/testhandlers.h"
#include "engine/values/valueblocks.h"

namespace ostrel {
namespace {

// The same text and tag in a plain text handler: what every simple value used to be.
OstrelObjectPtr overhandler(const std::string& text, ValueTypeTag tag) {
    return makevalue<OstrelObject>(
        OstrelDataHandlerPtr(makevalue<OstrelObjectStringHandler>(text, tag)));
}

// Everything a script can read of a simple value.
struct Reading {
    std::string text;
    std::string literal;
    ValueTypeTag tag;
    bool number;
    bool whole;
    bool fraction;
    bool truth;

    bool operator==(const Reading&) const = default;
};

Reading readingof(const OstrelObject& value) {
    return {value.tostring(), value.toliteral(), value.gettypetag(), value.isnumber(),
            value.islong(),   value.isdouble(),  value.getbool()};
}

void expectsamereading(const OstrelObjectPtr& value, const OstrelObjectPtr& reference) {
    const Reading got = readingof(*value);
    const Reading want = readingof(*reference);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.literal, want.literal) << want.text;
    EXPECT_EQ(got.tag, want.tag) << want.text;
    EXPECT_EQ(got.number, want.number) << want.text;
    EXPECT_EQ(got.whole, want.whole) << want.text;
    EXPECT_EQ(got.fraction, want.fraction) << want.text;
    EXPECT_EQ(got.truth, want.truth) << want.text;
}

TEST(InlineValues, SmallValueIsOneBlockOfFortyBytes) {
    // With its 16 bytes of reference counts.
    EXPECT_EQ(sizeof(OstrelObject), 24u);
    EXPECT_TRUE(makelongobject(7)->hasinlinedata());
    EXPECT_TRUE(makestringobject("abc", typetagnone)->hasinlinedata());
    EXPECT_TRUE(makeemptyobject(kindsimple)->hasinlinedata());
}

TEST(InlineValues, TextsReadAsAPlainHandlerWouldHoldThem) {
    const std::vector<std::string> texts = {"",
                                            "abc",
                                            "007",
                                            "1.50",
                                            "-0",
                                            "42",
                                            " 5",
                                            "1e3",
                                            "true",
                                            "-9223372036854775808",
                                            "9223372036854775808",
                                            "123456789012345",
                                            "1234567890123456",
                                            "fifteen bytes!!",
                                            "sixteen bytes!!!"};
    for (const std::string& text : texts) {
        for (int tag = typetagnone; tag <= typetagdouble; ++tag) {
            const auto typetag = static_cast<ValueTypeTag>(tag);
            OstrelObjectPtr value = makestringobject(text, typetag);
            EXPECT_EQ(value->hasinlinedata(), text.size() <= 15) << text;
            expectsamereading(value, overhandler(text, typetag));

            // The r-value copy and the duplicate read the same, and a short one stays inline.
            OstrelObjectPtr copy = castrvalueobject(value);
            EXPECT_FALSE(copy->islvalue());
            EXPECT_EQ(copy->hasinlinedata(), text.size() <= 15) << text;
            expectsamereading(copy, overhandler(text, typetag));
            expectsamereading(value->duplicate(), overhandler(text, typetag));

            // Normalising changes an untagged number text as it changes the handler's.
            OstrelObjectPtr reference = overhandler(text, typetag);
            value->normalize();
            reference->normalize();
            expectsamereading(value, reference);
        }
    }
}

TEST(InlineValues, WholeNumbersKeepTheirCanonicalText) {
    for (const int64_t number :
         {int64_t(0), int64_t(-1), int64_t(1234567890123456789), INT64_MIN, INT64_MAX}) {
        OstrelObjectPtr value = makelongobject(number);
        EXPECT_TRUE(value->hasinlinedata());
        EXPECT_EQ(value->tostring(), std::to_string(number));
        int64_t held = 0;
        EXPECT_TRUE(value->knownlong(held));
        EXPECT_EQ(held, number);
        expectsamereading(value, overhandler(std::to_string(number), typetaglong));
        // A tag set later reads as the handler's would.
        value->settypetag(typetagstring);
        expectsamereading(value, overhandler(std::to_string(number), typetagstring));
    }
    // A canonical text read as a number once is remembered as that number; "007" and "-0"
    // are not canonical and keep their text.
    OstrelObjectPtr learnt = makestringobject("-17", typetagnone);
    int64_t number = 0;
    EXPECT_TRUE(learnt->readlong(number));
    EXPECT_EQ(number, -17);
    EXPECT_TRUE(learnt->knownlong(number));
    EXPECT_EQ(learnt->tostring(), "-17");
    for (const char* text : {"007", "-0", "+5"}) {
        OstrelObjectPtr kept = makestringobject(text, typetagnone);
        EXPECT_FALSE(kept->readlong(number)) << text;
        EXPECT_EQ(kept->tostring(), text);
    }
}

TEST(InlineValues, DoublesKeepTheirSixDecimals) {
    for (const double number : {2.5, -0.0, 1e-9, 12345678.5, 1e20, -1e300}) {
        OstrelObjectPtr value = makedoubleobject(number);
        const std::string text = value->tostring();
        EXPECT_EQ(value->hasinlinedata(), text.size() <= 15) << text;
        expectsamereading(value, overhandler(text, typetagdouble));
    }
    EXPECT_EQ(makedoubleobject(-0.0)->tostring(), "-0.000000");
    EXPECT_EQ(makedoubleobject(1e20)->tostring(), "100000000000000000000.000000");
}

TEST(InlineValues, AskingForTheHandlerKeepsTextTagAndLaterChanges) {
    OstrelObjectPtr value = makestringobject("1.50", typetagstring);
    const OstrelDataHandlerPtr handler = value->getdatahandler();
    ASSERT_NE(asplainstringhandler(handler.get()), nullptr);
    EXPECT_FALSE(value->hasinlinedata());
    std::string text;
    std::string error;
    ASSERT_TRUE(handler->getstring(text, error));
    EXPECT_EQ(text, "1.50");
    ValueTypeTag tag = typetagnone;
    ASSERT_TRUE(handler->gettypetag(tag));
    EXPECT_EQ(tag, typetagstring);
    // The value and whoever keeps the handler see each other's writes.
    ASSERT_TRUE(handler->setstring("changed", error));
    EXPECT_EQ(value->tostring(), "changed");
    ASSERT_TRUE(value->assign(makelongobject(9), error));
    ASSERT_TRUE(handler->getstring(text, error));
    EXPECT_EQ(text, "9");

    // A whole number gets the handler of its canonical text.
    OstrelObjectPtr number = makelongobject(-5);
    ASSERT_TRUE(number->getdatahandler()->getstring(text, error));
    EXPECT_EQ(text, "-5");
    EXPECT_EQ(number->gettypetag(), typetaglong);
}

TEST(InlineValues, ReferencesShareWhatInlineValuesHeld) {
    std::string error;
    OstrelObjectPtr original = makelongobject(1);
    OstrelObjectPtr alias = makeemptyobject(kindnull);
    ASSERT_TRUE(alias->assignreference(original, error));
    EXPECT_EQ(alias->getdatahandler(), original->getdatahandler());
    // Writes through either side reach the other, also a short text and a long one.
    ASSERT_TRUE(alias->assign(makestringobject("short", typetagnone), error));
    EXPECT_EQ(original->tostring(), "short");
    ASSERT_TRUE(original->assign(makestringobject(std::string(40, 'x'), typetagstring), error));
    EXPECT_EQ(alias->tostring(), std::string(40, 'x'));
    EXPECT_EQ(alias->gettypetag(), typetagstring);
    alias->assignlong(3);
    EXPECT_EQ(original->tostring(), "3");

    // An r-value copy that only the caller holds is consumed: no handler is made for it.
    OstrelObjectPtr variable = makeemptyobject(kindnull);
    ASSERT_TRUE(
        variable->assignreference(castrvalueobject(makestringobject("007", typetagstring)), error));
    EXPECT_TRUE(variable->hasinlinedata());
    EXPECT_EQ(variable->tostring(), "007");
    EXPECT_EQ(variable->gettypetag(), typetagstring);

    // A copy shares nothing: a write to it leaves the source alone.
    OstrelObjectPtr copy = makeemptyobject(kindsimple);
    ASSERT_TRUE(copy->assign(original, error));
    copy->assignlong(4);
    EXPECT_EQ(original->tostring(), "3");
    EXPECT_EQ(copy->tostring(), "4");
}

TEST(InlineValues, AssignmentMovesBetweenInlineAndHandlerForms) {
    std::string error;
    OstrelObjectPtr target = makelongobject(1);
    // A long text needs a handler; a short one afterwards lives in it, as before.
    ASSERT_TRUE(target->assign(makestringobject(std::string(16, 'a'), typetagnone), error));
    EXPECT_EQ(target->tostring(), std::string(16, 'a'));
    ASSERT_TRUE(target->assign(makestringobject("007", typetagnone), error));
    EXPECT_EQ(target->tostring(), "007");
    EXPECT_EQ(target->gettypetag(), typetagnone);

    // A container target takes the simple value's own data.
    OstrelObjectPtr container = makeemptyobject(kindvector);
    ASSERT_TRUE(container->assign(makestringobject("1.50", typetagdouble), error));
    EXPECT_EQ(container->getkind(), kindsimple);
    EXPECT_TRUE(container->hasinlinedata());
    EXPECT_EQ(container->tostring(), "1.50");
    EXPECT_EQ(container->gettypetag(), typetagdouble);

    // A live target sees the text and the tag of an inline source.
    auto live = std::make_shared<testing::LiveText>("");
    OstrelObjectPtr livevalue = makeobjectfromhandler(live);
    ASSERT_TRUE(livevalue->assign(makelongobject(12), error)) << error;
    EXPECT_EQ(livevalue->tostring(), "12");

    // Text appended in place grows past the inline room.
    OstrelObjectPtr grown = makestringobject("fifteen bytes!!", typetagnone);
    std::string text = grown->takeplaintext();
    grown->assignplaintext(text + "!", typetagnone);
    EXPECT_FALSE(grown->hasinlinedata());
    EXPECT_EQ(grown->tostring(), "fifteen bytes!!!");
}

TEST(InlineValues, ModulesGetAHandlerThatStaysTheValues) {
    OstrelObjectPtr value = makestringobject("007", typetagnone);
    rememberdatahandler(value->getdatahandler());
    const int64_t id = datahandlerid(value->getdatahandler().get());
    OstrelObjectPtr back = makeobjectfromhandler(getremembereddatahandler(id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tostring(), "007");
    std::string error;
    ASSERT_TRUE(back->assign(makelongobject(8), error));
    EXPECT_EQ(value->tostring(), "8");
    EXPECT_FALSE(value->copyreference());
    forgetdatahandler(id);
}

// A text keeps a tag of 0 to 15 beside its count; any other tag moves it into a handler. A
// whole number keeps any tag.
TEST(InlineValues, TextTagsUpToFifteenStayInline) {
    for (const std::string& text : {std::string(), std::string("x"), std::string(15, 'f')}) {
        for (int tag : {0, 1, 5, 14, 15, 16, 17, 127, -1}) {
            SCOPED_TRACE(::testing::Message() << "'" << text << "' tag " << tag);
            const auto typetag = static_cast<ValueTypeTag>(tag);
            const bool fits = tag >= 0 && tag <= 15;
            OstrelObjectPtr made = makestringobject(text, typetag);
            OstrelObjectPtr tagged = makestringobject(text, typetagnone);
            tagged->settypetag(typetag);
            for (const OstrelObjectPtr& value : {made, tagged}) {
                EXPECT_EQ(value->hasinlinedata(), fits);
                expectsamereading(value, overhandler(text, typetag));
                expectsamereading(castrvalueobject(value), overhandler(text, typetag));
            }
        }
    }
    for (int tag : {0, 15, 16, 300, -1, INT_MAX}) {
        const auto typetag = static_cast<ValueTypeTag>(tag);
        OstrelObjectPtr value = makelongobject(INT64_MIN);
        value->settypetag(typetag);
        EXPECT_TRUE(value->hasinlinedata()) << tag;
        expectsamereading(value, overhandler(std::to_string(INT64_MIN), typetag));
    }
    // A text learnt to be a number keeps its tag.
    OstrelObjectPtr learnt = makestringobject("42", typetagstring);
    int64_t number = 0;
    ASSERT_TRUE(learnt->readlong(number));
    EXPECT_EQ(learnt->gettypetag(), typetagstring);
    expectsamereading(learnt, overhandler("42", typetagstring));
}

TEST(InlineValues, NamesAndChangeStamps) {
    OstrelObjectPtr value = makelongobject(1);
    EXPECT_FALSE(value->hasname());
    EXPECT_EQ(value->getchangestamp(), 0u);
    value->setname("x");
    EXPECT_EQ(value->getname(), "x");
    value->setchangestamp(7);
    EXPECT_EQ(value->getchangestamp(), 7u);
    // The name and the stamp stay apart from the data.
    value->assignlong(-2);
    value->settypetag(typetagdouble);
    value->setconst(true);
    value->setlvalue(false);
    EXPECT_EQ(value->getname(), "x");
    EXPECT_EQ(value->getchangestamp(), 7u);
    EXPECT_EQ(value->tostring(), "-2");
    EXPECT_TRUE(value->isconst());
    EXPECT_FALSE(value->islvalue());
    // A new name forgets the stamp, in every way of setting one.
    value->setname(std::string("a name longer than fifteen bytes"));
    EXPECT_EQ(value->getchangestamp(), 0u);
    EXPECT_EQ(value->getname(), "a name longer than fifteen bytes");
    value->setchangestamp(8);
    value->clearname();
    EXPECT_FALSE(value->hasname());
    EXPECT_EQ(value->getchangestamp(), 0u);
    value->setchangestamp(9);
    value->setname(std::string_view("y"));
    EXPECT_EQ(value->getchangestamp(), 0u);
    EXPECT_EQ(value->getname(), "y");
    // A value stamped without a name keeps the stamp and still has no name.
    OstrelObjectPtr unnamed = makestringobject("t", typetagnone);
    unnamed->setchangestamp(3);
    EXPECT_EQ(unnamed->getchangestamp(), 3u);
    EXPECT_FALSE(unnamed->hasname());
    EXPECT_EQ(unnamed->tostring(), "t");
}

TEST(InlineValues, TagsThatDoNotFitAByteMoveIntoAHandler) {
    OstrelObjectPtr value = makestringobject("x", typetagnone);
    value->settypetag(static_cast<ValueTypeTag>(300));
    EXPECT_EQ(value->gettypetag(), static_cast<ValueTypeTag>(300));
    OstrelObjectPtr copy = castrvalueobject(value);
    EXPECT_EQ(copy->gettypetag(), static_cast<ValueTypeTag>(300));
    EXPECT_EQ(copy->tostring(), "x");
}

}  // namespace
}  // namespace ostrel
