// Tests of the JSON reader and writer.
#include "utility/json.h"

#include <gtest/gtest.h>

#include <string>

using vyjson::readjson;
using vyjson::vyjsontree;
using vyjson::writejson;

namespace {

// Expects the text to be valid. A gtest ASSERT cannot be used in a function that returns a value,
// so a failure is only recorded and the tree is returned as the reader left it. Callers that index
// into the result therefore need size checks of their own.
vyjsontree read(const std::string& text) {
    vyjsontree tree;
    std::string error;
    EXPECT_TRUE(readjson(tree, error, text)) << text << ": " << error;
    EXPECT_EQ(error, "");
    return tree;
}

// The error text starts as "stale", so a reader that failed without setting a message would hand
// back "stale" and miss the expected text.
std::string readerror(const std::string& text) {
    vyjsontree tree;
    std::string error = "stale";
    EXPECT_FALSE(readjson(tree, error, text)) << text;
    return error;
}

// Leaves the type at its default, which must be the plain value type for the writer tests to get a
// value rather than a list or object.
vyjsontree valuenode(const std::string& text) {
    vyjsontree node;
    node.value = text;
    return node;
}

// The sizes are compared first, so the loops can index b by a's count and step ib without testing
// for its end. Children are compared recursively, and a difference at any depth makes the whole
// comparison false.
bool sametree(const vyjsontree& a, const vyjsontree& b) {
    if (a.type != b.type || a.value != b.value || a.items.size() != b.items.size() ||
        a.members.size() != b.members.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!sametree(a.items[i], b.items[i])) return false;
    for (auto ia = a.members.begin(), ib = b.members.begin(); ia != a.members.end(); ++ia, ++ib)
        if (ia->first != ib->first || !sametree(ia->second, ib->second)) return false;
    return true;
}

}  // namespace

TEST(JsonRead, ObjectsArraysAndValues) {
    // A node keeps values as text: the word true becomes "true" and the string "x" loses its
    // quotes, so the tree does not record which of them was quoted.
    vyjsontree tree = read("{\"b\": 1, \"a\": [true, \"x\"]}");
    ASSERT_EQ(tree.type, vyjson::jsonobject);
    ASSERT_EQ(tree.members.size(), 2u);
    const vyjsontree& a = tree.members.at("a");
    ASSERT_EQ(a.type, vyjson::jsonarray);
    ASSERT_EQ(a.items.size(), 2u);
    EXPECT_EQ(a.items[0].value, "true");
    EXPECT_EQ(a.items[1].value, "x");
    EXPECT_EQ(tree.members.at("b").value, "1");

    vyjsontree nested = read("[[1,2],[3]]");
    ASSERT_EQ(nested.items.size(), 2u);
    EXPECT_EQ(nested.items[0].items.size(), 2u);
    EXPECT_EQ(nested.items[1].items[0].value, "3");

    // Commas are optional, a trailing one is accepted, a later duplicate wins, numbers and
    // words serve as member names.
    vyjsontree loose = read("{\"a\":1 \"b\":2, 7: null, true: \"t\", \"a\":3,}");
    EXPECT_EQ(loose.members.at("a").value, "3");
    EXPECT_EQ(loose.members.at("b").value, "2");
    EXPECT_EQ(loose.members.at("7").value, "null");
    EXPECT_EQ(loose.members.at("true").value, "t");

    // Number texts keep what was written; "-" alone is a number.
    vyjsontree numbers = read("[-1.5e-3, +7, -, 12E5]");
    ASSERT_EQ(numbers.items.size(), 4u);
    EXPECT_EQ(numbers.items[0].value, "-1.5e-3");
    EXPECT_EQ(numbers.items[1].value, "+7");
    EXPECT_EQ(numbers.items[2].value, "-");
    EXPECT_EQ(numbers.items[3].value, "12E5");

    EXPECT_EQ(read("{} 5").type, vyjson::jsonobject);  // text after the value is ignored
    EXPECT_EQ(read(" \r\n\t\"x\"").value, "x");
    EXPECT_EQ(read("[]").items.size(), 0u);
}

