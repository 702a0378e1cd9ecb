// The script value: constructors, kind checks, debug text, text forms, boolean
// and number tests, setstring, and the assignment and reference rules.
#include <gtest/gtest.h>

#include <functional>

#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {
namespace {

using testing::LiveLong;
using testing::LiveText;
using testing::SharedRecord;
using testing::textof;

// The argument's C++ type picks the tag: a double is stored as text with six decimals and the
// double tag, an int64_t as plain digits with the long tag, and a std::string keeps its text
// without a tag.
TEST(ObjectConstruction, KindsHandlersAndTags) {
    OstrelObject fromdouble(2.5);
    EXPECT_EQ(fromdouble.tostring(), "2.500000");
    EXPECT_EQ(fromdouble.gettypetag(), typetagdouble);
    EXPECT_EQ(OstrelObject(-0.25).tostring(), "-0.250000");

    OstrelObject fromlong(int64_t(-42));
    EXPECT_EQ(fromlong.tostring(), "-42");
    EXPECT_EQ(fromlong.gettypetag(), typetaglong);

    OstrelObject fromtext(std::string("abc"));
    EXPECT_EQ(fromtext.getkind(), kindsimple);
    EXPECT_EQ(fromtext.gettypetag(), typetagnone);

    // Building from a bare kind creates a matching handler for the three real kinds and none for
    // null. A new value starts as a nameless, non-const l-value, which later tests rely on when
    // they switch those flags.
    for (ObjectKind kind : {kindnull, kindsimple, kindvector, kindstructure}) {
        OstrelObject value(kind);
        EXPECT_EQ(value.getkind(), kind);
        EXPECT_EQ(bool(value.getdatahandler()), kind != kindnull);
        EXPECT_TRUE(value.islvalue());
        EXPECT_FALSE(value.isconst());
        EXPECT_EQ(value.getname(), "");
    }
    // A number outside the four kinds is accepted by the constructor but gets no handler, so such
    // a value has no data behind it, just like null.
    OstrelObject odd(static_cast<ObjectKind>(7));
    EXPECT_FALSE(odd.getdatahandler());

    // When a handler is wrapped, the kind is taken from the handler. An empty pointer gives null,
    // and so does the bare handler, which shows that having a handler does not by itself make a
    // value non-null.
    EXPECT_EQ(OstrelObject(OstrelDataHandlerPtr()).getkind(), kindnull);
    EXPECT_EQ(OstrelObject(std::make_shared<LiveLong>(3)).getkind(), kindsimple);
    EXPECT_EQ(OstrelObject(std::make_shared<SharedRecord>()).getkind(), kindstructure);
    EXPECT_EQ(OstrelObject(std::make_shared<testing::BareHandler>()).getkind(), kindnull);
}

TEST(ObjectDebugInfo, Format) {
    OstrelObject null(kindnull);
    EXPECT_EQ(null.debuginfo(), "OBJECT TYPE=undef L-VALUE data=null");

    auto vector =
        makevectorobject({makelongobject(1), makelongobject(2), makelongobject(3)}, false);
    vector->setname("v");
    // The address after "data=" differs from run to run, so the text is compared in two pieces:
    // the fixed beginning up to "0x", and the last 7 characters, which are exactly " SIZE=3".
    const std::string info = vector->debuginfo();
    EXPECT_EQ(info.rfind("OBJECT TYPE=vector L-VALUE NAME=v data=0x", 0), 0u) << info;
    EXPECT_EQ(info.substr(info.size() - 7), " SIZE=3");

    // The cast result carries neither the l-value flag nor a name, so both parts drop out of the
    // text. Simple values end in " DATA: " and their text, here 9 characters, where a vector ends
    // in its size.
    auto text = castrvalueobject(makestringobject("hi", typetagnone));  // no L-VALUE
    const std::string textinfo = text->debuginfo();
    EXPECT_EQ(textinfo.rfind("OBJECT TYPE=string data=0x", 0), 0u) << textinfo;
    EXPECT_EQ(textinfo.substr(textinfo.size() - 9), " DATA: hi");

    EXPECT_EQ(OstrelObject(static_cast<ObjectKind>(9)).debuginfo(),
              "OBJECT TYPE=unknowntype L-VALUE data=null");
}

TEST(ObjectKindChecks, MessagesPerOperation) {
    OstrelObject simple(std::string("x"));
    // The outputs start with values that no failing call should leave behind: a non-null result
    // and a size of 5. That way the checks below prove that a failed call resets them, rather than
    // finding them empty by chance.
    std::string error = "untouched";
    OstrelObjectPtr result = makenullobject();
    int64_t size = 5;

    EXPECT_FALSE(simple.vectorsize(size, error));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(error, "vector expected");
    EXPECT_FALSE(simple.accessvectorelement(0, result, error));
    EXPECT_FALSE(result);
    EXPECT_EQ(error, "vector expected");
    EXPECT_FALSE(simple.removevectorelements(0, 0, error));
    EXPECT_EQ(error, "vector expected");
    // By now result is null, because the failed element access cleared it. The insert below
    // therefore passes a null member, and the kind check still answers first with "structure
    // expected".
    EXPECT_FALSE(simple.accessstructuremember("a", result, error));
    EXPECT_EQ(error, "structure expected");
    EXPECT_FALSE(simple.insertstructuremember("a", result, error));
    EXPECT_EQ(error, "structure expected");

    // Push and insert on a non-vector leave the error text alone.
    error = "untouched";
    EXPECT_FALSE(simple.pushvectorelement(makelongobject(1), false, error));
    EXPECT_FALSE(simple.insertvectorelement(0, makelongobject(1), error));
    EXPECT_EQ(error, "untouched");

    // Structure reads have no kind check: the string handler's default answers.
    EXPECT_FALSE(simple.getstructuremember("a", result, error));
    EXPECT_EQ(error, "getstructuremember not implemented");
    // A null value has no handler to ask, so the structure read reports "invalid datahandler"
    // instead of a handler's default message. The field list is cleared even though the call
    // fails, which the preset "x" makes visible.
    OstrelObject null(kindnull);
    EXPECT_FALSE(null.getstructuremember("a", result, error));
    EXPECT_EQ(error, "invalid datahandler");
    std::vector<std::string> names = {"x"};
    EXPECT_FALSE(null.getstructurefields(names, error));
    EXPECT_TRUE(names.empty());

    // The negative index is checked before the handler.
    OstrelObject vector(kindvector);
    EXPECT_FALSE(vector.insertvectorelement(-1, makelongobject(1), error));
    EXPECT_EQ(error, "index must be a positive integer value");

    // Null can be read and copied without failing: its text and literal are empty and its
    // duplicate is null again. The size query does fail, and it names the wrong kind, not the
    // absent handler.
    EXPECT_TRUE(null.isnull());
    EXPECT_EQ(null.tostring(), "");
    EXPECT_EQ(null.toliteral(), "");
    EXPECT_TRUE(null.duplicate()->isnull());
    EXPECT_FALSE(null.vectorsize(size, error));
    EXPECT_EQ(error, "vector expected");
}

// A live text is read afresh; when the read fails the failure is an error, never a text that
// could be taken for the value.
TEST(ObjectText, ALiveTextThatCannotBeReadIsAnError) {
    // The test keeps its own pointer to the handler inside the value, so it can change the text,
    // and later the gone flag, behind the value's back. A value that cached its text would still
    // answer "kept" after the first change.
    auto handler = std::make_shared<LiveText>("kept");
    const OstrelObject value(handler);
    EXPECT_EQ(value.tostring(), "kept");
    handler->text = "changed";
    EXPECT_EQ(value.tostring(), "changed");
    handler->gone = true;
    try {
        (void)value.tostring();
        ADD_FAILURE() << "no exception";
    } catch (const OstrelErrorException& failure) {
        EXPECT_STREQ(failure.what(), "text is gone");
    }
    // The truth test needs the text as well, so it has to pass the read failure on. Answering
    // false here would make an unreadable text look like a real "no".
    EXPECT_THROW((void)value.getbool(), OstrelErrorException);
}

TEST(ObjectBool, TokenWithOnlyBlanksBehind) {
    // Upper and lower case are equal and blanks around the word do not count. A number must be
    // whole to be true: "7" passes, while "1abc" and "2.5" are false because something other than
    // blanks follows the leading digits.
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true}, {"Ja", true},    {" yes ", true}, {"yes", true},
        {"7", true},    {"NEIN", false}, {"1abc", false}, {"2.5", false},
        {"no", false},  {"0", false},    {"abc", false},  {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(OstrelObject(std::string(text)).getbool(), expected) << text;
    // A vector is false even when its single element is 1, so a container is not judged by what it
    // holds.
    EXPECT_FALSE(makevectorobject({makelongobject(1)}, false)->getbool());
    EXPECT_FALSE(OstrelObject(kindnull).getbool());
}

TEST(ObjectNumberTests, TagDecidesElseTheUnnormalisedText) {
    // The three expected answers are kept apart because the tests are independent of each other: a
    // value can be double and long at once, as the last row shows.
    struct Case {
        const char* text;
        ValueTypeTag tag;
        bool number, isdouble, islong;
    };
    // With a long tag, islong is true whatever the text says, but isdouble still looks at the
    // text: "12" gives false and "12.5" gives true. Without a tag the text decides: "1e5" counts
    // as long and "3.0" as double, while a decimal comma makes "1,5" no number at all. A string or
    // vector tag rules out all three answers, even for "42".
    const Case cases[] = {
        {"12", typetaglong, true, false, true},     {"3.000000", typetagdouble, true, true, false},
        {"3.0", typetagnone, true, true, false},    {"1e5", typetagnone, true, false, true},
        {"007", typetagnone, true, false, true},    {" 5", typetagnone, true, false, true},
        {"abc", typetaglong, true, false, true},  // the tag wins over the text
        {"42", typetagstring, false, false, false}, {"42", typetagvector, false, false, false},
        {"1,5", typetagnone, false, false, false},  {"", typetagnone, false, false, false},
        {"12.5", typetaglong, true, true, true},  // tag long: the double test reads the text
    };
    for (const Case& testcase : cases) {
        auto value = makestringobject(testcase.text, testcase.tag);
        EXPECT_EQ(value->isnumber(), testcase.number) << testcase.text;
        EXPECT_EQ(value->isdouble(), testcase.isdouble) << testcase.text;
        EXPECT_EQ(value->islong(), testcase.islong) << testcase.text;
    }
    // A live handler without a tag is judged by its text.
    OstrelObject live(std::make_shared<LiveLong>(5));
    EXPECT_TRUE(live.isnumber() && live.islong());
    EXPECT_FALSE(makevectorobject({}, false)->isnumber());
}

TEST(ObjectSetString, KindChangesOnlyOnSuccess) {
    // Setting a text on null turns it into an untagged simple value. The kind may change only
    // after the text has been stored, otherwise a refused call would leave a kind that does not
    // match its handler.
    OstrelObject null(kindnull);
    std::string error = "x";
    ASSERT_TRUE(null.setstring("abc", error));
    EXPECT_EQ(null.getkind(), kindsimple);
    EXPECT_EQ(null.tostring(), "abc");
    EXPECT_EQ(null.gettypetag(), typetagnone);

    auto tagged = makelongobject(4);
    ASSERT_TRUE(tagged->setstring("abc", error));
    EXPECT_EQ(tagged->gettypetag(), typetaglong);  // the tag stays
    // Since the long tag survives and the tag outranks the text, the value still counts as a
    // number although it now reads "abc".
    EXPECT_TRUE(tagged->isnumber());

    // The const flag is set after construction, once the text is in place. The refusal must come
    // before anything is written, so the old text is still there afterwards.
    OstrelObject constant(std::string("keep"));
    constant.setconst(true);
    EXPECT_FALSE(constant.setstring("new", error));
    EXPECT_EQ(error, "const object must not be changed");
    EXPECT_EQ(constant.tostring(), "keep");

    // A vector refuses the text and stays a vector.
    auto vector = makevectorobject({makelongobject(1)}, false);
    EXPECT_FALSE(vector->setstring("abc", error));
    EXPECT_EQ(error, "setstring not implemented");
    EXPECT_EQ(vector->getkind(), kindvector);
    EXPECT_EQ(vector->tostring(), "[1]");
}

TEST(ObjectAssignReference, SharesHandlerAndKind) {
    auto source = makestringobject("a", typetagnone);
    auto target = makelongobject(1);
    target->setname("t");
    std::string error;
    ASSERT_TRUE(target->assignreference(source, error));
    // Equal handler pointers are the point of a reference: no data is copied, so the write through
    // source below shows up in target. The name belongs to the object, not to the handler, and
    // stays "t".
    EXPECT_EQ(target->getdatahandler(), source->getdatahandler());
    EXPECT_EQ(target->getname(), "t");
    source->setstring("changed", error);
    EXPECT_EQ(target->tostring(), "changed");

    // An empty pointer is refused with a message of its own. This differs from assign, where an
    // empty source turns the target into null.
    EXPECT_FALSE(target->assignreference(nullptr, error));
    EXPECT_EQ(error, "cannot assign null reference");
    target->setconst(true);
    EXPECT_FALSE(target->assignreference(source, error));
    EXPECT_EQ(error, "const object must not be changed");
}

// The assignment rules as one table: each row builds a source and a target,
// assigns, and says what became of the target's data.
enum class Outcome {
    inplace,  // the target kept its own handler and took text and tag
    copied,   // the target got a new handler of its own
    shared,   // the target shares the source's handler
    nulled,   // the target became null
    refused,  // the assignment failed (or threw) and changed nothing
};

// Source and target are functions rather than finished objects, so each row works on fresh values.
// An assignment changes its target and may share handlers, which would otherwise leak from one row
// into the next.
struct AssignCase {
    const char* name;
    std::function<OstrelObjectPtr()> source;
    std::function<OstrelObjectPtr()> target;
    Outcome outcome;
    ObjectKind kind;   // the target's kind afterwards
    const char* text;  // the target's text afterwards
    ValueTypeTag tag;  // the target's tag afterwards
};

OstrelObjectPtr simple5() {
    return makelongobject(5);
}
OstrelObjectPtr textx() {
    return makestringobject("x", typetagstring);
}
OstrelObjectPtr vector12() {
    return makevectorobject({makelongobject(1), makelongobject(2)}, false);
}
OstrelObjectPtr structa() {
    return makestructureobject({{"a", makelongobject(1)}});
}
// The handler is handed over raw and the test keeps no pointer to it. The value reads as the
// number's text and has no tag, unlike simple5, which is tagged long.
OstrelObjectPtr live(int64_t v) {
    return makeobjectfromrawhandler(new LiveLong(v));
}
// Its kind is structure, yet assigning it shares the handler instead of copying the members as for
// structa. The table uses this pair to show that the handler, not the kind, decides between
// copying and sharing.
OstrelObjectPtr record() {
    return makeobjectfromrawhandler(new SharedRecord());
}
OstrelObjectPtr constant() {
    auto value = makestringobject("c", typetagnone);
    value->setconst(true);
    return value;
}
// The outer structure is an ordinary one that gets copied member by member. Its member refuses to
// be copied, so the assignment fails halfway through, by exception, and the target must still be
// untouched.
OstrelObjectPtr holdingrefusing() {
    return makestructureobject({{"f", makeobjectfromrawhandler(new SharedRecord(true))}});
}

TEST(ObjectAssign, RulesOverValueAndHandlerKinds) {
    // A simple source is written into an existing simple handler, live ones included; a null or
    // container target gets a new handler. The tag follows the handler: 5 into a live target ends
    // untagged, because the live handler carries no tag. A live source is taken as a snapshot of
    // its text, so 7 arrives as a plain untagged value.
    const AssignCase cases[] = {
        {"simple into null", simple5, makenullobject, Outcome::copied, kindsimple, "5",
         typetaglong},
        {"simple into simple", simple5, textx, Outcome::inplace, kindsimple, "5", typetaglong},
        {"simple into live", simple5, [] { return live(9); }, Outcome::inplace, kindsimple, "5",
         typetagnone},
        {"simple into vector", simple5, vector12, Outcome::copied, kindsimple, "5", typetaglong},
        {"simple into structure", simple5, structa, Outcome::copied, kindsimple, "5", typetaglong},
        {"live into null", [] { return live(7); }, makenullobject, Outcome::copied, kindsimple, "7",
         typetagnone},
        {"live into simple", [] { return live(7); }, textx, Outcome::inplace, kindsimple, "7",
         typetagnone},
        {"vector into simple", vector12, textx, Outcome::copied, kindvector, "[1,2]", typetagnone},
        {"vector into null", vector12, makenullobject, Outcome::copied, kindvector, "[1,2]",
         typetagnone},
        {"structure into vector", structa, vector12, Outcome::copied, kindstructure, "{a: 1}",
         typetagnone},
        {"null into simple", makenullobject, textx, Outcome::nulled, kindnull, "", typetagnone},
        {"null into vector", makenullobject, vector12, Outcome::nulled, kindnull, "", typetagnone},
        {"empty into simple", [] { return OstrelObjectPtr(); }, textx, Outcome::nulled, kindnull,
         "", typetagnone},
        {"empty into null", [] { return OstrelObjectPtr(); }, makenullobject, Outcome::nulled,
         kindnull, "", typetagnone},
        {"shared record into simple", record, textx, Outcome::shared, kindstructure, "{a: 1}",
         typetagnone},
        {"shared record into null", record, makenullobject, Outcome::shared, kindstructure,
         "{a: 1}", typetagnone},
        {"refused copy into simple", holdingrefusing, textx, Outcome::refused, kindsimple, "x",
         typetagstring},
        {"simple into constant", simple5, constant, Outcome::refused, kindsimple, "c", typetagnone},
        {"record into constant", record, constant, Outcome::refused, kindsimple, "c", typetagnone},
    };
    for (const AssignCase& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        OstrelObjectPtr source = testcase.source();
        OstrelObjectPtr target = testcase.target();
        target->setname("t");
        // New values are l-values without a name, so both are set to something else here. An
        // assignment that rebuilt the target or took these over from the source would then be
        // noticed.
        target->setlvalue(false);
        // Holding the old handler keeps it alive, so a new handler cannot land on the same address
        // and pass for the old one. It also means that writing in place has to work while someone
        // else holds the handler.
        const OstrelDataHandlerPtr before = target->getdatahandler();
        const std::string sourcetext = textof(source);
        std::string error;
        bool assigned = false;
        // A refusal arrives in two ways: a const target makes assign return false, while a member
        // that cannot be copied makes it throw. Both end with assigned false and the reason in
        // error.
        try {
            assigned = target->assign(source, error);
        } catch (const OstrelErrorException& e) {
            error = e.what();
        }
        EXPECT_EQ(assigned, testcase.outcome != Outcome::refused) << error;
        EXPECT_EQ(target->getkind(), testcase.kind);
        EXPECT_EQ(target->tostring(), testcase.text);
        EXPECT_EQ(target->gettypetag(), testcase.tag);
        EXPECT_EQ(textof(source), sourcetext);  // the source never changes
        // Name and flags belong to the target, whatever happens to its data.
        EXPECT_EQ(target->getname(), "t");
        EXPECT_FALSE(target->islvalue());
        const OstrelDataHandlerPtr after = target->getdatahandler();
        // The source may be an empty pointer in the rows that end as null, so that branch looks at
        // the target alone. The copied and shared branches may use the source because their rows
        // always supply one.
        switch (testcase.outcome) {
        case Outcome::inplace:
        case Outcome::refused: EXPECT_EQ(after, before); break;
        case Outcome::copied:
            EXPECT_NE(after, before);
            EXPECT_NE(after, source->getdatahandler());
            break;
        case Outcome::shared: EXPECT_EQ(after, source->getdatahandler()); break;
        case Outcome::nulled: EXPECT_FALSE(after); break;
        }
    }
}

TEST(ObjectAssign, RefusedCopyNamesTheReason) {
    auto target = makestringobject("x", typetagnone);
    std::string error;
    // The refusal comes from the member deep inside the source, and its own text must reach the
    // caller unchanged. It is not fatal, so it is an ordinary script error.
    try {
        target->assign(holdingrefusing(), error);
        ADD_FAILURE() << "no exception";
    } catch (const OstrelErrorException& e) {
        EXPECT_EQ(e.getfulltext(), "casting open file is not allowed");
        EXPECT_FALSE(e.fatal);
    }
}

TEST(ObjectAssign, CopiesAreIndependentOfTheirSource) {
    auto source = vector12();
    auto target = makestringobject("x", typetagnone);
    std::string error;
    ASSERT_TRUE(target->assign(source, error));
    OstrelObjectPtr element;
    // The access hands out the element itself, not a copy, so setting its text changes the target
    // vector. Had the assignment shared its elements, source would read 'changed' as well.
    target->accessvectorelement(0, element, error);
    element->setstring("changed", error);
    EXPECT_EQ(source->tostring(), "[1,2]");
    EXPECT_EQ(target->tostring(), "['changed',2]");
}

TEST(ObjectAssign, SharingBreaksOnlyForContainers) {
    // Two holders of one simple handler (as after "=&" on elements): a simple
    // assignment writes through, a vector assignment replaces the handler.
    auto first = makestringobject("old", typetagnone);
    auto second = makenullobject();
    std::string error;
    ASSERT_TRUE(second->assignreference(first, error));
    // Both objects hold one simple handler, so the 8 is stored where first reads it too. The
    // vector cannot live in a simple handler, so second gets a new one and first keeps its 8.
    ASSERT_TRUE(second->assign(makelongobject(8), error));
    EXPECT_EQ(first->tostring(), "8");
    ASSERT_TRUE(second->assign(vector12(), error));
    EXPECT_EQ(first->tostring(), "8");
    EXPECT_EQ(second->tostring(), "[1,2]");
}

TEST(ObjectAssign, HandingOverTheLastReferenceLeavesOtherHoldersAlone) {
    std::string error;
    // The source object is unique but its handler is shared: nothing may move.
    auto source = makestringobject("a long text that does not fit in place", typetagstring);
    auto other = makenullobject();
    other->assignreference(source, error);
    auto target = makestringobject("t", typetagnone);
    // The moved pointer is the last one to the source object, but other still holds the same
    // handler. Checking the object's holders alone would empty the text under other, so the
    // handler's holders count as well.
    ASSERT_TRUE(target->assign(std::move(source), error));
    EXPECT_EQ(other->tostring(), "a long text that does not fit in place");
    EXPECT_EQ(target->tostring(), "a long text that does not fit in place");
    EXPECT_EQ(target->gettypetag(), typetagstring);

    // A second holder of the source object itself: no move either.
    auto held = makestringobject("held text that is long enough to allocate", typetagnone);
    OstrelObjectPtr keep = held;
    auto null = makenullobject();
    ASSERT_TRUE(null->assign(std::move(held), error));
    EXPECT_EQ(keep->tostring(), "held text that is long enough to allocate");
    EXPECT_NE(null->getdatahandler(), keep->getdatahandler());

    // Assigning a value to itself changes nothing.
    auto self = makestringobject("self", typetaglong);
    ASSERT_TRUE(self->assign(self, error));
    EXPECT_EQ(self->tostring(), "self");
    EXPECT_EQ(self->gettypetag(), typetaglong);
}

TEST(ObjectAssign, LiveTargetSeesTextAndRejectsNonNumbers) {
    // Keeping the handler pointer lets the test see the stored number itself. The assigned text is
    // parsed, so hexadecimal "0x10" arrives as 16. A text that is no number makes assign return
    // false, and the 16 stays.
    auto handler = std::make_shared<LiveLong>(1);
    OstrelObject target(handler);
    std::string error;
    ASSERT_TRUE(target.assign(makestringobject("0x10", typetagnone), error));
    EXPECT_EQ(handler->stored, 16);
    EXPECT_FALSE(target.assign(makestringobject("x", typetagnone), error));
    EXPECT_EQ(error, "long value expected");
    EXPECT_EQ(handler->stored, 16);
}

}  // namespace
}  // namespace ostrel
