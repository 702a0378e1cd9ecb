// Collection size and vector functions through the dispatcher, with the aliasing that matters:
// push and insert store copies, pushreference shares, clear empties the shared data, swap
// exchanges data and changes nothing when it refuses.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel::calltest {
namespace {

// The flag goes onto the object that was passed in, and the same pointer comes back, so a const
// argument can be built inline in a call table.
OstrelObjectPtr constant(OstrelObjectPtr value) {
    value->setconst(true);
    return value;
}

// A second variable sharing the value's data, as a reference assignment makes it.
OstrelObjectPtr aliasof(const OstrelObjectPtr& value) {
    // The alias starts as a null of its own and takes on the value's data only through
    // assignreference. The check below is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value, so a failure is reported but the alias is still returned.
    OstrelObjectPtr alias = nullvalue();
    std::string error;
    EXPECT_TRUE(alias->assignreference(value, error)) << error;
    return alias;
}

TEST(CollectionFunctions, Measuring) {
    // strlen measures the text form of a vector, so its expected value is computed from this
    // object: [1,'ab'] has 8 characters, while length gives 2.
    const OstrelObjectPtr vector = list({number(1), text("ab")});
    // A trailing true marks a row whose text is an error message. A missing argument is an error
    // for length and size, but strlen gives 0 and isempty gives 1. An empty structure does not
    // count as empty, and neither does a vector holding a single null.
    expectcalls({
        {"length", {text("abc")}, "3"},
        {"length", {vector}, "2"},
        {"length", {record({{"a", number(1)}, {"b", number(2)}})}, "2"},
        {"length", {nullvalue()}, "0"},
        {"length", {missing()}, "expected string or vector or structure", true},
        {"size", {text("abcd")}, "4"},
        {"size", {list({})}, "0"},
        {"size", {missing()}, "expected string or vector or structure", true},
        {"strlen", {text("abc")}, "3"},
        {"strlen", {missing()}, "0"},
        {"strlen", {vector}, std::to_string(vector->tostring().size())},
        {"isempty", {record({})}, "0"},
        {"isempty", {list({})}, "1"},
        {"isempty", {list({nullvalue()})}, "0"},
        {"isempty", {text("")}, "1"},
        {"isempty", {text("a")}, "0"},
        {"isempty", {nullvalue()}, "1"},
        {"isempty", {missing()}, "1"},
    });
}

// push changes the variable it is given, so the second call finds the vector made by the first.
// The result is the index of the new element, 0 and then 1, not the new length.
TEST(CollectionFunctions, PushTurnsNullIntoAVectorAndGivesTheIndex) {
    const OstrelObjectPtr v = nullvalue();
    EXPECT_EQ(callbuiltin("push", {v, number(7)}).text, "0");
    EXPECT_EQ(callbuiltin("push", {v, text("x")}).text, "1");
    // The expected text is taken from sort on an equal list, so this check also relies on sort
    // leaving 7 ahead of 'x'.
    EXPECT_EQ(v->tostring(), callbuiltin("sort", {list({number(7), text("x")})}).text);
    // Only null is turned into a vector; a text, and even an empty structure, is refused. A const
    // null is refused too, because the conversion would change it.
    expectcalls({
        {"push", {text("abc"), number(1)}, "function push requires a vector", true},
        {"pushreference",
         {record({}), number(1)},
         "function pushreference requires a vector",
         true},
        {"push", {missing(), number(1)}, "function push requires a vector", true},
        {"push", {constant(nullvalue()), number(1)}, "const object must not be changed", true},
    });
}

TEST(CollectionFunctions, PushCopiesAndPushreferenceShares) {
    const OstrelObjectPtr v = list({});
    const OstrelObjectPtr x = number(5);
    const OstrelObjectPtr y = number(6);
    ASSERT_TRUE(callbuiltin("push", {v, x}).ok);
    ASSERT_TRUE(callbuiltin("pushreference", {v, y}).ok);
    std::string error;
    // The source changes after the push. Had push shared the data, the first element would now
    // read 50 instead of 5.
    ASSERT_TRUE(x->assign(number(50), error));
    EXPECT_EQ(v->tostring(), list({number(5), number(6)})->tostring());
    // pushreference(e, y); e.pop() = 14 changes y.
    const CallOutcome popped = callbuiltin("pop", {v});
    // The value is dereferenced next, so a failed pop must end the test here. pop takes the last
    // element, which is the one pushed by reference, and assigning to it therefore writes into the
    // data of y.
    ASSERT_TRUE(popped.ok);
    ASSERT_TRUE(popped.value->assign(number(14), error));
    EXPECT_EQ(y->tostring(), "14");
}

TEST(CollectionFunctions, InsertAndUnshift) {
    const OstrelObjectPtr v = list({number(1), number(2), number(3)});
    // Past the end the vector is padded so that the value lands at the index.
    EXPECT_EQ(callbuiltin("insert", {v, number(5), number(4)}).text, "5");
    // Slots 3 and 4 are the padding; an empty slot prints as nothing between its commas.
    EXPECT_EQ(v->tostring(), "[1,2,3,,,4]");
    // A text index is converted to a whole number by dropping the fraction: '1.9' gives 1, not 2,
    // and the 9 lands between 1 and 2.
    EXPECT_EQ(callbuiltin("insert", {v, text("1.9"), number(9)}).text, "1");
    EXPECT_EQ(callbuiltin("unshift", {v, number(0)}).text, "0");
    EXPECT_EQ(v->tostring(), "[0,1,9,2,3,,,4]");
    // unshift also turns a null variable into a vector, as push does.
    const OstrelObjectPtr empty = nullvalue();
    EXPECT_EQ(callbuiltin("unshift", {empty, text("a")}).text, "0");
    EXPECT_EQ(callbuiltin("length", {empty}).text, "1");
    // Index 'x' fails in the conversion to a number, while -1 converts and is then refused by
    // insert itself, hence the two messages. Index 0 is valid.
    expectcalls({
        {"insert",
         {list({}), number(-1), number(1)},
         "function insert(vector,index,value) requires a positive index number",
         true},
        {"insert",
         {text("abc"), number(0), number(1)},
         "function insert(vector,index,value) requires a vector",
         true},
        {"unshift",
         {text("abc"), number(1)},
         "function unshift(vector,value) requires a vector",
         true},
        {"insert", {list({}), text("x"), number(1)}, "long value expected", true},
        {"insert",
         {constant(nullvalue()), number(0), number(1)},
         "const object must not be changed",
         true},
    });
    // One index never grows a vector without bound.
    const CallOutcome huge = callbuiltin("insert", {list({}), number(INT64_C(1) << 40), number(1)});
    // Index 1099511627776 would need that many padding slots before the value. Only the refusal
    // and the presence of a message are checked, not the wording.
    EXPECT_FALSE(huge.ok);
    EXPECT_FALSE(huge.text.empty());
}

TEST(CollectionFunctions, InsertStoresACopy) {
    const OstrelObjectPtr v = list({});
    const OstrelObjectPtr x = number(5);
    // A nested vector is tried as well as a number, since copying just the outer object could
    // leave the inner elements shared.
    const OstrelObjectPtr inner = list({number(1)});
    ASSERT_TRUE(callbuiltin("insert", {v, number(0), x}).ok);
    ASSERT_TRUE(callbuiltin("unshift", {v, inner}).ok);
    std::string error;
    ASSERT_TRUE(x->assign(number(7), error));
    // inner now holds [1,2], yet the stored element must still print as [1]. It stands first
    // because unshift moved the 5 to slot 1.
    ASSERT_TRUE(inner->pushvectorelement(number(2), false, error));
    EXPECT_EQ(v->tostring(), "[[1],5]");
}

TEST(CollectionFunctions, ShiftAndPop) {
    const OstrelObjectPtr v = list({number(1), number(2), number(3)});
    // shift takes from the front and pop from the back, so [1,2,3] gives 1, then 3, and leaves
    // [2].
    EXPECT_EQ(callbuiltin("shift", {v}).text, "1");
    EXPECT_EQ(callbuiltin("pop", {v}).text, "3");
    EXPECT_EQ(v->tostring(), "[2]");
    // The element object itself comes back.
    const OstrelObjectPtr element = text("e");
    const OstrelObjectPtr w = makevectorobject({element}, true);
    // The data handlers are compared because an equal copy would have the same text and pass
    // unnoticed.
    EXPECT_EQ(callbuiltin("pop", {w}).value->getdatahandler(), element->getdatahandler());
    // Empty vectors, and slots left empty by padding, give null.
    const OstrelObjectPtr padded = list({});
    // Inserting at index 1 of an empty vector leaves slot 0 as padding. The shifts below thus meet
    // an empty slot, then the x, then a vector with nothing left, which gives null and no error.
    ASSERT_TRUE(callbuiltin("insert", {padded, number(1), text("x")}).ok);
    EXPECT_TRUE(callbuiltin("shift", {padded}).value->isnull());
    EXPECT_EQ(callbuiltin("shift", {padded}).text, "x");
    EXPECT_TRUE(callbuiltin("shift", {padded}).value->isnull());
    EXPECT_TRUE(callbuiltin("pop", {padded}).value->isnull());
    const OstrelObjectPtr nothing = nullvalue();
    EXPECT_TRUE(callbuiltin("pop", {nothing}).value->isnull());
    // Although there was nothing to pop, the null variable has become an empty vector. This is a
    // change to the variable, and the const null given to shift below is refused.
    EXPECT_EQ(nothing->getkind(), kindvector);
    expectcalls({
        {"pop", {text("abc")}, "vector expected", true},
        {"pop", {missing()}, "function pop(vector) requires a vector", true},
        {"shift", {text("abc")}, "function shift(vector) requires a vector", true},
        {"shift", {missing()}, "function shift(vector) requires a vector", true},
        {"shift", {constant(nullvalue())}, "const object must not be changed", true},
    });
}

TEST(CollectionFunctions, ClearEmptiesTheSharedData) {
    const OstrelObjectPtr v = list({number(1), number(2)});
    const OstrelObjectPtr alias = aliasof(v);
    const CallOutcome cleared = callbuiltin("clear", {v});
    EXPECT_TRUE(cleared.ok);
    // clear yields no value object at all, which differs from the null object that pop gives on an
    // empty vector.
    EXPECT_EQ(cleared.value, nullptr);
    EXPECT_EQ(v->tostring(), "[]");
    EXPECT_EQ(alias->tostring(), "[]");
    // The variable has a new empty vector of its own.
    ASSERT_TRUE(callbuiltin("push", {v, number(3)}).ok);
    // If clear had left both variables on the same data, the alias would read [3] here.
    EXPECT_EQ(alias->tostring(), "[]");

    const OstrelObjectPtr s = record({{"a", number(1)}});
    const OstrelObjectPtr salias = aliasof(s);
    ASSERT_TRUE(callbuiltin("clear", {s}).ok);
    EXPECT_EQ(callbuiltin("length", {s}).text, "0");
    EXPECT_EQ(callbuiltin("length", {salias}).text, "0");
    // Clearing keeps the kind: the structure stays a structure without members and does not fall
    // back to null.
    EXPECT_EQ(s->getkind(), kindstructure);

    const OstrelObjectPtr t = text("abc");
    ASSERT_TRUE(callbuiltin("clear", {t}).ok);
    EXPECT_EQ(t->tostring(), "");
    EXPECT_EQ(t->getkind(), kindsimple);
    // A null stays null under clear, whereas push, unshift and pop turn it into a vector.
    const OstrelObjectPtr n = nullvalue();
    ASSERT_TRUE(callbuiltin("clear", {n}).ok);
    EXPECT_TRUE(n->isnull());
    expectcalls({
        {"clear", {missing()}, "function clear(variable) requires a variable", true},
        {"clear", {constant(text("a"))}, "const object must not be changed", true},
    });
}

TEST(CollectionFunctions, SwapExchangesDataAndAliasesFollow) {
    const OstrelObjectPtr a = number(1);
    const OstrelObjectPtr b = list({text("x")});
    // The alias has to be taken before the swap, so that it holds the data a had at first.
    const OstrelObjectPtr aliasofa = aliasof(a);
    const CallOutcome swapped = callbuiltin("swap", {a, b});
    EXPECT_TRUE(swapped.ok);
    EXPECT_EQ(swapped.value, nullptr);
    EXPECT_EQ(a->tostring(), "['x']");
    EXPECT_EQ(a->getkind(), kindvector);
    EXPECT_EQ(b->tostring(), "1");
    // swap exchanges the data handlers of the two variables and does not rewrite the data. The
    // alias therefore keeps the handler with the 1, which now belongs to b, and no longer follows
    // a.
    EXPECT_EQ(aliasofa->getdatahandler(), b->getdatahandler());
}

TEST(CollectionFunctions, SwapRefusesBeforeChangingAnything) {
    // Each side is made const in turn, since swap writes to both. A check of the second side made
    // only after writing the first would leave a half-done exchange, which the two value checks
    // would show.
    for (int constantside = 0; constantside < 2; ++constantside) {
        const OstrelObjectPtr a = number(1);
        const OstrelObjectPtr b = number(2);
        (constantside == 0 ? a : b)->setconst(true);
        const CallOutcome outcome = callbuiltin("swap", {a, b});
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.text, "const object must not be changed");
        EXPECT_EQ(a->tostring(), "1");
        EXPECT_EQ(b->tostring(), "2");
    }
    expectcalls({
        {"swap", {missing(), number(1)}, "function swap requires references to variables", true},
        {"swap", {number(1), missing()}, "function swap requires references to variables", true},
    });
}

