// Keys, values and filtering: key order, index keys that read as numbers, results that share
// the argument's members and elements, the order of the argument checks, and the operators.
#include "engine/sysfunctions/keyfunctions.h"

#include <gtest/gtest.h>

#include "engine/testsupport/scriptrun.h"

using ostrel::testing::expectscripts;

namespace {

// The members are deliberately not in name order, so a result that lists color first shows the
// sorting. The text ends with a blank after the semicolon because the calls are appended to it
// directly.
constexpr const char* person =
    "var struct = { 'name': 'Muerbel'; 'day':  13; 'month': 5; 'year': 1967; 'color': 'blue'}; ";

// Expected results follow the collection and never the filter: structures answer in name order,
// vectors in element order. A filtered structure stays a structure with its keys, a filtered
// vector is a vector numbered anew from 0.
TEST(KeyFunctions, SuiteCases) {
    const std::string s = person;
    const std::string names = "var arr = ['Muerbel', 'dorvik', 'Karl', 'Lisa', 'tamsira']; ";
    const std::string numbers = "var arr = [ 1, 2, 3, 4, 5, 6,10]; ";
    const std::string c1 = s + "collectionkeys(struct);";
    const std::string c2 = s + "collectionvalues(struct);";
    // The pattern may match anywhere in the key, so color and month stay while name, day and year
    // go.
    const std::string c3 = s + "grepkeys(struct, '=~', 'o');";
    // Several operator and value pairs must all hold. 13 and 1967 lie between 10 and 10000, 5
    // fails the first pair, and the two texts do not pass both.
    const std::string c4 = s + "grepvalues(struct, '>=', 10, '<=', 10000);";
    // One list can name numbers and texts together: 13 is found as day and blue as color.
    const std::string c5 = s + "grepvalues(struct, 'in', '13,blue');";
    // The list names tamsira first, yet dorvik comes first in the result because the vector's
    // order decides.
    const std::string c6 = names + "grepvalues(arr, 'in', 'tamsira,dorvik')";
    const std::string c7 = names + "grepvalues(arr, '!in', 'Muerbel,Karl,Lisa')";
    // A single character from the set is enough, so 10 passes through its 1 although 0 is not in
    // the set.
    const std::string c8 = numbers + "grepvalues(arr, '=~', '[16789]+')";
    const std::string c9 = numbers + "grepvalues(arr, '<', 2)";
    const std::string c10 = numbers + "grepvalues(arr, '<=', 2)";
    // This tells numeric from text comparison: as text '10' sorts before '6' and the result would
    // be empty.
    const std::string c11 = numbers + "grepvalues(arr, '>', 6)";
    const std::string c12 = numbers + "grepvalues(arr, '>=', 6)";
    // 4 is the only element above 3 and below 5; if one pair were enough, all seven would pass.
    const std::string c13 = numbers + "grepvalues(arr, '>', 3, '<', 5)";
    // In the rows with literal scripts '2-4' covers the whole range, and a semicolon parts items
    // as a comma does. Naming 3 three times still gives one 3, since elements are picked from the
    // vector and not from the list.
    expectscripts({
        {"sysfunccollectionkeys", c1.c_str(), "['color','day','month','name','year']"},
        {"sysfunccollectionvalues", c2.c_str(), "['blue',13,5,'Muerbel',1967]"},
        {"sysfuncgrepkeys1", c3.c_str(), "{color: 'blue', month: 5}"},
        {"sysfuncgrepcollectionvalues1", c4.c_str(), "{day: 13, year: 1967}"},
        {"sysfuncgrepcollectionvalues2", c5.c_str(), "{color: 'blue', day: 13}"},
        {"sysfuncgrepvectorvalues1", c6.c_str(), "['dorvik','tamsira']"},
        {"sysfuncgrepvectorvalues2", c7.c_str(), "['dorvik','tamsira']"},
        {"sysfuncgrepvectorvalues3", "var arr = [ 1, 2, 3, 4, 5, 6]; grepvalues(arr, 'in', '2-4')",
         "[2,3,4]"},
        {"sysfuncgrepvectorvalues4",
         "var arr = [ 1, 2, 3, 4, 5, 6]; grepvalues(arr, 'in', '3;3;3')", "[3]"},
        {"sysfuncgrepvectorvalues5", c8.c_str(), "[1,6,10]"},
        {"sysfuncgrepvectorvalues6", c9.c_str(), "[1]"},
        {"sysfuncgrepvectorvalues7", c10.c_str(), "[1,2]"},
        {"sysfuncgrepvectorvalues8", c11.c_str(), "[10]"},
        {"sysfuncgrepvectorvalues9", c12.c_str(), "[6,10]"},
        {"sysfuncgrepvectorvalues10", c13.c_str(), "[4]"},
    });
}

// A vector's keys are its indexes from 0, given as long values. Structure keys sort with case,
// capitals first, so B comes before a. Empty collections give empty results, whereas null is
// refused with the same message as a text.
TEST(KeyFunctions, KeysAndValues) {
    expectscripts({
        {"t", "collectionkeys([7, 8, 9])", "[0,1,2]"},
        {"t", "gettype(collectionkeys([7])[0])", "long"},
        {"t", "collectionkeys({b: 1, a: 2, B: 3})", "['B','a','b']"},
        {"t", "collectionkeys({}).size() + '|' + collectionvalues({}).size()", "0|0"},
        {"t", "collectionkeys([])", "[]"},
        {"t", "collectionkeys('abc')",
         "<error> t Line 1 Col 1 function collectionkeys requires a structure or vector variable"},
        {"t", "collectionkeys(null)",
         "<error> t Line 1 Col 1 function collectionkeys requires a structure or vector variable"},
        {"t", "collectionvalues('abc')",
         "<error> t Line 1 Col 1 function collectionvalues requires a structure or vector "
         "variable"},
    });
}

// The results hold the argument's own members and elements.
TEST(KeyFunctions, ResultsShare) {
    // The =& assignment binds the variable to the result itself; a plain = would copy it and the
    // writes would not reach the source. For a vector collectionvalues gives back that very
    // vector, so a push lengthens v. For a structure, and for both grep functions, the container
    // is new but its entries are shared: g[0] = 6 changes the 5 at index 1 of v. In the last row
    // the pattern is matched against the text of the nested vector.
    expectscripts({
        {"t", "var v = [1, 2]; collectionvalues(v).push(3); v", "[1,2,3]"},
        {"t", "var s = {a: 1, b: 2}; var w; w =& collectionvalues(s); w[1] = 20; s",
         "{a: 1, b: 20}"},
        {"t", "var s = {a: [1], b: 2}; collectionvalues(s)[0].push(5); s", "{a: [1,5], b: 2}"},
        {"t", "var s = {ab: 1, b: 2}; var g; g =& grepkeys(s, '=~', '^a'); g.ab = 7; s",
         "{ab: 7, b: 2}"},
        {"t", "var s = {a: 1, b: 5}; var g; g =& grepvalues(s, '>', 3); g.b = 9; s",
         "{a: 1, b: 9}"},
        {"t", "var v = [1, 5, 10]; var g; g =& grepvalues(v, '>', 3); g[0] = 6; v", "[1,6,10]"},
        {"t", "var v = [[1], [2]]; grepvalues(v, '=~', '2')[0].push(3); v", "[[1],[2,3]]"},
    });
}

// An empty operator means equal, '!' and '<>' mean unequal, and '~' searches like '=~'. 10 is not
// greater than 9.5 here because '1' sorts before '9', while '10' and '9' both read as integers and
// compare by value. Contradicting pairs simply leave nothing. A broken pattern becomes a script
// error, and errors point at the column of the call, hence 17 where a declaration stands before
// it.
TEST(KeyFunctions, Filtering) {
    expectscripts({
        {"t", "grepkeys({a: 1, b: 2, c: 3, d: 4}, '>=', 'b', '<', 'd')", "{b: 2, c: 3}"},
        {"t", "grepvalues([1, 5, 10], '>', 3)", "[5,10]"},
        // Integers compare as numbers, an integer against a decimal as text.
        {"t", "grepvalues(['10', '9'], '>', '9')", "[10]"},
        {"t", "grepvalues([10, 9.5], '>', 9.5)", "[]"},
        {"t", "grepvalues(['a', 'b', ''], '', 'b')", "['b']"},
        {"t", "grepvalues(['a', 'b'], '!', 'b') + '|' + grepvalues(['a', 'b'], '<>', 'a')",
         "['a']|['b']"},
        {"t",
         "grepvalues(['abc', 'xbz'], '~', 'b.') + '|' + grepvalues(['abc', 'xbz'], '!~', '^a')",
         "['abc','xbz']|['xbz']"},
        {"t", "grepvalues([1, 2, 3], '==', 2, '!=', 2)", "[]"},
        {"t", "grepkeys({}, '=', 'a') + '|' + grepvalues([], '=', 'a')", "{}|[]"},
        {"t", "grepvalues([1, 2], 'like', 2)",
         "<error> t Line 1 Col 1 invalid compare operator: like"},
        {"t", "grepvalues([1, 2], '=~', '(')",
         "<error> t Line 1 Col 1 exception occured: regular expression error"},
        {"t", "var v = [1, 2]; grepvalues(v, '=', 1, '>')",
         "<error> t Line 1 Col 17 grepvalues(collection,operator,value,...) requires pairs of "
         "operator names and values"},
        {"t", "grepkeys({a: 1}, '=', 'a', '>')",
         "<error> t Line 1 Col 1 grepkeys(structure,operator,value,...) requires pairs of operator "
         "names and values"},
        // The pairs are checked before the first argument.
        {"t", "grepkeys('abc', '=', 1, '>')",
         "<error> t Line 1 Col 1 grepkeys(structure,operator,value,...) requires pairs of operator "
         "names and values"},
        {"t", "grepkeys([1], '=', 1)",
         "<error> t Line 1 Col 1 grepkeys(structure,regex) requires a structure object as first "
         "parameter"},
        {"t", "grepvalues('abc', '=', 'abc')",
         "<error> t Line 1 Col 1 grepvalues(collection,regex) requires a structure or vector as "
         "first parameter"},

    });
}

}  // namespace
