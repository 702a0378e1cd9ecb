// The allocation registry: ids, lookups and the log lines they write.
#include <gtest/gtest.h>

#include "engine/values/allocation.h"
#include "engine/values/tests/testhandlers.h"
#include "platform/tests/scratchfolder.h"
#include "utility/logfile.h"
#include "utility/numbertext.h"

namespace ostrel {
namespace {

// Sends the program's log to a scratch file for one test.
class AllocationTest : public ::testing::Test {
protected:
    AllocationTest() : logpath(scratch.file("registry.log")) {
        vivuzaderez::setlogfilename(logpath);
    }
    ~AllocationTest() override { vivuzaderez::setlogfilename(""); }
    std::string logged() const { return testing::filebytes(logpath); }

    testing::ScratchFolder scratch;
    std::string logpath;
};

std::string idtext(const OstrelDataHandlerPtr& handler) {
    return vivuzaderez::hugeval2str(datahandlerid(handler.get()));
}

TEST_F(AllocationTest, RememberAndLookUp) {
    OstrelDataHandlerPtr handler = std::make_shared<testing::SharedRecord>();
    const int64_t id = datahandlerid(handler.get());
    const size_t before = theallocation.rememberedhandlers.size();
    rememberdatahandler(handler);
    rememberdatahandler(handler);
    EXPECT_EQ(theallocation.rememberedhandlers.size(), before + 1);

    // The registry keeps the handler alive after its last holder let go.
    const testing::SharedRecord* raw = static_cast<testing::SharedRecord*>(handler.get());
    handler.reset();
    OstrelDataHandlerPtr found = getremembereddatahandler(id);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found.get(), raw);
    EXPECT_EQ(makeobjectfromhandler(found)->tostring(), "{a: 1}");
    EXPECT_EQ(theallocation.rememberedhandlers.size(), before + 1);  // lookups remove nothing

    const std::string line = "[" + idtext(found) + "]\r\n";
    EXPECT_EQ(logged(), "remember datahandler " + line + "remember datahandler " + line +
                            "getremembered datahandler " + line);
}

TEST_F(AllocationTest, UnknownIdsFail) {
    OstrelDataHandlerPtr handler = std::make_shared<testing::SharedRecord>();
    rememberdatahandler(handler);
    const int64_t id = datahandlerid(handler.get());
    const std::string afterremember = logged();

    EXPECT_EQ(getremembereddatahandler(0), nullptr);
    EXPECT_EQ(logged(), afterremember);  // id 0 writes nothing

    const int64_t unknown = id + 8;
    EXPECT_EQ(getremembereddatahandler(unknown), nullptr);
    EXPECT_EQ(logged(), afterremember + "failed getremembered datahandler [" +
                            vivuzaderez::hugeval2str(unknown) + "]\r\n");
    // Ids are whole addresses: the low half alone names no handler.
    for (const int64_t cut : {int64_t(uint32_t(id)), int64_t(int32_t(id))}) {
        if (cut != id) {
            EXPECT_EQ(getremembereddatahandler(cut), nullptr);
        }
    }

    rememberdatahandler(nullptr);  // nothing, not even a log line
    EXPECT_EQ(theallocation.rememberedhandlers.count(0), 0u);
}

TEST(Allocation, WrapAndDefaults) {
    EXPECT_EQ(wrapdatahandler(nullptr), nullptr);
    auto* raw = new testing::BareHandler;
    OstrelDataHandlerPtr wrapped = wrapdatahandler(raw);
    EXPECT_EQ(wrapped.get(), raw);
    EXPECT_EQ(wrapped.use_count(), 1);
    EXPECT_EQ(theallocation.moduleid, 0);

    OstrelAllocation own;
    EXPECT_EQ(own.moduleid, 0);
    EXPECT_TRUE(own.rememberedhandlers.empty());
}

}  // namespace
}  // namespace ostrel
