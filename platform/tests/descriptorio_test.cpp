// Whole reads of descriptors: bounded for what is not a regular file.
#include "platform/descriptorio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/tests/scratchfolder.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

TEST(DescriptorIo, WholeReadsOfWhatIsNoRegularFileStopAtTheLimit) {
    ScratchFolder scratch;
    constexpr int64_t limit = 1 << 16;
    std::string content;
    const int zero = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(zero, 0);
    EXPECT_EQ(wholereadlimit(zero, limit), limit);
    EXPECT_FALSE(readtoend(zero, content, wholereadlimit(zero, limit)));
    EXPECT_LE(content.size(), static_cast<size_t>(limit));
    ::close(zero);

    // Exactly the limit is still read.
    for (int64_t allowed : {int64_t(3), int64_t(2)}) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], "abc", 3), 3);
        ::close(ends[1]);
        content.clear();
        EXPECT_EQ(readtoend(ends[0], content, wholereadlimit(ends[0], allowed)), allowed == 3);
        ::close(ends[0]);
    }

    putfile(scratch.file("regular"), "longer than the limit");
    const int regular = ::open(scratch.file("regular").c_str(), O_RDONLY);
    content.clear();
    EXPECT_TRUE(readtoend(regular, content, wholereadlimit(regular, 2)));
    EXPECT_EQ(content, "longer than the limit");
    ::close(regular);
}

}  // namespace
}  // namespace ostrel::platform