// The pushed element is its own copy whatever the value came from: the source changed
// afterwards leaves the element alone and the other way round, only pushreference shares.
TEST(CollectionFunctions, PushedElementsDoNotAliasTheirSource) {
    // Most scripts change both the source and the element after the push, so sharing in either
    // direction shows up. In the row with r =& x, the push copies 1, r = 3 then changes x through
    // the reference, and v[0] = 4 touches the element alone, giving [[4],3].
    expectscripts({
        {"var x = 7; var v = []; v.push(x); x = 9; v[0] += 1; [v, x]", "[[8],9]"},
        {"var s = 'ab'; var v = []; v.push(s); s += 'c'; v[0] += 'd'; [v, s]", "[['abd'],'abc']"},
        {"var x = 1; var r; r =& x; var v = []; v.push(r); r = 3; v[0] = 4; [v, x]", "[[4],3]"},
        {"var v = []; v.push(1 + 2); v.push('t' + 'u'); var e; v.push(e); v", "[3,'tu',]"},
        {"var a = [1, 2]; var v = []; v.push(a); a.push(3); v[0].push(4); [v, a]",
         "[[[1,2,4]],[1,2,3]]"},
        {"var s = { k: 1; }; var v = []; v.push(s); s.k = 2; v[0].m = 3; [v, s]",
         "[[{k: 1, m: 3}],{k: 2}]"},
        {"var w = [1, [2]]; var v = []; v.push(w[0]); v.push(w[1]); w[0] = 8; w[1].push(3); "
         "v[0] = 9; [v, w]",
         "[[9,[2]],[8,[2,3]]]"},
        {"var v = [1]; v.push(v[0]); v[0] = 2; v", "[2,1]"},
        {"var v = [1, [2]]; v.push(v[1]); v[1].push(3); v", "[1,[2,3],[2]]"},
        // The copy of the vector pushed into itself already holds its new slot.
        {"var v = [1]; v.push(v); v", "[1,[1,]]"},
        {"var x = 1; var v = []; pushreference(v, x); x = 2; v", "[2]"},
    });
}

