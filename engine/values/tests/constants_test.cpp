// Built-in constants: exact names, fresh values.
#include <gtest/gtest.h>

#include "engine/values/constants.h"
#include "engine/values/object.h"

namespace ostrel {
namespace {

// Each row fixes the printed text as well as the type tag, so a constant that changes from long to
// double fails even where the digits agree.
TEST(BuiltinConstants, Table) {
    struct Case {
        const char* name;
        const char* text;
        ValueTypeTag tag;
    };
    // The attribute values are single bits, not a running count: 8 and 32768 have no row, so 4 is
    // followed by 16 and 16384 by 65536.
    const Case cases[] = {
        {"pi", "3.141593", typetagdouble},
        {"e", "2.718282", typetagdouble},
        {"FILE_ATTRIBUTE_READONLY", "1", typetaglong},
        {"FILE_ATTRIBUTE_HIDDEN", "2", typetaglong},
        {"FILE_ATTRIBUTE_SYSTEM", "4", typetaglong},
        {"FILE_ATTRIBUTE_DIRECTORY", "16", typetaglong},
        {"FILE_ATTRIBUTE_ARCHIVE", "32", typetaglong},
        {"FILE_ATTRIBUTE_DEVICE", "64", typetaglong},
        {"FILE_ATTRIBUTE_NORMAL", "128", typetaglong},
        {"FILE_ATTRIBUTE_TEMPORARY", "256", typetaglong},
        {"FILE_ATTRIBUTE_SPARSE_FILE", "512", typetaglong},
        {"FILE_ATTRIBUTE_REPARSE_POINT", "1024", typetaglong},
        {"FILE_ATTRIBUTE_COMPRESSED", "2048", typetaglong},
        {"FILE_ATTRIBUTE_OFFLINE", "4096", typetaglong},
        {"FILE_ATTRIBUTE_NOT_CONTENT_INDEXED", "8192", typetaglong},
        {"FILE_ATTRIBUTE_ENCRYPTED", "16384", typetaglong},
        {"FILE_ATTRIBUTE_VIRTUAL", "65536", typetaglong},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        OstrelObjectPtr value;
        // The lookup must stop the test when it fails, because the lines below dereference the
        // value.
        ASSERT_TRUE(getbuiltinconstant(testcase.name, value)) << testcase.name;
        EXPECT_EQ(value->tostring(), testcase.text);
        EXPECT_EQ(value->gettypetag(), testcase.tag);
        EXPECT_TRUE(existsbuiltinconstant(testcase.name));
    }
}

TEST(BuiltinConstants, ExactNamesOnly) {
    // Near misses: other case, a bare prefix, a trailing blank, the empty name and a longer name.
    for (const char* name : {"PI", "Pi", "E", "file_attribute_readonly", "FILE_ATTRIBUTE_",
                             "FILE_ATTRIBUTE_READONLY ", "", "pi2"}) {
        // A real object at the start shows that a failed lookup sets the result to null.
        OstrelObjectPtr value = std::make_shared<OstrelObject>(kindnull);
        EXPECT_FALSE(getbuiltinconstant(name, value)) << name;
        EXPECT_EQ(value, nullptr);
        EXPECT_FALSE(existsbuiltinconstant(name));
    }
}

TEST(BuiltinConstants, EveryLookupIsANewValue) {
    OstrelObjectPtr first, second;
    std::string error;
    ASSERT_TRUE(getbuiltinconstant("pi", first));
    // If lookups shared one stored object, this change would turn pi into 3 for each later lookup.
    ASSERT_TRUE(first->setstring("3", error));
    ASSERT_TRUE(getbuiltinconstant("pi", second));
    EXPECT_NE(first, second);
    EXPECT_EQ(second->tostring(), "3.141593");
}

}  // namespace
}  // namespace ostrel
