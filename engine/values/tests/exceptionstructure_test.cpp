// The caught-exception value: its members, their fixed order, the read-only
// behaviour and its copies.
#include <gtest/gtest.h>

#include "engine/values/casts.h"
#include "engine/values/exceptionstructure.h"
#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

using testing::textof;

// Exercises the structure value that stands for a caught error. The helpers wrap an error in its
// handler, supply one sample with a full position, and read a member as text. The tests then
// follow that value through member reads, refused changes, the cast to a plain structure, and
// copying. The expected texts are derived from the sample's message, file name, line and column,
// so changing the sample means changing them as well.
OstrelObjectPtr caught(const OstrelErrorException& error) {
    return makeobjectfromhandler(std::make_shared<OstrelExceptionStructure>(error));
}

OstrelObjectPtr positioned() {
    return caught(
        OstrelErrorException("vector index must be a positive number", "testcatch4", 4, 6));
}

// Also expects an empty error, so a successful read that leaves a message fails the test. The
// checks do not stop the test, and the member name in the output tells which read went wrong.
std::string member(const OstrelObjectPtr& value, const char* name) {
    OstrelObjectPtr result;
    std::string error;
    EXPECT_TRUE(value->getstructuremember(name, result, error)) << name;
    EXPECT_EQ(error, "");
    return textof(result);
}

TEST(CaughtException, MembersOfAPositionedError) {
    OstrelObjectPtr e = positioned();
    EXPECT_EQ(e->getkind(), kindstructure);
    EXPECT_EQ(member(e, "filename"), "testcatch4");
    EXPECT_EQ(member(e, "what"), "vector index must be a positive number");
    EXPECT_EQ(member(e, "linenr"), "4");
    EXPECT_EQ(member(e, "columnnr"), "6");
    EXPECT_EQ(member(e, "pos"), "testcatch4 Line 4 Col 6");
    EXPECT_EQ(member(e, "info"), "testcatch4 Line 4 Col 6 vector index must be a positive number");
    EXPECT_EQ(member(e, "isfatalerror"), "0");
    // The value's own text equals its info member, and the debug text repeats it without the
    // "DATA: " prefix of the handler default.
    EXPECT_EQ(e->tostring(), "testcatch4 Line 4 Col 6 vector index must be a positive number");
    EXPECT_EQ(e->getdatahandler()->debuginfo(), e->tostring());

    OstrelObjectPtr linenr;
    std::string error;
    ASSERT_TRUE(e->getstructuremember("linenr", linenr, error));
    EXPECT_EQ(linenr->gettypetag(), typetaglong);
    // The fifth constructor argument is the fatal flag; the sample leaves it out and reads as 0.
    EXPECT_EQ(member(caught(OstrelErrorException("m", "f", 1, 1, true)), "isfatalerror"), "1");
}

TEST(CaughtException, UnpositionedErrorHasEmptyNumbers) {
    // With a message alone, the numbers and the position have no value instead of reading as 0,
    // while the file name is an empty text. Info is then just the message, with no position in
    // front.
    OstrelObjectPtr e = caught(OstrelErrorException("division by 0"));
    EXPECT_EQ(member(e, "linenr"), "<empty>");
    EXPECT_EQ(member(e, "columnnr"), "<empty>");
    EXPECT_EQ(member(e, "pos"), "<empty>");
    EXPECT_EQ(member(e, "filename"), "");
    EXPECT_EQ(member(e, "info"), "division by 0");
    // A line without a column has no position text either.
    EXPECT_EQ(member(caught(OstrelErrorException("m", "f", 5, 0)), "pos"), "<empty>");

    OstrelObjectPtr plain;
    std::string error;
    ASSERT_TRUE(casttostructure(e, plain, error));
    EXPECT_EQ(plain->tostring(),
              "{columnnr: null, filename: '', info: 'division by 0', isfatalerror: 0, "
              "linenr: null, pos: null, what: 'division by 0'}");
}

TEST(CaughtException, FieldsInFixedOrderAndSortedCast) {
    OstrelObjectPtr e = positioned();
    // The stale entry must be gone afterwards: the call replaces the list's content and does not
    // append to it.
    std::vector<std::string> names{"stale"};
    std::string error;
    ASSERT_TRUE(e->getstructurefields(names, error));
    EXPECT_EQ(names, (std::vector<std::string>{"filename", "what", "linenr", "columnnr", "pos",
                                               "info", "isfatalerror"}));
    OstrelObjectPtr plain;
    ASSERT_TRUE(casttostructure(e, plain, error));
    EXPECT_EQ(plain->tostring(),
              "{columnnr: 6, filename: 'testcatch4', info: 'testcatch4 Line 4 Col 6 vector index "
              "must be a positive number', isfatalerror: 0, linenr: 4, pos: 'testcatch4 Line 4 "
              "Col 6', what: 'vector index must be a positive number'}");
    // The cast result no longer carries the exception handler, so it is a structure of another
    // handler type with the same members.
    EXPECT_EQ(dynamic_cast<OstrelExceptionStructure*>(plain->getdatahandler().get()), nullptr);
}

TEST(CaughtException, ReadOnly) {
    OstrelObjectPtr e = positioned();
    OstrelObjectPtr result = makenullobject();
    std::string error;
    EXPECT_FALSE(e->getdatahandler()->getstructuremember("nonsense", result, error));
    EXPECT_EQ(error, "exception has no structure member nonsense");
    EXPECT_NE(result, nullptr);  // the handler leaves it as it was
    EXPECT_FALSE(e->removestructuremember("what", error));
    EXPECT_EQ(error, "not allowed to remove structure members");
    // Clearing the whole structure ends in the same refusal as removing a single member.
    EXPECT_FALSE(clearstructure(e, error));
    EXPECT_EQ(error, "not allowed to remove structure members");
    // The message depends on the name: an existing member gives "structure expected", while an
    // unknown one is reported as missing, as in the failed read above.
    EXPECT_FALSE(e->insertstructuremember("what", makelongobject(1), error));
    EXPECT_EQ(error, "structure expected");
    EXPECT_FALSE(e->insertstructuremember("other", makelongobject(1), error));
    EXPECT_EQ(error, "exception has no structure member other");

    // A write through access reaches only a fresh value.
    ASSERT_TRUE(e->accessstructuremember("what", result, error));
    ASSERT_TRUE(result->setstring("changed", error));
    EXPECT_EQ(member(e, "what"), "vector index must be a positive number");
}

TEST(CaughtException, AssignmentSharesDuplicateCopies) {
    OstrelObjectPtr e = positioned();
    OstrelObjectPtr target = makestringobject("x", typetagnone);
    std::string error;
    ASSERT_TRUE(target->assign(e, error));
    // Comparing handler pointers shows that assignment replaces the target's text handler with the
    // very handler of the exception.
    EXPECT_EQ(target->getdatahandler(), e->getdatahandler());

    OstrelObjectPtr copy = e->duplicate();
    EXPECT_NE(copy->getdatahandler(), e->getdatahandler());
    // Unlike the cast, a duplicate keeps the exception handler type, so it stays an exception
    // value with a handler of its own.
    ASSERT_NE(dynamic_cast<OstrelExceptionStructure*>(copy->getdatahandler().get()), nullptr);
    EXPECT_EQ(copy->tostring(), e->tostring());
}

}  // namespace
}  // namespace ostrel
