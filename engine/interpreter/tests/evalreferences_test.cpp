// References, assignment and initialisers: constants, members and elements created on use,
// the refused conversions of texts and huge indices, "=&", compound assignment and literals.
#include <gtest/gtest.h>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;

TEST(ReferenceEvaluation, VariablesAndConstants) {
    expectscripts({
        {"t", "pi > 3.14 && pi < 3.15", "1"},
        {"t", "pi = 3", "<error> t Line 1 Col 1 const object must not be changed"},
        {"t", "var pi = 3; pi", "3"},
        {"t", "e = 1", "<error> t Line 1 Col 1 const object must not be changed"},
        {"t", "try { undefinedname; } catch (var e) { 'caught' }",
         "<error> t Line 1 Col 7 variable not defined: undefinedname"},
    });
    EXPECT_TRUE(testing::runtestscript("x").fatal);
}

TEST(ReferenceEvaluation, MembersAndElements) {
    expectscripts({
        // Reading a member of a null variable makes it a structure.
        {"t", "var n; n.x; n == {}", "1"},
        {"t", "var s = {a: 1}; s.b; containskey(s, 'b')", "0"},
        {"t", "var s = 'abc'; s.x", "<error> t Line 1 Col 16 structure variable expected"},
        {"t", "var s = {}; s{''}", "<error> t Line 1 Col 15 member name expected"},
        // Reading past the end extends the vector with nulls.
        {"t", "var a = [1]; a[3]; containskey(a, 3)", "1"},
        {"t", "var a; a[0] = 5; a", "[5]"},
        {"t", "var a = ''; a['k'] = 5; a", "{k: 5}"},
        {"t", "var a; a[2] = 1; containskey(a, 1)", "1"},
        // A text with content is not turned into a collection by an index.
        {"t", "var s = 'abc'; s[0]", "<error> t Line 1 Col 16 vector variable expected"},
        // An access inside a longer chain reports where the chain starts.
        {"t", "var v = ['abc']; v[0].x", "<error> t Line 1 Col 18 structure variable expected"},
        {"t", "var v = [5]; v[0][1]", "<error> t Line 1 Col 14 vector variable expected"},
        {"t", "var s = {k: 'abc'}; s{'k'}.x",
         "<error> t Line 1 Col 21 structure variable expected"},
        {"t", "var s = 'abc'; try { s[0] = 1; } catch (var e) { } s", "abc"},
        {"t", "var a = [1]; a[-1]",
         "<error> t Line 1 Col 16 vector index must be a positive number"},
        {"t", "var a = [1]; a['x']", "<error> t Line 1 Col 16 long value expected"},
        {"t", "var a = [1]; a[9999999999]", "<error> t Line 1 Col 16 vector index too large"},
        {"t", "var a = [1]; a[67108864]", "<error> t Line 1 Col 16 vector index too large"},
        {"t", "var s = {a: {b: [1, {c: 2}]}}; s.a.b[1].c", "2"},
        {"t", "var m = {}; m[1] = 'one'; m{1}", "one"},
    });
}

TEST(ReferenceEvaluation, Assignment) {
    expectscripts({
        {"t", "function f() { return 1; } f() = 3",
         "<error> t Line 1 Col 28 variable expected on left side"},
        {"t", "function g() { } var x = 5; x = g(); x", "5"},
        {"t", "var x = 5; (x = 7) + 1", "8"},
        // "=&" re-binds the variable and gives the object it held before.
        {"t", "var x = 1; var y = 2; var old = (x =& y); x = 5; old + '|' + y", "1|5"},
        {"t", "var v = [0]; var y = 1; v[0] =& y; y = 7; v", "[7]"},
        // "+=" concatenates into a text typed by its content, unlike the binary "+".
        {"t", "var a = 'x'; a += 5; a", "x5"},
        {"t", "var a = ''; a += 5; a < 10", "1"},
        // Appending writes into the data the value shares, as an assignment would.
        {"t", "var x = 'a'; var v; v['k'] =& x; v['k'] += 'b'; x", "ab"},
        {"t", "pi += 'x'", "<error> t Line 1 Col 1 const object must not be changed"},
        {"t", "var s = 'ab'; s += s; s += s; s", "abababab"},
        {"t", "var a = 5; a += 2.5; a", "7.500000"},
        {"t", "var a = 5; a -= 'x'", "<error> t Line 1 Col 17 double value expected"},
        {"t", "var a; a *= 2", "<error> t Line 1 Col 8 undefined value"},
        {"t", "var a = 1; a <<= 4; a >>= 1; a ^= 1; a", "9"},
        {"t", "var a = 7; a %= 0", "<error> t Line 1 Col 17 division by 0"},
    });
}

TEST(ReferenceEvaluation, Initialisers) {
    expectscripts({
        {"t", "var s = {b: 1, a: 2, b: 3}; s", "{a: 2, b: 3}"},
        {"t",
         "var s = {j: 1, i: 2, h: 3, g: 4, f: 5, e: 6, d: 7, c: 8, b: 9, a: 10, j: 11}; s.k = 0; "
         "s.e + '|' + s",
         "6|{a: 10, b: 9, c: 8, d: 7, e: 6, f: 5, g: 4, h: 3, i: 2, j: 11, k: 0}"},
        {"t", "var x = 1; var v = [x, x]; v[0] = 5; x + '|' + v", "1|[5,1]"},
        {"t", "var s = {a: 1}; var v = [s]; v[0].a = 2; s.a", "1"},
        {"t", "var i = 0; var v = [i++, i++, i]; v + '|' + i", "[0,1,2]|2"},
        {"t", "var i = 0; var s = {b: i++, a: i++, b: i++, c: i}; s + '|' + i",
         "{a: 1, b: 2, c: 3}|3"},
        {"t", "var x = {k: [1]}; var s = {a: x, b: x}; s.a.k[0] = 2; x.k[0] + '|' + s.b.k[0]",
         "1|1"},
        {"t", "[]", "[]"},
        {"t", "[[1], {}]", "[[1],{}]"},
        // Number ranges make their numbers on each evaluation, as fresh values.
        {"t", "var v = [1..3, 0]; v[0]++; v[1] = 'x'; v + '|' + [1..3]", "[2,'x',3,0]|[1,2,3]"},
        {"t", "(structure)[-1..1]", "{0: -1, 1: 0, 2: 1}"},
        {"t", "[9223372036854775806..9223372036854775807, 'a'..'b']",
         "[9223372036854775806,9223372036854775807,'a','b']"},
    });
}

}  // namespace
}  // namespace ostrel
