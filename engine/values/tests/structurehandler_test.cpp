// Structures: invisible null members, member order, insertion, the two copies
// and the debug text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "engine/values/scripterror.h"
#include "engine/values/structurehandler.h"
#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

using testing::SharedRecord;

// Drives structures through the object interface, and through their handler where a test needs
// one, and checks what they list, find, print and copy. The names this helper returns are compared
// as a whole vector, so one comparison covers which members are visible, which are not and their
// order. The two larger tests change a structure below, around and past the size where its index
// begins, and compare it with a sorted list or an ordered map. SharedRecord supplies a member that
// copies by reference or refuses its copy, and a handler that leaves insertion and clearing to its
// base class.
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
    // Access creates the missing member and hands it out as a null object, which the structure
    // then holds without listing it.
    ASSERT_TRUE(structure->accessstructuremember("b", member, error));
    EXPECT_TRUE(member->isnull());
    EXPECT_TRUE(fields(structure).empty());
    // The result starts as an object, so the check below shows that reading an invisible member
    // empties it while the call still succeeds.
    OstrelObjectPtr read = makenullobject();
    ASSERT_TRUE(structure->getstructuremember("b", read, error));
    EXPECT_FALSE(read);
    EXPECT_EQ(structure->tostring(), "{}");

    // Assigning through the pointer handed out is enough to make the member visible; the structure
    // is not called again.
    ASSERT_TRUE(member->assign(makelongobject(1), error));
    EXPECT_EQ(fields(structure), std::vector<std::string>{"b"});
    EXPECT_EQ(structure->tostring(), "{b: 1}");
    OstrelObjectPtr same;
    // A second access must find the stored member and not put a new one in its place, or pointers
    // handed out earlier would lose their link to the structure.
    structure->accessstructuremember("b", same, error);
    EXPECT_EQ(same, member);
}

TEST(StructureMembers, OrderInsertAndRemove) {
    auto structure = makeemptyobject(kindstructure);
    std::string error;
    // Inserted out of order to show that the listing follows the bytes of the names: 'B' is 0x42,
    // 'a' 0x61 and 'b' 0x62, so the upper-case name comes first and stays distinct from "b".
    for (const char* name : {"b", "a", "B"})
        ASSERT_TRUE(structure->insertstructuremember(name, makelongobject(1), error));
    EXPECT_EQ(fields(structure), (std::vector<std::string>{"B", "a", "b"}));

    auto value = makestringobject("v", typetagnone);
    // Inserting under an existing name replaces that member and stores the object itself, not a
    // copy, so the later change made through `value` shows in the structure's text.
    structure->insertstructuremember("a", value, error);
    value->setstring("changed", error);
    EXPECT_EQ(structure->tostring(), "{B: 1, a: 'changed', b: 1}");

    // Removing a name that is not there counts as success and leaves the other members alone.
    EXPECT_TRUE(structure->removestructuremember("missing", error));
    EXPECT_TRUE(structure->removestructuremember("B", error));
    EXPECT_EQ(fields(structure), (std::vector<std::string>{"a", "b"}));

    // A member holding an empty pointer is listed and prints as null.
    structure->insertstructuremember("z", nullptr, error);
    // An empty pointer thus differs from a null object: the null member of the first test stayed
    // out of the list, this one is in it.
    EXPECT_EQ(fields(structure), (std::vector<std::string>{"a", "b", "z"}));
    EXPECT_EQ(structure->tostring(), "{a: 'changed', b: 1, z: null}");
}

