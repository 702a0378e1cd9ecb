// The field test and the field count of structure handlers against the list of names they
// stand for: random member maps with visible, null and empty members, and the handlers that
// answer through their list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/values/exceptionstructure.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"

using namespace ostrel;

namespace {

// Whether each candidate name is found exactly when the list holds it, and whether the count
// is the list's length.
void expectfieldsmatchlist(OstrelDataHandler& handler, const std::vector<std::string>& candidates) {
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(handler.getstructurefields(names, error));
    int64_t count = -1;
    ASSERT_TRUE(handler.structurefieldcount(count, error));
    EXPECT_EQ(count, static_cast<int64_t>(names.size()));
    for (const std::string& name : candidates) {
        bool found = false;
        ASSERT_TRUE(handler.hasstructurefield(name, found, error)) << name;
        EXPECT_EQ(found, std::find(names.begin(), names.end(), name) != names.end()) << name;
    }
}

TEST(StructureFields, MemberMapAnswersAsItsList) {
    const std::vector<std::string> candidates = {"", "a", "b", "c", "d", "e", "A", "ab"};
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        OstrelObjectPtr structure = makeemptyobject(kindstructure);
        std::string error;
        for (int step = 0; step < 12; ++step) {
            const std::string& name = candidates[random() % candidates.size()];
            switch (random() % 5) {
            case 0: ASSERT_TRUE(structure->removestructuremember(name, error)); break;
            // A null member is there but not listed; an empty one is listed.
            case 1:
                ASSERT_TRUE(structure->insertstructuremember(name, makenullobject(), error));
                break;
            case 2: ASSERT_TRUE(structure->insertstructuremember(name, nullptr, error)); break;
            default:
                ASSERT_TRUE(structure->insertstructuremember(name, makelongobject(step), error));
            }
        }
        // A member made null through another holder of it stops being listed.
        OstrelObjectPtr member;
        ASSERT_TRUE(structure->getstructuremember("a", member, error));
        if (member && random() % 2 == 0) member->setnull();
        expectfieldsmatchlist(*structure->getdatahandler(), candidates);
    }
}

TEST(StructureFields, OtherHandlersAnswerThroughTheirList) {
    ostrel::testing::SharedRecord record;
    expectfieldsmatchlist(record, {"a", "b", ""});
    // Its line is not given, yet "linenr" is listed.
    OstrelExceptionStructure caught(OstrelErrorException("failed"));
    expectfieldsmatchlist(caught, {"linenr", "what", "filename", "nothing"});
}

}  // namespace
