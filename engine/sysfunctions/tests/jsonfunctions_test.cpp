// JSON functions: the layout of the written text, what the reader gives for literals and
// number strings, the reader's messages, round trips, and values that contain themselves.
#include "engine/sysfunctions/jsonfunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/testsupport/scriptrun.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

// Each row calls the builtin directly with ready values and compares the whole text, so
// indentation and line feeds count. Every level indents by four spaces, and a container ends with
// a line feed even when empty. In the last row the inner list writes its two brackets and a line
// feed, so the comma that parts it from the 1 lands on a line of its own.
TEST(JsonFunctions, CreateJson) {
    expectcalls({
        {"createjson", {number(5)}, "5"},
        {"createjson", {text("abc")}, "\"abc\""},
        {"createjson", {nullvalue()}, "\"\""},
        {"createjson", {missing()}, "\"\""},
        // Only unsigned decimals stand bare.
        {"createjson", {number(-3)}, "\"-3\""},
        {"createjson", {real(3.5)}, "\"3.500000\""},
        {"createjson", {text("true")}, "\"true\""},
        {"createjson", {list({number(1), number(2)})}, "[\n    1,\n    2\n]\n"},
        {"createjson", {list({})}, "[\n]\n"},
        {"createjson",
         {record({{"a", number(1)}, {"b", text("x")}})},
         "{\n    \"a\": 1,\n    \"b\": \"x\"\n}\n"},
        // A nested container ends with its own line feed: the comma stands alone.
        {"createjson",
         {record({{"a", record({{"b", number(1)}})}})},
         "{\n    \"a\": {\n        \"b\": 1\n    }\n\n}\n"},
        {"createjson", {list({list({}), number(1)})}, "[\n    [\n    ]\n,\n    1\n]\n"},
    });
}

TEST(JsonFunctions, ParseJson) {
    ostrel::testing::expectscripts({
        {"t", "var s = parsejson('{\"a\": 1, \"b\": [1, 2]}'); s.a + '|' + s.b", "1|[1,2]"},
        {"t", "parsejson('[1, [2, 3]]')", "[1,[2,3]]"},
        {"t",
         "var v = parsejson('[[1], {\"a\": [2]}]'); var w = v[0]; w.push(9); v[0].push(3); "
         "v[1].a.push(4); v + '|' + w",
         "[[1,3],{a: [2,4]}]|[1,9]"},
        {"t", "parsejson('[]').size() + '|' + gettype(parsejson('{}'))", "0|structure"},
        {"t", "parsejson('true') + '|' + parsejson('null') + '|' + gettype(parsejson('false'))",
         "true|null|string"},
        {"t", "gettype(parsejson('\"12\"'))", "long"},
        // Members in name order, the last of duplicates wins; commas may be left out.
        {"t", "parsejson('{\"b\": 1 \"a\": 2, \"b\": 3,}')", "{a: 2, b: 3}"},
        {"t",
         "var s = parsejson('{\"i\": 9, \"h\": 8, \"g\": 7, \"f\": 6, \"e\": 5, \"d\": 4, "
         "\"c\": 3, \"b\": 2, \"a\": 1}'); s.aa = 0; s.e + '|' + s",
         "5|{a: 1, aa: 0, b: 2, c: 3, d: 4, e: 5, f: 6, g: 7, h: 8, i: 9}"},
        {"t", "parsejson('[1 2 3,] ]')", "[1,2,3]"},
        {"t", "parsejson('')", "<error> t Line 1 Col 1 expected json data"},
        {"t", "parsejson('{\"a\" 1}')", "<error> t Line 1 Col 1 expected : "},
        {"t", "parsejson('[1, @]')", "<error> t Line 1 Col 1 unknown character found: @"},
        {"t", "parsejson('[1, nix]')", "<error> t Line 1 Col 1 invalid identifier nix"},
        {"t", "parsejson('\"abc')", "<error> t Line 1 Col 1 literal missing \""},
    });
}

// The first row compares two written texts, so the spacing of the source JSON drops out. Null is
// written as "" just like the empty string and cannot be restored, which is why the third row
// gives 0; the fourth leaves null out and gets everything back, -1 and 2.5 included, although both
// are written in quotes.
TEST(JsonFunctions, RoundTrips) {
    ostrel::testing::expectscripts({
        {"t",
         "createjson(parsejson('{\"a\":[1,2,{\"b\":\"x\\\\\"y\"}]}')) == "
         "createjson({a: [1, 2, {b: 'x\"y'}]})",
         "1"},
        {"t", "parsejson(createjson({a: [1, 2, {b: 'x\"y'}]})).a[2].b", "x\"y"},
        {"t",
         "var v = {t: 'it\\'s \\\\ \\n\\t\\x01\\xFC', n: [-1, 2.5, '', null]}; "
         "parsejson(createjson(v)) == v",
         "0"},
        {"t",
         "var v = {t: 'it\\'s \\\\ \\n\\t\\x01\\xFC', n: [-1, 2.5, '']}; "
         "var w = parsejson(createjson(v)); (w.t == v.t) + '|' + w.n",
         "1|[-1,2.5,'']"},
    });
}

// Only a container inside itself is an error: s stands twice side by side and is written out
// twice. The last two rows pin the depth limit from both sides, as 1000 nested arrays are read and
// the 1001st opening bracket fails before the lack of closing ones is noticed.
TEST(JsonFunctions, NestingAndCycles) {
    ostrel::testing::expectscripts({
        {"t", "var v = [1]; v.pushreference(v); createjson(v)",
         "<error> t Line 1 Col 34 value contains itself"},
        {"t", "var s = {a: 1}; var v = [s, s]; createjson(v)",
         "[\n    {\n        \"a\": 1\n    }\n,\n    {\n        \"a\": 1\n    }\n\n]\n"},
        {"t", "var text = ''; for (var i = 0; i < 1001; i++) text += '['; parsejson(text)",
         "<error> t Line 1 Col 60 json nesting too deep"},
        {"t",
         "var text = ''; for (var i = 0; i < 1000; i++) text = '[' + text + ']'; "
         "parsejson(text).size()",
         "1"},
    });
}

}  // namespace