// A large structure finds its members through an index: every change (new, replaced and
// removed members, clearing, a removed name found again) must reach it, and the order stays
// that of the names.
TEST(StructureMembers, LargeStructureKeepsMembersFoundAndInOrder) {
    // The names run from k100 to k139, with three digits each, so their byte order is the order
    // they are built in and `names` can serve as the expected listing without sorting.
    auto structure = makeemptyobject(kindstructure);
    std::string error;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("k" + std::to_string(100 + i));
    // Access creates members, insert adds and replaces: below and past the index's threshold.
    for (size_t i = 0; i < names.size(); ++i) {
        OstrelObjectPtr member;
        // Even positions go in by access and assignment, odd ones by insertion, so both ways of
        // adding a member are used before and after the index comes into play.
        if (i % 2 == 0) {
            ASSERT_TRUE(structure->accessstructuremember(names[i], member, error));
            ASSERT_TRUE(member->assign(makelongobject(static_cast<int64_t>(i)), error));
        } else {
            ASSERT_TRUE(structure->insertstructuremember(
                names[i], makelongobject(static_cast<int64_t>(i)), error));
        }
    }
    // k100 held 0 and now holds 7; its name must still be listed once. The two removals then take
    // the last name and one from the middle.
    ASSERT_TRUE(structure->insertstructuremember("k100", makelongobject(7), error));
    ASSERT_TRUE(structure->removestructuremember("k139", error));
    ASSERT_TRUE(structure->removestructuremember("k120", error));
    // The later position is erased first: taking out 20 before 39 would shift the rest down and
    // leave no element at 39.
    names.erase(names.begin() + 39);
    names.erase(names.begin() + 20);
    EXPECT_EQ(fields(structure), names);

    // Reads a member by name and also checks that the field test agrees with the getter, so a name
    // found by one path and missed by the other fails here.
    const auto read = [&structure](const std::string& name) {
        OstrelObjectPtr value;
        std::string failure;
        EXPECT_TRUE(structure->getstructuremember(name, value, failure));
        bool found = false;
        EXPECT_TRUE(structure->getdatahandler()->hasstructurefield(name, found, failure));
        EXPECT_EQ(found, value != nullptr) << name;
        return value ? value->tostring() : std::string("<none>");
    };
    EXPECT_EQ(read("k100"), "7");
    EXPECT_EQ(read("k101"), "1");
    // Members after the removed k120 must still be found under their own names: k137 was stored at
    // position 37, so anything but 37 means that a lookup reached another member.
    EXPECT_EQ(read("k137"), "37");
    EXPECT_EQ(read("k138"), "38");
    EXPECT_EQ(read("k120"), "<none>");
    EXPECT_EQ(read("k139"), "<none>");

    // A removed name comes back as a new member, the same one on the next access.
    OstrelObjectPtr again;
    ASSERT_TRUE(structure->accessstructuremember("k120", again, error));
    EXPECT_TRUE(again->isnull());
    OstrelObjectPtr same;
    ASSERT_TRUE(structure->accessstructuremember("k120", same, error));
    EXPECT_EQ(same, again);

    OstrelObjectPtr copy = structure->duplicate();
    // k120 exists again in the original but is null, so it is not listed and the 38 names still
    // describe the copy.
    EXPECT_EQ(fields(copy), names);
    auto* handler =
        dynamic_cast<OstrelObjectStructureHandlerAbstractBase*>(structure->getdatahandler().get());
    ASSERT_NE(handler, nullptr);
    // After clearing, the old names must no longer be found by lookup, nor show up in the list.
    ASSERT_TRUE(handler->clear(error));
    EXPECT_EQ(read("k101"), "<none>");
    EXPECT_TRUE(fields(structure).empty());
    // The duplicate has its own members, so clearing the original leaves it whole. The 18
    // characters compared cover the first two members, with the replaced value 7 for k100.
    EXPECT_EQ(copy->tostring().substr(0, 18), "{k100: 7, k101: 1,");
}

