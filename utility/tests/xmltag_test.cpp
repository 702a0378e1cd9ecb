/*
 * Checks how one XML tag is parsed and written back in a uniform form. The table sends whole tags
 * through normalizetag, which unifies blanks and quotes, drops a closing slash and returns errors
 * as text with "error: " in front. The cursor test calls the parser directly, where the error
 * arrives without that prefix, and looks at the name and attributes it fills in. The last test
 * covers an item that holds plain text instead of a tag.
 */
#include "utility/xmltag.h"

#include <gtest/gtest.h>

#include <string>

namespace vivuzaderez {
namespace {

TEST(XmlTag, Normalize) {
    struct {
        std::string text, normalized;
    } const cases[] = {
        {"<br>", "<br>"},
        {"<br />", "<br>"},
        {"<br/>", "<br>"},
        {"<br", "error: tag missing closing >"},
        {"<br ", "error: tag missing closing >"},
        {"<ein_tag234 attr1=xy  attr2=0 attr3 attr4='hello friend'    \tattr5=\"\"   >",
         "<ein_tag234 attr1=xy attr2=0 attr3='' attr4='hello friend' attr5=''>"},
        {"<wrongattr attr=\">", "error: attribute value missing ending ' or \""},
        {"<extra chars='&lt;&amp;&gt;&quot;&apos;'>", "<extra chars='&lt;&amp;&gt;&quot;&apos;'>"},
        {"</p>", "</p>"},
        {"</>", "</>"},
        {"< p>", "error: < requires a tag name e.g. <sound ...> or <img ...>"},
        {"<>", "error: < requires a tag name e.g. <sound ...> or <img ...>"},
        {"<p =x>", "error: attribute name expected"},
        {"<p a=>", "error: attribute missing value"},
        {"<p a=", "error: attribute missing value"},
        {"<p> x", "error: xml tag must end with >"},
        {"<p>  \t", "<p>"},
        {"p>", "error: < expected"},
        {"", "error: < expected"},
        {"<9a-b_c x-1=a_b-9>", "<9a-b_c x-1=a_b-9>"},
        {"<a v=\"x > y\" w='it\"s'>", "<a v='x &gt; y' w='it&quot;s'>"},
        {"<a v=\"&auml;\">", "<a v='\xE4'>"},  // decoded, and 0xE4 is no name byte
        {"<a v=x/>", "<a v=x>"},
        {"<a v=x/ >", "error: attribute name expected"},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(normalizetag(testcase.text), testcase.normalized) << testcase.text;
    }
}

TEST(XmlTag, ParseAtCursorAndKeepPartialResult) {
    const std::string text = "<img src='a.png' alt=x>rest";
    VyXMLTag tag;
    std::string error = "stale";
    size_t position = 0;
    // On success the position moves just past ">" and the stale error is cleared. The checks below
    // rely on both the position and the tag, hence the ASSERT.
    ASSERT_TRUE(parsetagat(tag, error, text, position));
    EXPECT_EQ(error, "");
    EXPECT_EQ(text.substr(position), "rest");
    EXPECT_EQ(tag.name, "img");
    ASSERT_EQ(tag.attributes.size(), 2u);
    EXPECT_EQ(tag.attributes[0], std::make_pair(std::string("src"), std::string("a.png")));
    EXPECT_EQ(tag.attributes[1], std::make_pair(std::string("alt"), std::string("x")));

    // The tag still holds the img result. Finding only b afterwards shows that parsing replaces
    // old attributes instead of adding to them, and that the unfinished c is not stored.
    EXPECT_FALSE(parsetag("<a b=1 c='2 d", error, tag));
    EXPECT_EQ(error, "attribute value missing ending ' or \"");
    EXPECT_EQ(tag.name, "a");
    ASSERT_EQ(tag.attributes.size(), 1u);  // the attributes completed before the error
    EXPECT_EQ(tag.attributes[0].first, "b");
}

TEST(XmlTag, PlainTextItem) {
    VyXMLTag tag;
    tag.text = "a<b & 'c'";
    EXPECT_EQ(tagtotext(tag), "a&lt;b &amp; &apos;c&apos;");
    cleartag(tag);
    EXPECT_EQ(tagtotext(tag), "");
}

}  // namespace
}  // namespace vivuzaderez
