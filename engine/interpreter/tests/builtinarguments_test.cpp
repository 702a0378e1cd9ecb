// What a built-in call does to the values passed to it: the reading functions leave the
// caller's value as it was, also when it is changed through an alias after the call; the
// sorts share their elements with the argument but a variable made from a result is its own;
// the functions that write into their argument still reach the caller's variable.
#include <gtest/gtest.h>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;

TEST(BuiltinArguments, ReadingFunctionsLeaveTheCallersValue) {
    expectscripts({
        {"absent key", "var s = {a: 1, b: 2}; [containskey(s, 'zz'), size(s), s]",
         "[0,2,{a: 1, b: 2}]"},
        {"null member",
         "var s = {a: 1}; s['a'] = null; [containskey(s, 'a'), size(s), "
         "length(s), 'a' in s]",
         "[0,0,0,0]"},
        // A member without a value is still a member.
        {"empty member",
         "function f() { } var s = {a: f(), b: 1}; [containskey(s, 'a'), size(s), s]",
         "[1,2,{a: null, b: 1}]"},
        {"number key",
         "var s = {}; s[5] = 1; [containskey(s, 5), containskey(s, '5'), "
         "containskey(s, 5.0), containskey(s, '')]",
         "[1,1,0,0]"},
        {"exception structure",
         "var e; try { 1/0; } catch (e) { } [containskey(e, 'linenr'), containskey(e, 'x'), "
         "size(e)]",
         "[1,0,7]"},
        {"copied structure",
         "var s = {b: 1}; var t = s; t['a'] = 2; [containskey(s, 'a'), "
         "size(s), containskey(t, 'a'), size(t)]",
         "[0,1,1,2]"},
        {"duplicate", "var v = ['x', 'y']; var d = duplicate(v); v[0] = 'z'; [v, d]",
         "[['z','y'],['x','y']]"},
        {"tostring", "var v = [1, 2]; var t = tostring(v); v[0] = 5; [t, v]", "['[1,2]',[5,2]]"},
        {"value parameter", "function g(x) { x[0] = 9; } var v = [1]; g(v); v", "[1]"},
    });
}

TEST(BuiltinArguments, SortResultsShareTheElements) {
    expectscripts({
        {"argument keeps its order",
         "var v = [2, 1]; var n = sortnumeric(v); [v, n, inversesortnumeric(v), v]",
         "[[2,1],[1,2],[2,1],[2,1]]"},
        {"variable is its own", "var v = [3, 1, 2]; var w = sort(v); v[0] = 9; w[1] = 8; [v, w]",
         "[[9,1,2],[1,8,3]]"},
        {"nested variable is its own", "var v = [[2], [1]]; var w = sort(v); w[0][0] = 7; [v, w]",
         "[[[2],[1]],[[7],[2]]]"},
        // Writing into the result itself writes into the argument's element.
        {"result shares", "var v = [3, 1, 2]; var r = [sort(v), v]; sort(v)[0] = 7; r.push(v); r",
         "[[1,2,3],[3,1,2],[3,7,2]]"},
        {"compare function writes the argument",
         "var v = [3, 1, 2]; function c(a, b) { v[0] = 100; return a < b; } "
         "var w = sort(v, 'c'); [v, w]",
         "[[100,1,2],[1,2,100]]"},
        {"integers and texts", "sort([10, 9, -3, '007', 7, 'b', 'B', 1.5])",
         "[-3,1.5,007,7,9,10,'B','b']"},
        {"equal integers keep their order",
         "[sortnumeric(['07', 7, '007']), "
         "inversesortnumeric(['07', 7, '007'])]",
         "[[07,7,007],[07,7,007]]"},
    });
}

TEST(BuiltinArguments, WritingFunctionsReachTheCallersVariable) {
    expectscripts({
        {"push", "var v = [1, 2]; push(v, 3); v", "[1,2,3]"},
        {"push to a copy", "var v = [1, 2]; var w = v; push(w, 3); [v, w]", "[[1,2],[1,2,3]]"},
        {"swap", "var a = 1; var b = [2]; swap(a, b); [a, b]", "[[2],1]"},
        {"removekey", "var s = {a: 1, b: 2}; removekey(s, 'a'); s", "{b: 2}"},
        {"removevalue", "var s = {a: 1, b: 1, c: 2}; var t = removevalue(s, 1); t['d'] = 4; [s, t]",
         "[{c: 2},{c: 2, d: 4}]"},
        {"pop and shift", "var v = [1, 2, 3]; pop(v); shift(v); v", "[2]"},
        {"insert and unshift", "var v = [1, 3]; insert(v, 1, 2); unshift(v, 0); v", "[0,1,2,3]"},
        {"clear", "var v = [1, 2]; clear(v); [v, size(v)]", "[[],0]"},
        {"reference parameter", "function h(&x) { x[0] = 9; } var v = [1]; h(v); v", "[9]"},
    });
}

}  // namespace
}  // namespace ostrel
