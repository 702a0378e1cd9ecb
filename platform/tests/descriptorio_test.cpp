// Whole reads of descriptors: bounded for what is not a regular file.
#include "platform/descriptorio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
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
    // A copy to the end stops there too, exactly the limit still copied.
    const int copy = ::open(scratch.file("copy").c_str(), O_WRONLY | O_CREAT, 0600);
    for (const int64_t allowed : {int64_t(21), int64_t(20)}) {
        ASSERT_EQ(::lseek(regular, 0, SEEK_SET), 0);
        EXPECT_EQ(copytoend(regular, copy, allowed), allowed == 21 ? 21 : -1) << allowed;
    }
    ::close(copy);
    ::close(regular);

    // A regular file that says its size is 0 tells nothing of its length (/proc/self/pagemap
    // gives hundreds of gigabytes): bounded as a device.
    const int proc = ::open("/proc/version", O_RDONLY);
    ASSERT_GE(proc, 0);
    content.clear();
    EXPECT_EQ(wholereadlimit(proc, 2), 2);
    EXPECT_FALSE(readtoend(proc, content, wholereadlimit(proc, 2)));
    ::close(proc);
}

// A copy written in place (as into a file that cannot be replaced) that fails midway, here at a
// file size limit, leaves each byte of the file either as it was or as the copy puts it: no run
// of zeros that nobody wrote. Without the limit the copy is whole, also where it moves bytes
// within one file to later positions, past its end by more than a block.
TEST(DescriptorIo, ACopyThatFailsMidwayLeavesOnlyBytesItWrote) {
    ScratchFolder scratch;
    std::string letters(200000, '\0');
    for (size_t i = 0; i < letters.size(); ++i) letters[i] = static_cast<char>('A' + i * 7 % 26);
    struct Case {
        const char* name;
        std::string target;  // the file written; empty: the copy is within the source itself
        int64_t fromposition, toposition, count;
        rlim_t limit;
    };
    const Case cases[] = {
        {"into another file", "abcdefgh", 0, 5, 196608, 140000},
        {"within one file", "", 0, 99000, 100000, 150000},
    };
    for (const Case& c : cases) {
        for (bool limited : {true, false}) {
            const std::string source = letters.substr(0, 100000);
            const std::string old = c.target.empty() ? source : c.target;
            putfile(scratch.file("source"), c.target.empty() ? source : letters);
            putfile(scratch.file("target"), c.target);
            const std::string written = c.target.empty() ? "source" : "target";
            const OwnedDescriptor from(::open(scratch.file("source").c_str(), O_RDONLY));
            const OwnedDescriptor to(::open(scratch.file(written).c_str(), O_WRONLY));
            bool copied = false;
            {
                std::optional<FileSizeLimit> limit;
                if (limited) limit.emplace(c.limit);
                copied = copyrange(from.get(), c.fromposition, to.get(), c.toposition, c.count);
            }
            const std::string wanted =
                old.substr(0, static_cast<size_t>(c.toposition)) +
                (c.target.empty() ? source : letters)
                    .substr(static_cast<size_t>(c.fromposition), static_cast<size_t>(c.count));
            const std::string bytes = filebytes(scratch.file(written));
            EXPECT_EQ(copied, !limited) << c.name;
            if (!limited) {
                EXPECT_TRUE(bytes == wanted) << c.name;
            }
            ASSERT_LE(bytes.size(), wanted.size()) << c.name;
            size_t stray = std::string::npos;
            for (size_t i = 0; i < bytes.size() && stray == std::string::npos; ++i) {
                const bool kept = i < old.size() && bytes[i] == old[i];
                if (!kept && bytes[i] != wanted[i]) stray = i;
            }
            EXPECT_EQ(stray, std::string::npos) << c.name << (limited ? ", limited" : "");
        }
    }
}

// A source cut meanwhile ends before the count: the copy fails, and a block whose source bytes
// are not all there is not written.
TEST(DescriptorIo, ACopyFromASourceThatEndsFirstFails) {
    ScratchFolder scratch;
    putfile(scratch.file("source"), "0123456789");
    putfile(scratch.file("target"), "abcdefghijklmnopqrstuvwxyz");
    const int code = exitcodeinchild([&] {
        ::alarm(10);
        const OwnedDescriptor from(::open(scratch.file("source").c_str(), O_RDONLY));
        const OwnedDescriptor to(::open(scratch.file("target").c_str(), O_WRONLY));
        return copyrange(from.get(), 4, to.get(), 2, 20) ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filebytes(scratch.file("target")), "abcdefghijklmnopqrstuvwxyz");
}

}  // namespace
}  // namespace ostrel::platform