// Names that differ only in case or hold odd bytes (none, a zero byte, bytes past 127, words
// longer than eight bytes that share their first eight) stay distinct members in byte order of
// their names, at each size around the one where the index begins and well past it, through
// removal and adding the removed names again.
TEST(StructureMembers, OddNamesAcrossTheIndexThreshold) {
    // The names with a zero byte are built with an explicit length, since a plain literal would
    // end at that byte and turn both of them into "a".
    const std::vector<std::string> odd = {"",
                                          "A",
                                          "a",
                                          "aB",
                                          "Ab",
                                          "ab",
                                          std::string("a\0b", 3),
                                          std::string("a\0", 2),
                                          "\xff",
                                          "\xc3\xa9",
                                          "\x7f",
                                          "abcdefgh1",
                                          "abcdefgh2",
                                          "abcdefgh",
                                          "ABCDEFGH1",
                                          " a"};
    // Taken from the store itself, so the sizes tested below move along if the threshold changes.
    constexpr size_t indexfrom = MemberStore::indexfrom;
    // The odd names are used first, then n16, n17 and so on fill up larger sizes. A total of 1
    // leaves just the empty name.
    for (const size_t total : {size_t{1}, indexfrom - 1, indexfrom, indexfrom + 1, size_t{40}}) {
        SCOPED_TRACE(total);
        std::vector<std::string> names;
        for (size_t i = 0; i < total; ++i)
            names.push_back(i < odd.size() ? odd[i] : "n" + std::to_string(i));
        auto structure = makeemptyobject(kindstructure);
        std::string error;
        // Inserted back to front, read in the order of their bytes.
        for (size_t i = total; i-- > 0;) {
            OstrelObjectPtr member;
            ASSERT_TRUE(structure->accessstructuremember(names[i], member, error));
            ASSERT_TRUE(member->assign(makelongobject(static_cast<int64_t>(i)), error));
        }
        // std::string compares its characters as unsigned bytes, so "\xff" sorts after "\x7f"
        // here, and the structure has to agree.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(fields(structure), sorted);
        const auto value = [&structure](const std::string& name) {
            OstrelObjectPtr member;
            std::string failure;
            EXPECT_TRUE(structure->getstructuremember(name, member, failure));
            return member ? member->tostring() : std::string("<none>");
        };
        for (size_t i = 0; i < total; ++i) EXPECT_EQ(value(names[i]), std::to_string(i));

        // Every other one removed, twice over: the second removal finds nothing.
        std::vector<std::string> kept;
        // Positions 0, 2, 4 and so on are removed and the odd ones kept. With a total of 1 nothing
        // is kept, which covers a structure emptied by removal.
        for (size_t i = 0; i < total; ++i) {
            if (i % 2 == 1) {
                kept.push_back(names[i]);
                continue;
            }
            ASSERT_TRUE(structure->removestructuremember(names[i], error));
            ASSERT_TRUE(structure->removestructuremember(names[i], error));
            EXPECT_EQ(value(names[i]), "<none>");
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(fields(structure), kept);
        // The kept members are read by name as well, because a correct list alone would not show
        // that lookup still leads to the right values.
        for (size_t i = 1; i < total; i += 2) EXPECT_EQ(value(names[i]), std::to_string(i));

        // The removed names come back as new members, the others keep theirs.
        for (size_t i = 0; i < total; i += 2)
            ASSERT_TRUE(structure->insertstructuremember(
                names[i], makelongobject(static_cast<int64_t>(100 + i)), error));
        EXPECT_EQ(fields(structure), sorted);
        // Re-added members carry 100 + i and kept ones their first number: position 4 must read
        // 104 and position 5 must read 5, so a stale value would be noticed.
        for (size_t i = 0; i < total; ++i)
            EXPECT_EQ(value(names[i]), std::to_string(i % 2 == 0 ? 100 + i : i));
        int64_t count = 0;
        ASSERT_TRUE(structure->getdatahandler()->structurefieldcount(count, error));
        EXPECT_EQ(count, static_cast<int64_t>(total));
    }
}

// A random run of adding, replacing, creating through access, reading and removing members,
// with r-value copies taken along the way, checked against an ordered map: names of a few odd
// bytes each (so that removed names come back), over name pools that keep the structure below,
// around and far past the size where the index begins.
TEST(StructureMembers, RandomChangesMatchAnOrderedMap) {
    // The seed is fixed and std::mt19937 yields the same numbers everywhere, so a failing step
    // comes back on the next run.
    std::mt19937 random(20261215);
    // The length is passed because the fifth byte is zero; without it the alphabet would be cut to
    // its first four letters.
    const std::string bytes("aAbB\0\xff\x80 ", 8);
    // The pool size is an upper bound for the number of members, since steps pick their names from
    // the pool alone.
    for (const size_t pool : {size_t{4}, size_t{10}, size_t{24}, size_t{600}}) {
        SCOPED_TRACE(pool);
        std::vector<std::string> names;
        while (names.size() < pool) {
            std::string name;
            // Lengths run from 0 to 10, so the empty name and names longer than eight bytes can
            // both occur. A repeated name is dropped and drawn again until the pool is full.
            for (size_t length = random() % 11; length > 0; --length)
                name += bytes[random() % bytes.size()];
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        auto structure = makeemptyobject(kindstructure);
        auto& handler = dynamic_cast<OstrelObjectStructureHandler&>(*structure->getdatahandler());
        // The model holds visible members only: one that was created by access and left null must
        // be missing from it.
        std::map<std::string, int64_t> model;
        // Pairs a copy with the model as it stood when the copy was taken, so that later changes
        // reaching the copy show up as a difference.
        std::vector<std::pair<OstrelObjectPtr, std::map<std::string, int64_t>>> copies;
        std::string error;
        // Compares names, their order and the count. Values are left to the reading step and to
        // the loop over the copies.
        const auto matches = [&error](const OstrelObjectPtr& value,
                                      const std::map<std::string, int64_t>& expected) {
            std::vector<std::string> wanted;
            for (const auto& member : expected) wanted.push_back(member.first);
            EXPECT_EQ(fields(value), wanted);
            int64_t count = -1;
            EXPECT_TRUE(value->getdatahandler()->structurefieldcount(count, error));
            EXPECT_EQ(count, static_cast<int64_t>(expected.size()));
        };
        for (int step = 0; step < 4000; ++step) {
            const std::string& name = names[random() % names.size()];
            const int64_t number = step;
            switch (random() % 6) {
            case 0:
                ASSERT_TRUE(handler.insertstructuremember(name, makelongobject(number), error));
                model[name] = number;
                break;
            case 1: {
                OstrelObjectPtr member;
                // If the name is already visible and the number is odd, the access changes nothing
                // and the old value must stay, which is why the model is left alone in that case.
                ASSERT_TRUE(handler.accessstructuremember(name, member, error));
                // Left null every other time: a member that stays invisible.
                if (number % 2 == 0) {
                    ASSERT_TRUE(member->assign(makelongobject(number), error));
                    model[name] = number;
                }
                break;
            }
            case 2:
                ASSERT_TRUE(handler.removestructuremember(name, error));
                model.erase(name);
                break;
            case 3: {
                const auto expected = model.find(name);
                // Peeking, the field test and the getter must give the same answer, also for a
                // member that exists but is null: the model lacks it, so both pointers have to be
                // empty.
                const OstrelObjectPtr peeked = handler.peekmember(name);
                bool found = false;
                ASSERT_TRUE(handler.hasstructurefield(name, found, error));
                EXPECT_EQ(found, expected != model.end());
                OstrelObjectPtr member;
                ASSERT_TRUE(handler.getstructuremember(name, member, error));
                if (expected == model.end()) {
                    EXPECT_FALSE(peeked);
                    EXPECT_FALSE(member);
                } else {
                    ASSERT_TRUE(peeked && member);
                    EXPECT_EQ(peeked->tostring(), std::to_string(expected->second));
                    EXPECT_EQ(member->tostring(), std::to_string(expected->second));
                }
                break;
            }
            case 4: matches(structure, model); break;
            default:
                // At most six copies are taken for a pool; further draws of this case do nothing.
                if (copies.size() < 6) copies.emplace_back(castrvalueobject(structure), model);
                break;
            }
        }
        matches(structure, model);
        matches(structure->duplicate(), model);
        // Checked after the last step, when the original has gone through its later insertions,
        // assignments and removals.
        for (const auto& [copy, expected] : copies) {
            matches(copy, expected);
            for (const auto& [member, number] : expected) {
                OstrelObjectPtr value;
                ASSERT_TRUE(copy->getstructuremember(member, value, error));
                ASSERT_TRUE(value);
                EXPECT_EQ(value->tostring(), std::to_string(number));
            }
        }
    }
}

TEST(StructureCopies, DuplicateDropsEmptyMembersRvalueKeepsThem) {
    // One member of each sort: a value, a null object and an empty pointer. The duplicate lists
    // the value alone, while the r-value copy also lists the empty pointer.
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
    // The copied member has a handler of its own, so setting a value in the copy cannot change the
    // original.
    EXPECT_NE(member->getdatahandler(), original->getdatahandler());
}

TEST(StructureCopies, MembersThatCopyByReferenceAreCopiedToo) {
    auto record = makeobjectfromrawhandler(new SharedRecord());
    auto structure = makestructureobject({{"r", record}});
    OstrelObjectPtr copy = castrvalueobject(structure);
    OstrelObjectPtr member;
    std::string error;
    copy->getstructuremember("r", member, error);
    // SharedRecord asks to be copied by reference, yet inside a structure it gets a new handler.
    // The vector tests show the opposite for a vector's r-value copy.
    EXPECT_NE(member->getdatahandler(), record->getdatahandler());
    EXPECT_EQ(copy->tostring(), "{r: {a: 1}}");

    // Since the member really is copied, its refusal fails the copy of the whole structure, and
    // the exception carries the text that the member's handler gave.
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
        // The members are named a, b, c and so on with one letter each, which keeps the expected
        // texts short.
        for (int i = 0; i < count; ++i) members[std::string(1, char('a' + i))] = makelongobject(i);
        return makestructureobject(members)->getdatahandler()->debuginfo();
    };
    EXPECT_EQ(withnames(5), "FIELDS(5)= a b c d e");
    // Eleven names are still printed in full. With twelve, the first ten are followed by dots,
    // while the number in brackets stays the true count.
    EXPECT_EQ(withnames(11), "FIELDS(11)= a b c d e f g h i j k");
    EXPECT_EQ(withnames(12), "FIELDS(12)= a b c d e f g h i j ...");
    EXPECT_EQ(withnames(0), "FIELDS(0)=");
}

TEST(StructureBase, GenericInsertNeedsAStructureMember) {
    SharedRecord record;
    std::string error;
    // SharedRecord does not define insertion, so the version of its base class answers; the member
    // "a" is a plain integer and the call fails.
    EXPECT_FALSE(record.insertstructuremember("a", makelongobject(2), error));
    EXPECT_EQ(error, "structure expected");
    // Clearing comes from the base class too, and its error is the text SharedRecord gives when
    // asked to remove a member.
    EXPECT_FALSE(record.clear(error));
    EXPECT_EQ(error, "not allowed to remove structure members");
}

TEST(StructureBase, ClearRemovesEveryMember) {
    auto structure = makestructureobject({{"a", makelongobject(1)}, {"b", makelongobject(2)}});
    std::string error;
    auto& handler = dynamic_cast<OstrelObjectStructureHandler&>(*structure->getdatahandler());
    // The structure stays usable after clearing and prints like one that was just created empty.
    ASSERT_TRUE(handler.clear(error));
    EXPECT_EQ(structure->tostring(), "{}");
}

}  // namespace
}  // namespace ostrel