TEST(JsonRead, Errors) {
    struct Case {
        std::string text, error;
    };
    // The messages are compared exactly. In the second unterminated literal the backslash escapes
    // the last quote, so the string does not end there. "{} $" fails while "{} 5" reads, so text
    // after the value must still consist of known characters. The text with the NUL needs an
    // explicit length of 4, because a string built from a plain char pointer would stop at the NUL
    // and lose the bracket.
    const Case cases[] = {
        {"{\"a\" 1}", "expected : "},
        {"{\"a\":1", "expected }"},
        {"{\"a\":1 ]", "expected }"},
        {"[1,2", "expected ]"},
        {"", "expected json data"},
        {"]", "expected json data"},
        {"[1,}]", "expected json data"},
        {"\"abc", "literal missing \""},
        {"\"abc\\\"", "literal missing \""},
        {"{\"a\": yes}", "invalid identifier yes"},
        {"{\"a\": True}", "invalid identifier True"},
        {"{\"a\": #}", "unknown character found: #"},
        {"{} $", "unknown character found: $"},
        {"[\"a\" \xE4]", "unknown character found: \xE4"},
        {std::string("[1\0]", 4), "expected ]"},  // a NUL ends the input
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(readerror(testcase.text), testcase.error) << testcase.text;
}

TEST(JsonRead, NestingIsBounded) {
    // Builds depth opening brackets followed by as many closing ones. 1000 levels are the deepest
    // nesting accepted and 1001 the first refused.
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    vyjsontree tree = read(nested(1000));
    EXPECT_EQ(tree.items.size(), 1u);
    EXPECT_EQ(readerror(nested(1001)), "json nesting too deep");
    // No bracket is closed here, yet the message is about depth and not a missing ], so the limit
    // has to act on the way down, before the end of the input is reached.
    EXPECT_EQ(readerror(std::string(1000000, '[')), "json nesting too deep");

    // Objects count towards the same limit as arrays: 1001 opened objects fail with the same
    // message.
    std::string objects;
    for (int i = 0; i < 1001; ++i) objects += "{\"a\":";
    EXPECT_EQ(readerror(objects), "json nesting too deep");
}

TEST(JsonRead, BackslashEscapesInStrings) {
    struct Case {
        std::string json, value;
    };
    const Case cases[] = {
        {R"({"a":"x\"y"})", "x\"y"},
        {R"(["\\ \/ \b \f \n \r \t"])", "\\ / \b \f \n \r \t"},
        {R"(["\' \x41\xe4 \0."])", std::string("' A\xE4 \0.", 7)},
        {R"(["\u0041\u00e9"])", "A\xC3\xA9"},
        {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},
        {R"(["\ud83dx"])", "\xEF\xBF\xBDx"},
        {R"(["\u0000"])", std::string(1, '\0')},
        {R"(["\q \x4 \u12 \\"])", "\\q \\x4 \\u12 \\"},
    };
    for (const Case& testcase : cases) {
        vyjsontree tree = read(testcase.json);
        // A plain value has no items, so going on to items.at(0) would throw and end the test
        // before the remaining cases ran.
        if (tree.type == vyjson::jsonvalue) continue;  // already reported
        const vyjsontree& node =
            tree.type == vyjson::jsonobject ? tree.members.at("a") : tree.items.at(0);
        EXPECT_EQ(node.value, testcase.value) << testcase.json;
    }
    // Member names are decoded the same way.
    EXPECT_EQ(read(R"({"a\"b\n": 1})").members.count("a\"b\n"), 1u);
}

