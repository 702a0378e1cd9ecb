#include "platform/bstr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct BstrFree {
    void operator()(char16_t* text) const { ostrel_bstr_free(text); }
};
using BstrPtr = std::unique_ptr<char16_t, BstrFree>;

TEST(Bstr, KeepsLengthAndEmbeddedZeros) {
    const std::u16string units(u"a\0b\xFFFC", 4);
    BstrPtr text(ostrel_bstr_alloc(units.data(), 4));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ostrel_bstr_length(text.get()), 4u);
    EXPECT_EQ(std::u16string(text.get(), 4), units);
    EXPECT_EQ(text.get()[4], u'\0');  // terminated for readers that stop at the first 0 unit
}

TEST(Bstr, EmptyNullAndZeroFilled) {
    BstrPtr empty(ostrel_bstr_alloc(u"", 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ostrel_bstr_length(empty.get()), 0u);
    EXPECT_EQ(empty.get()[0], u'\0');

    BstrPtr zeros(ostrel_bstr_alloc(nullptr, 3));
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(std::u16string(zeros.get(), 3), std::u16string(3, u'\0'));

    EXPECT_EQ(ostrel_bstr_length(nullptr), 0u);
    ostrel_bstr_free(nullptr);
}

// Modules built earlier, and modules written without this source, make and free texts in this
// layout themselves: the malloc block starts with the 4-byte count, right in front of the units,
// and nothing else. A text of either side is read and freed by the other.
TEST(Bstr, IsTheCountThenTheUnitsInOnePlainMallocBlock) {
    const std::u16string units(u"xy\0z", 4);
    char16_t* ours = ostrel_bstr_alloc(units.data(), 4);
    ASSERT_NE(ours, nullptr);
    unsigned char* start = reinterpret_cast<unsigned char*>(ours) - sizeof(uint32_t);
    uint32_t count = 0;
    std::memcpy(&count, start, sizeof(count));
    EXPECT_EQ(count, 4u);
    std::free(start);

    auto* theirs =
        static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + 3 * sizeof(char16_t)));
    ASSERT_NE(theirs, nullptr);
    const uint32_t length = 2;
    std::memcpy(theirs, &length, sizeof(length));
    auto* text = reinterpret_cast<char16_t*>(theirs + sizeof(uint32_t));
    text[0] = u'o';
    text[1] = u'k';
    text[2] = u'\0';
    EXPECT_EQ(ostrel_bstr_length(text), 2u);
    ostrel_bstr_free(text);
}

}  // namespace
