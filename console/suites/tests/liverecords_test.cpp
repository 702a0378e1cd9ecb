// Tests of the live test records: field dispatch, the two member orders, number fields, growth
// by write access only, removal with clamped positions, debug texts and the tick count.
#include "console/suites/liverecords.h"

#include <gtest/gtest.h>

#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/stringbasics.h"

namespace ostrelunittests {
namespace {

using ostrel::OstrelObjectPtr;

// Wraps a list handler around the caller's table rather than a copy, so a test can change the
// value and then look at the records directly. The name given here is the one that debuginfo()
// prints after NAME=.
OstrelObjectPtr personsvalue(const LiveRecordTablePtr& table) {
    OstrelObjectPtr value = ostrel::makeobjectfromrawhandler(new LivePersonList("persons", table));
    value->setname("persons");
    return value;
}

// Folds both outcomes into one string, so a single comparison covers value and failure: a readable
// field gives its text, a failed read gives the error in angle brackets, such as "<record does not
// contain field Day>".
std::string field(const LiveRecordPtr& record, const std::string& fieldname) {
    LivePersonInfo info(record, fieldname);
    std::string text;
    std::string error;
    return info.getstring(text, error) ? text : "<" + error + ">";
}

// The text with every "0x" and the hexadecimal digits after it written as "0x00000000", as the
// suites mask addresses.
std::string maskaddresses(const std::string& text) {
    std::string masked;
    for (size_t i = 0; i < text.size();) {
        // At the last character compare() sees only one character, which cannot equal "0x", so the
        // test needs no bounds check of its own.
        if (text.compare(i, 2, "0x") != 0) {
            masked += text[i++];
            continue;
        }
        // Starts behind the prefix and runs to the first character that is not a hexadecimal
        // digit. A doubled prefix stays visible: in "0x0x12" the second 0 counts as a digit, the x
        // stops the scan, and the result is "0x00000000x12", which matches no expected text.
        size_t end = i + 2;
        while (end < text.size() && vivuzaderez::isasciihexdigit(text[end])) ++end;
        // A bare "0x" without digits is copied as it is, so an address that lost its digits is not
        // masked into a correct-looking one.
        masked += end > i + 2 ? "0x00000000" : "0x";
        i = end;
    }
    return masked;
}

// Ends each name with a semicolon instead of separating them, so an empty table gives "" while a
// record with an empty name still shows up as ";".
std::string names(const LiveRecordTable& table) {
    std::string text;
    for (const LiveRecordPtr& record : table) text += record->name + ";";
    return text;
}

// "Day" and "day" are different fields. Reading the unknown "Day" fails first, then writing it
// creates an extra field, after which the same read succeeds.
TEST(LivePersonInfo, FixedFieldsWinAndNamesAreCaseSensitive) {
    auto record = std::make_shared<liverecord>("muerbel", 13, 5, 1967, "blue");
    EXPECT_EQ(field(record, "name"), "muerbel");
    EXPECT_EQ(field(record, "color"), "blue");
    EXPECT_EQ(field(record, "day"), "13");
    EXPECT_EQ(field(record, "month"), "5");
    EXPECT_EQ(field(record, "year"), "1967");
    EXPECT_EQ(field(record, "Day"), "<record does not contain field Day>");

    // The old text must be gone after the write: success clears the error instead of leaving it
    // alone.
    std::string error = "stale";
    EXPECT_TRUE(LivePersonInfo(record, "Day").setstring("x", error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(LivePersonInfo(record, "color").setstring("red", error));
    // The fixed day keeps 13 although "Day" was written, and color went into its own member; the
    // map compared below therefore holds "Day" and nothing else.
    EXPECT_EQ(record->day, 13);
    EXPECT_EQ(record->color, "red");
    EXPECT_EQ(record->extrafields, (std::map<std::string, std::string>{{"Day", "x"}}));
    EXPECT_EQ(field(record, "Day"), "x");
}

// A failed write still changes the record. "12x" stores the 12 read before the bad character, and
// texts in which no number can be read, "-3" among them, store -1. Spaces around the digits are
// accepted.
TEST(LivePersonInfo, NumberFieldsTakeUnsignedDecimalsAndKeepWhatWasRead) {
    struct Case {
        const char* text;
        bool succeeds;
        int32_t stored;
    };
    const Case cases[] = {
        {"24", true, 24}, {" 7 ", true, 7},   {"12x", false, 12},
        {"", false, -1},  {"abc", false, -1}, {"-3", false, -1},
    };
    for (const Case& testcase : cases) {
        // The day starts at 1, a value that no row expects, so a write that left the field
        // untouched would be noticed in every row, the failing ones included.
        auto record = std::make_shared<liverecord>("n", 1, 2, 3, "c");
        std::string error;
        EXPECT_EQ(LivePersonInfo(record, "day").setstring(testcase.text, error), testcase.succeeds)
            << testcase.text;
        EXPECT_EQ(record->day, testcase.stored) << testcase.text;
        EXPECT_EQ(error, testcase.succeeds ? "" : "invalid number for field day") << testcase.text;
    }
}

// A null record is reported as a plain failure for reading and writing alike, and the caller's
// text keeps its old value instead of being emptied.
TEST(LivePersonInfo, WithoutRecordTouchesNothing) {
    LivePersonInfo info(nullptr, "name");
    std::string text = "kept";
    std::string error;
    EXPECT_FALSE(info.getstring(text, error));
    EXPECT_EQ(error, "no record");
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(info.setstring("x", error));
}

// Two orders are fixed here. The field list gives the five fixed fields as the record has them,
// then the extras in the order of their map, so car comes before zoo although zoo is written
// first. The printed text sorts all members by name.
TEST(LivePerson, ListsFieldsInRecordOrderButPrintsThemByName) {
    LiveRecordTablePtr table = makesamplerecords();
    (*table)[0]->extrafields = {{"zoo", "z"}, {"car", "fiat"}};
    LivePerson person((*table)[0]);
    // Filled beforehand to show that the list is replaced and not appended to.
    std::vector<std::string> fields = {"stale"};
    std::string error;
    ASSERT_TRUE(person.getstructurefields(fields, error));
    EXPECT_EQ(fields,
              (std::vector<std::string>{"name", "day", "month", "year", "color", "car", "zoo"}));
    (*table)[0]->extrafields.clear();
    OstrelObjectPtr value = ostrel::makeobjectfromrawhandler(new LivePerson((*table)[0]));
    EXPECT_EQ(value->tostring(), "{color: 'blue', day: 13, month: 5, name: 'muerbel', year: 1967}");
}

// Reading and write access differ on an unknown name: the read fails and resets the result to
// null, while write access creates the field as an empty string. The new member is bound to the
// record, so setting it to "porsche" shows up in extrafields at once.
TEST(LivePerson, WriteAccessAddsAMemberAndReadAccessFails) {
    auto record = std::make_shared<liverecord>("n", 1, 2, 3, "c");
    LivePerson person(record);
    // Starts as a real object, so that the null expected after the failed read can only come from
    // the call.
    OstrelObjectPtr member = ostrel::makenullobject();
    std::string error;
    EXPECT_FALSE(person.getstructuremember("car", member, error));
    EXPECT_EQ(error, "structure does not contain field car");
    EXPECT_EQ(member, nullptr);

    ASSERT_TRUE(person.accessstructuremember("car", member, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(record->extrafields.at("car"), "");
    ASSERT_TRUE(member->setstring("porsche", error));
    EXPECT_EQ(record->extrafields.at("car"), "porsche");

    // A fixed name never becomes an extra field, and cannot be removed.
    ASSERT_TRUE(person.accessstructuremember("year", member, error));
    // Removing a fixed field reports success but removes nothing, as the last check shows: year
    // still reads 3. An unknown name succeeds as well, so the return value does not tell whether a
    // field went.
    EXPECT_TRUE(person.removestructuremember("year", error));
    EXPECT_TRUE(person.removestructuremember("car", error));
    EXPECT_TRUE(person.removestructuremember("missing", error));
    EXPECT_TRUE(record->extrafields.empty());
    EXPECT_EQ(field(record, "year"), "3");
}

// The cast copies the values out of the record: writing the copy's name leaves the record at "n".
// This differs from the cast of a list, whose elements stay bound to their records.
TEST(LivePerson, CastGivesAPlainStructureThatNoLongerWritesThrough) {
    auto record = std::make_shared<liverecord>("n", 1, 2, 3, "c");
    OstrelObjectPtr copy =
        ostrel::castrvalueobject(ostrel::makeobjectfromrawhandler(new LivePerson(record)));
    ASSERT_NE(copy, nullptr);
    // Compares only the part from FIELDS onwards. If that word were missing, find() would give
    // npos and substr() would throw, so the test would still fail.
    EXPECT_EQ(copy->debuginfo().substr(copy->debuginfo().find("FIELDS")),
              "FIELDS(5)= color day month name year");
    OstrelObjectPtr member;
    std::string error;
    ASSERT_TRUE(copy->accessstructuremember("name", member, error));
    ASSERT_TRUE(member->setstring("changed", error));
    EXPECT_EQ(record->name, "n");
}

// Reading index 3 of three records fails and leaves the size alone. Write access to index 5 grows
// the table to six, filling 3, 4 and 5 with records of empty texts and zeros.
TEST(LivePersonList, WriteAccessGrowsTheTableAndReadAccessDoesNot) {
    LiveRecordTablePtr table = makesamplerecords();
    LivePersonList list("persons", table);
    OstrelObjectPtr element = ostrel::makenullobject();
    std::string error;
    EXPECT_FALSE(list.getvectorelement(3, element, error));
    EXPECT_EQ(error, "invalid index");
    EXPECT_EQ(element, nullptr);
    EXPECT_EQ(table->size(), 3u);

    // A value taken before the table grows stays usable afterwards.
    ASSERT_TRUE(list.getvectorelement(2, element, error));
    ASSERT_TRUE(list.accessvectorelement(5, element, error));
    EXPECT_EQ(table->size(), 6u);
    EXPECT_EQ(element->tostring(), "{color: '', day: 0, month: 0, name: '', year: 0}");

    // Both ends of the range are refused, and the size checked afterwards is still 6, so a refused
    // index does not grow the table first. The cast is needed because a braced list in a range
    // loop must have one element type.
    for (int64_t index : {int64_t(-1), maxliverecords}) {
        EXPECT_FALSE(list.accessvectorelement(index, element, error)) << index;
        EXPECT_EQ(error, "invalid index");
    }
    EXPECT_EQ(table->size(), 6u);
    EXPECT_FALSE(list.insertvectorelement(0, element, error));
    EXPECT_EQ(error, "insertvectorelement not implemented");
}

TEST(LivePersonList, RemoveClampsBothPositions) {
    struct Case {
        int64_t first;
        int64_t last;
        const char* left;
    };
    const Case cases[] = {
        {1, 1, "muerbel;uvna;"},        {-5, -1, "dorvik;uvna;"},
        {2, 0, "muerbel;dorvik;uvna;"}, {0, 99, ""},
        {5, 9, "muerbel;dorvik;"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(::testing::Message() << testcase.first << ".." << testcase.last);
        LiveRecordTablePtr table = makesamplerecords();
        std::string error = "stale";
        EXPECT_TRUE(LivePersonList("persons", table)
                        .removevectorelements(testcase.first, testcase.last, error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(names(*table), testcase.left) << testcase.first << ".." << testcase.last;
    }
    // An empty table has no position to clamp to, so it is a case of its own: the call succeeds
    // without touching anything.
    auto empty = std::make_shared<LiveRecordTable>();
    std::string error;
    EXPECT_TRUE(LivePersonList("persons", empty).removevectorelements(0, 0, error));
}

// The popped value is printed after its record has left the table, so it has to keep the record
// alive itself instead of referring to a place in the table.
TEST(LivePersonList, PopHandsOutARecordThatOutlivesItsRemoval) {
    LiveRecordTablePtr table = makesamplerecords();
    OstrelObjectPtr persons = personsvalue(table);
    OstrelObjectPtr last;
    std::string error;
    ASSERT_TRUE(persons->popvectorelement(last, error));
    EXPECT_EQ(names(*table), "muerbel;dorvik;");
    EXPECT_EQ(last->tostring(), "{color: 'pink', day: 11, month: 6, name: 'uvna', year: 1943}");
}

// The cast gives a vector of its own, but the elements in it still refer to the original records:
// setting the color through the copy turns dorvik black in the table.
TEST(LivePersonList, CastKeepsElementsThatWriteThrough) {
    LiveRecordTablePtr table = makesamplerecords();
    OstrelObjectPtr copy = ostrel::castrvalueobject(personsvalue(table));
    OstrelObjectPtr element;
    OstrelObjectPtr member;
    std::string error;
    ASSERT_TRUE(copy->getvectorelement(1, element, error));
    ASSERT_TRUE(element->accessstructuremember("color", member, error));
    ASSERT_TRUE(member->setstring("black", error));
    EXPECT_EQ((*table)[1]->color, "black");
}

// Without a table the size call fails with "invalid index" and the element calls with "livelist is
// null"; the texts differ and both are fixed here. The size starts at 7 to show that it is set to
// 0 even though the call fails.
TEST(LivePersonList, WithoutTable) {
    LivePersonList list("persons", nullptr);
    int64_t size = 7;
    OstrelObjectPtr element;
    std::string error;
    EXPECT_FALSE(list.vectorsize(size, error));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(error, "invalid index");
    EXPECT_FALSE(list.getvectorelement(0, element, error));
    EXPECT_EQ(error, "livelist is null");
    EXPECT_FALSE(list.accessvectorelement(0, element, error));
    EXPECT_EQ(error, "livelist is null");
}

// The mask turns one well-formed address into 0x00000000; a second 0x in front of the digits would
// leave an extra x and break the comparison. The debug text of a single field holds its value and
// no address, so it is compared unmasked.
TEST(LiveRecords, DebugTextsShowTheAddressAsHexDigitsOnce) {
    LiveRecordTablePtr table = makesamplerecords();
    OstrelObjectPtr persons = personsvalue(table);
    OstrelObjectPtr first;
    std::string error;
    ASSERT_TRUE(persons->getvectorelement(0, first, error));
    // An element fetched through the C++ interface is named by hand here, as the debug text prints
    // the name.
    first->setname("persons[0]");
    EXPECT_EQ(maskaddresses(persons->debuginfo()),
              "OBJECT TYPE=vector L-VALUE NAME=persons data=0x00000000 LivePersonList");
    EXPECT_EQ(maskaddresses(first->debuginfo()),
              "OBJECT TYPE=structure L-VALUE NAME=persons[0] data=0x00000000 LivePerson");
    EXPECT_EQ(LivePersonInfo((*table)[0], "color").debuginfo(), "DATA: blue");
}

// The count differs on each run, so only its form is checked: decimal digits and nothing else. The
// check for an empty text comes first because find_first_not_of() gives npos for an empty string
// too.
TEST(SystemTimeVar, ReadsTheTickCountAndRefusesWrites) {
    SystemTimeVar ticks;
    std::string text;
    std::string error = "stale";
    ASSERT_TRUE(ticks.getstring(text, error));
    EXPECT_EQ(error, "");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
    EXPECT_FALSE(ticks.setstring("5", error));
    EXPECT_EQ(error, "SystemTimeVar setstring not supported");
}

}  // namespace
}  // namespace ostrelunittests