TEST(JsonWrite, Layout) {
    // Members come out in name order, so "a" precedes "b" although it was read second. A nested
    // container ends with its own line break, which puts the following comma on a line by itself.
    EXPECT_EQ(writejson(read("{\"b\": 1, \"a\": [true, \"x\"]}")),
              "{\n"
              "    \"a\": [\n"
              "        \"true\",\n"
              "        \"x\"\n"
              "    ]\n"
              ",\n"
              "    \"b\": 1\n"
              "}\n");
    // Here the nested object is the last member, so its own line break plus that of the member
    // leaves a blank line before the outer brace.
    EXPECT_EQ(writejson(read("{\"a\": {\"b\": 1}}")),
              "{\n    \"a\": {\n        \"b\": 1\n    }\n\n}\n");
    EXPECT_EQ(writejson(read("[1, 2]")), "[\n    1,\n    2\n]\n");
    EXPECT_EQ(writejson(read("[]")), "[\n]\n");
    EXPECT_EQ(writejson(read("{}")), "{\n}\n");

    EXPECT_EQ(writejson(vyjsontree()), "\"\"");  // a new node is an empty value
    vyjsontree othertype;
    // Type 7 is none of the types used in these tests, and the writer gives empty text for it.
    othertype.type = 7;
    EXPECT_EQ(writejson(othertype), "");
}

TEST(JsonWrite, ValuesAndNames) {
    struct Case {
        std::string value, written;
    };
    // Digits with an optional exponent go bare. -5 and 1.5 are quoted although JSON would allow
    // them as numbers, and they still read back as the same text. Byte E4 is written as it is, E9
    // as a \x escape and NUL as \0, all forms that the reader decodes.
    const Case cases[] = {
        {"-5", "\"-5\""},
        {"12", "12"},
        {"", "\"\""},
        {"1.5", "\"1.5\""},
        {"null", "\"null\""},
        {"1e5", "1e5"},
        {"0", "0"},
        {"0E-7", "0E-7"},
        // Only the exact text of a JSON number goes bare: not with blanks, leading zeros, a
        // '+' the reader does not take back, or an exponent without digits.
        {"4\n", "\"4\\n\""},
        {" 7 ", "\" 7 \""},
        {"00012", "\"00012\""},
        {"01e5", "\"01e5\""},
        {"1e+5", "\"1e+5\""},
        {"1e", "\"1e\""},
        {"1e-", "\"1e-\""},
        {"a\"b", "\"a\\\"b\""},
        {"it's", "\"it\\'s\""},
        {"\xE4\xE9", "\"\xE4\\xE9\""},
        {std::string("12\0x", 4), "\"12\\0x\""},
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(writejson(valuenode(testcase.value)), testcase.written) << testcase.value;

    vyjsontree object;
    object.type = vyjson::jsonobject;
    // Names are escaped like values: the quote and the backslash each gain a backslash.
    object.members["a\"b\\"] = valuenode("1");
    EXPECT_EQ(writejson(object), "{\n    \"a\\\"b\\\\\": 1\n}\n");
}

// What the writer writes reads back as the same tree, whatever bytes values and names hold.
TEST(JsonWrite, ReadsBackEqual) {
    // Holds each byte value once, NUL included, and serves as both a member name and a value, so
    // escaping is tested in both places.
    std::string allbytes;
    for (int byte = 0; byte < 256; ++byte) allbytes += static_cast<char>(byte);

    vyjsontree root;
    root.type = vyjson::jsonobject;
    root.members[allbytes] = valuenode(allbytes);
    vyjsontree& list = root.members["list"];
    list.type = vyjson::jsonarray;
    for (const char* text :
         {"", "12", "-5", "true", "\\u0041", "x\\\"", " 3 ", "4\n", "00012", "1e-5", "\t\"'"})
        list.items.push_back(valuenode(text));
    // The name already exists, so this lookup inserts nothing and the reference list stays valid.
    list.items.push_back(root.members[allbytes]);
    vyjsontree inner;
    inner.type = vyjson::jsonobject;
    inner.members[""] = valuenode("empty name");
    list.items.push_back(inner);

    const vyjsontree back = read(writejson(root));
    EXPECT_TRUE(sametree(root, back)) << writejson(root) << "\n---\n" << writejson(back);
}
