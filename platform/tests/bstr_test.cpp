#include "platform/bstr.h"

#include <gtest/gtest.h>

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
    // The tag lies outside what a reader of the layout sees.
    EXPECT_EQ(ostrel_bstr_tag(text.get()), 0u);
    ostrel_bstr_settag(text.get(), 0xFFFFFFFFu);
    EXPECT_EQ(ostrel_bstr_tag(text.get()), 0xFFFFFFFFu);
    EXPECT_EQ(ostrel_bstr_length(text.get()), 4u);
    EXPECT_EQ(std::u16string(text.get(), 4), units);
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
    EXPECT_EQ(ostrel_bstr_tag(nullptr), 0u);
    ostrel_bstr_free(nullptr);
}

}  // namespace
