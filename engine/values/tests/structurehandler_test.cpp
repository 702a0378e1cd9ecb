// Structures: invisible null members, member order, insertion, the two copies
// and the debug text.
#include <gtest/gtest.h>

#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

using testing::SharedRecord;

std::vector<std::string> fields(const OstrelObjectPtr& value) {
    std::vector<std::string> names;
    std::string error;
    EXPECT_TRUE(value->getstructurefields(names, error));
    return names;
}

TEST(StructureMembers, NullMembersAreInvisibleUntilAssigned) {
    auto structure = makeemptyobject(kindstructure);
    OstrelObjectPtr member;
    std::string error;
    ASSERT_TRUE(structure->accessstructuremember("b", member, error));
    EXPECT_TRUE(member->isnull());
    EXPECT_TRUE(fields(structure).empty());
    OstrelObjectPtr read = makenullobject();
    ASSERT_TRUE(structure->getstructuremember("b", read, error));
    EXPECT_FALSE(read);
    EXPECT_EQ(structure->tostring(), "{}");

    ASSERT_TRUE(member->assign(makelongobject(1), error));
    EXPECT_EQ(fields(structure), std::vector<std::string>{"b"});
    EXPECT_EQ(structure->tostring(), "{b: 1}");
    OstrelObjectPtr same;
    structure->accessstructuremember("b", same, error);
    EXPECT_EQ(same, member);
}

TEST(StructureMembers, OrderInsertAndRemove) {
    auto structure = makeemptyobject(kindstructure);
    std::string error;
    for (const char* name : {"b", "a", "B"})
        ASSERT_TRUE(structure->insertstructuremember(name, makelongobject(1), error));
    EXPECT_EQ(fields(structure), (std::vector<std::string>{"B", "a", "b"}));

    auto value = makestringobject("v", typetagnone);
    structure->insertstructuremember("a", value, error);
    value->setstring("changed", error);
    EXPECT_EQ(structure->tostring(), "{B: 1, a: 'changed', b: 1}");

    EXPECT_TRUE(structure->removestructuremember("missing", error));
    EXPECT_TRUE(structure->removestructuremember("B", error));
    EXPECT_EQ(fields(structure), (std::vector<std::string>{"a", "b"}));

    // A member holding an empty pointer is listed and prints as null.
    structure->insertstructuremember("z", nullptr, error);
    EXPECT_EQ(fields(structure), (std::vector<std::string>{"a", "b", "z"}));
    EXPECT_EQ(structure->tostring(), "{a: 'changed', b: 1, z: null}");
}

TEST(StructureCopies, DuplicateDropsEmptyMembersRvalueKeepsThem) {
    auto structure =
        makestructureobject({{"a", makelongobject(1)}, {"n", makenullobject()}, {"z", nullptr}});
    OstrelObjectPtr duplicate = structure->duplicate();
    EXPECT_EQ(fields(duplicate), std::vector<std::string>{"a"});

    OstrelObjectPtr copy = castrvalueobject(structure);
    EXPECT_EQ(fields(copy), (std::vector<std::string>{"a", "z"}));
    OstrelObjectPtr member;
    std::string error;
    copy->getstructuremember("a", member, error);
    OstrelObjectPtr original;
    structure->getstructuremember("a", original, error);
    EXPECT_NE(member->getdatahandler(), original->getdatahandler());
}

TEST(StructureCopies, MembersThatCopyByReferenceAreCopiedToo) {
    auto record = makeobjectfromrawhandler(new SharedRecord());
    auto structure = makestructureobject({{"r", record}});
    OstrelObjectPtr copy = castrvalueobject(structure);
    OstrelObjectPtr member;
    std::string error;
    copy->getstructuremember("r", member, error);
    EXPECT_NE(member->getdatahandler(), record->getdatahandler());
    EXPECT_EQ(copy->tostring(), "{r: {a: 1}}");

    auto refusing = makestructureobject({{"f", makeobjectfromrawhandler(new SharedRecord(true))}});
    try {
        castrvalueobject(refusing);
        ADD_FAILURE() << "no exception";
    } catch (const OstrelErrorException& e) {
        EXPECT_EQ(e.getfulltext(), "casting open file is not allowed");
    }
}

TEST(StructureBase, DebugInfoNamesAtMostTen) {
    auto withnames = [](int count) {
        OstrelObjectMap members;
        for (int i = 0; i < count; ++i) members[std::string(1, char('a' + i))] = makelongobject(i);
        return makestructureobject(members)->getdatahandler()->debuginfo();
    };
    EXPECT_EQ(withnames(5), "FIELDS(5)= a b c d e");
    EXPECT_EQ(withnames(11), "FIELDS(11)= a b c d e f g h i j k");
    EXPECT_EQ(withnames(12), "FIELDS(12)= a b c d e f g h i j ...");
    EXPECT_EQ(withnames(0), "FIELDS(0)=");
}

TEST(StructureBase, GenericInsertNeedsAStructureMember) {
    SharedRecord record;
    std::string error;
    EXPECT_FALSE(record.insertstructuremember("a", makelongobject(2), error));
    EXPECT_EQ(error, "structure expected");
    EXPECT_FALSE(record.clear(error));
    EXPECT_EQ(error, "not allowed to remove structure members");
}

TEST(StructureBase, ClearRemovesEveryMember) {
    auto structure = makestructureobject({{"a", makelongobject(1)}, {"b", makelongobject(2)}});
    std::string error;
    auto& handler = dynamic_cast<OstrelObjectStructureHandler&>(*structure->getdatahandler());
    ASSERT_TRUE(handler.clear(error));
    EXPECT_EQ(structure->tostring(), "{}");
}

}  // namespace
}  // namespace ostrel