TEST(CollectionFunctions, Scripts) {
    // Unassigned slots count towards the length: setting indexes 0, 2 and 3 gives 4. Popping an
    // emptied vector adds no text, hence 'y+x+'. An error carries the script name and the position
    // of the call, so insert after 'var v; ' is reported at column 8.
    expectscripts({
        {"isempty('abcdef'+'ghijklmnopqrst'+'uvwxyz')", "0"},
        {"var e; isempty(e)", "1"},
        {"var e; push(e, 'ja'); pop(e); isempty(e)", "1"},
        {"isempty({})", "0"},
        {"var e; var sizelist = e.size(); push(e, 'ja'); sizelist += '|'+e.size(); pop(e); "
         "sizelist += '|'+e.size(); sizelist",
         "0|1|0"},
        {"var x = 13; var e; pushreference(e, x); e.pop() = 14; x;", "14"},
        {"var x = 13; var e; pushreference(e, x); var j; j =& e.pop(); j=14; x;", "14"},
        {"var e = [ 1 .. 5 ]; var first = e.shift(); 'first='+first+' list='+e",
         "first=1 list=[2,3,4,5]"},
        {"var e = [ 1  ]; var s = shift(e); s = shift(e);", ""},
        {"var e = [ 1,2,3  ]; var s = unshift(e, 4); e;", "[4,1,2,3]"},
        {"var e = [ 1,2,3  ]; var s = insert(e, 2, 4); e;", "[1,2,4,3]"},
        {"var e = [ 1,2,3  ]; var s = insert(e, 5, 4); e;", "[1,2,3,,,4]"},
        {"var e = [ 1,2,3  ]; insert(e, 5, 4);", "5"},
        {"var arr; arr[0] = 1; arr[2] = 1; arr[3] = 2; length(arr)", "4"},
        {"var structure; structure['a'] = 1; structure['z'] = 26; length(structure)", "2"},
        {"var arr; push(arr, 'x'); push(arr, 'y'); arr;", "['x','y']"},
        {"var arr; push(arr, 'x'); push(arr, 'y'); var pop1 = pop(arr); var pop2 = pop(arr); "
         "var pop3 = pop(arr); pop1+'+'+pop2+'+'+pop3",
         "y+x+"},
        {"var arr; push(arr, 'x'); push(arr, 'y'); clear(arr); arr;", "[]"},
        {"var n; strlen([1,2]) + '|' + length('abc') + '|' + size(n)", "5|3|0"},
        // push, insert and unshift store copies; a later assignment leaves the vector alone.
        {"var v; var x = 1; push(v, x); insert(v, 0, x); unshift(v, x); x = 5; v;", "[1,1,1]"},
        // clear empties the data every alias sees.
        {"var v = [1,2]; var w; w =& v; clear(v); w;", "[]"},
        {"var a = 'A'; var b='B'; swap(a,b); a+b", "BA"},
        {"var a = { name: 'dorvik'; age:51;};  var b=[ 1,2,3]; swap(a,b); a+b",
         "[1,2,3]{age: 51, name: 'dorvik'}"},
        {"push('abc', 1)", "t Line 1 Col 1 function push requires a vector"},
        {"pop('abc')", "t Line 1 Col 1 vector expected"},
        {"shift('abc')", "t Line 1 Col 1 function shift(vector) requires a vector"},
        {"var v; insert(v, -1, 1)",
         "t Line 1 Col 8 function insert(vector,index,value) requires a positive index number"},
        {"unshift(1, 2)", "t Line 1 Col 1 function unshift(vector,value) requires a vector"},
    });
}

}  // namespace
}  // namespace ostrel::calltest
