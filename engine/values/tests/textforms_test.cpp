// Text forms of values, and the guards against cycles and deep nesting in the
// text forms, the copies and the release of nested values.
#include <gtest/gtest.h>

#include "engine/values/nesting.h"
#include "engine/values/scripterror.h"
#include "engine/values/tests/testhandlers.h"

namespace ostrel {
namespace {

// Checks how values turn into text, and what happens when a value contains itself or is nested too
// deeply. The short builders make texts, vectors and structures for a table of samples. The guard
// tests then tie values into cycles or long chains by reference, since copying such values is the
// very operation that has to be refused. Cycles are broken by hand at the end of their test,
// because shared ownership alone would not release them.
OstrelObjectPtr text(const char* value) {
    return makestringobject(value, typetagnone);
}
OstrelObjectPtr vec(OstrelObjectList values) {
    return makevectorobject(values, false);
}
OstrelObjectPtr rec(const OstrelObjectMap& members) {
    return makestructureobject(members);
}

TEST(TextForms, Samples) {
    auto slotted = vec({makelongobject(1)});
    OstrelObjectPtr slot;
    std::string error;
    slotted->accessvectorelement(2, slot, error);  // slot 1 empty, slot 2 null

    // Vectors join their elements with a bare comma and structures with a comma and a space. Texts
    // that read as plain numbers stay unquoted, so "007" is bare while "+1", "1e3" and "1." are
    // quoted. Member names follow a stricter rule: 0 and three stand bare, but '-13' is quoted. An
    // empty or null slot prints as nothing, which gives "[1,,]" for three slots.
    const std::pair<OstrelObjectPtr, const char*> cases[] = {
        {vec({makelongobject(1), text("a b"), text("'")}), "[1,'a b','\\'']"},
        {rec({{"0", makelongobject(1)},
              {"1", makelongobject(2)},
              {"2", makelongobject(3)},
              {"3", makelongobject(4)},
              {"4", makelongobject(5)}}),
         "{0: 1, 1: 2, 2: 3, 3: 4, 4: 5}"},
        {rec({{"\n", text("newline")},
              {" ", text("space")},
              {"-13", text("minus13")},
              {"a,b", text("a and b")}}),
         "{'\\n': 'newline', ' ': 'space', '-13': 'minus13', 'a,b': 'a and b'}"},
        {rec({{"3", makelongobject(2019)},
              {"7", makelongobject(-3)},
              {"three", makelongobject(2020)}}),
         "{3: 2019, 7: -3, three: 2020}"},
        {vec({rec({{"a", makelongobject(3)}}), rec({{"b", makelongobject(4)}})}),
         "[{a: 3},{b: 4}]"},
        {rec({{"a", makelongobject(3)},
              {"b", makelongobject(2)},
              {"c", makelongobject(1)},
              {"variableargs", makelongvectorobject({4, 5, 6, 7, 8, 9, 10})}}),
         "{a: 3, b: 2, c: 1, variableargs: [4,5,6,7,8,9,10]}"},
        {vec({text("a \r\n"), text(" b\n"), text(" c\r\n"), text("\r\n"), text("d e")}),
         "['a \\r\\n',' b\\n',' c\\r\\n','\\r\\n','d e']"},
        {makeemptyobject(kindvector), "[]"},
        {makeemptyobject(kindstructure), "{}"},
        {slotted, "[1,,]"},
        {rec({{"a", nullptr}}), "{a: null}"},
        // Quoting rests on the text alone, whatever the tag.
        {vec({makestringobject("12", typetagstring), makedoubleobject(2.5), text("007"),
              makelongobject(-3), text("+1"), text("1e3"), text(" 1"), text(""), text("1.")}),
         "[12,2.500000,007,-3,'+1','1e3',' 1','','1.']"},
        {vec({text("\xE4\xF6\x80"), makestringobject(std::string("a\0b", 3), typetagnone)}),
         "['\xE4\xF6\\x80','a\\0b']"},
        {rec({{"\xE4", makelongobject(1)}, {"B", makelongobject(2)}, {"a", makelongobject(3)}}),
         "{B: 2, a: 3, '\xE4': 1}"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(value->tostring(), expected);
}

TEST(TextForms, PlainTextAndLiteralOfSimpleValues) {
    EXPECT_EQ(text("a b")->tostring(), "a b");
    // Quotes belong to the literal form; the plain text of a lone string has none, although the
    // same string is quoted inside a vector.
    EXPECT_EQ(text("a b")->toliteral(), "'a b'");
    EXPECT_EQ(makedoubleobject(2.5)->toliteral(), "2.500000");
    EXPECT_EQ(makenullobject()->toliteral(), "");
    // A vector with a single null element prints like an empty one, so the text form does not tell
    // the two apart.
    EXPECT_EQ(vec({makenullobject()})->toliteral(), "[]");
}

// A vector whose element shares the vector's own handler.
OstrelObjectPtr selfcontaining() {
    auto vector = vec({makelongobject(1)});
    OstrelObjectPtr element;
    std::string error;
    // Index 1 is one past the end, so the access adds a slot. Making that slot refer to the vector
    // then closes the cycle.
    vector->accessvectorelement(1, element, error);
    element->assignreference(vector, error);
    return vector;
}

void breakcycle(const OstrelObjectPtr& vector) {
    std::string error;
    // The range is far larger than the vector and is cut to its two elements. Dropping the second
    // one removes the reference that kept the vector alive.
    vector->removevectorelements(0, 100, error);
}

TEST(NestingGuard, CyclesPrintAMarkerAndRefuseCopies) {
    auto vector = selfcontaining();
    EXPECT_EQ(vector->tostring(), "[1,...]");
    // The debug text must come to an end on a cycle as well, and it counts both slots.
    EXPECT_NE(vector->debuginfo().find("SIZE=2"), std::string::npos);
    try {
        vector->duplicate();
        ADD_FAILURE() << "no exception";
    } catch (const OstrelErrorException& e) {
        EXPECT_STREQ(e.what(), "value contains itself");
    }
    OstrelObjectPtr copy;
    std::string error;
    // The building function reports the cycle by its return value and error text, where
    // duplicate() throws.
    EXPECT_FALSE(buildrvalueobject(vector, copy, error));
    EXPECT_EQ(error, "value contains itself");
    auto target = makenullobject();
    EXPECT_THROW(target->assign(vector, error), OstrelErrorException);
    // The refused assignment must leave its target as it was, not half filled.
    EXPECT_TRUE(target->isnull());

    // The same through a structure member.
    auto structure = makeemptyobject(kindstructure);
    OstrelObjectPtr member;
    structure->accessstructuremember("me", member, error);
    member->assignreference(structure, error);
    EXPECT_EQ(structure->tostring(), "{me: ...}");
    EXPECT_THROW(structure->duplicate(), OstrelErrorException);
    EXPECT_THROW(castrvalueobject(structure), OstrelErrorException);

    // Cycles leak by design of shared ownership; break them for the test.
    breakcycle(vector);
    structure->removestructuremember("me", error);
}

// A chain of vectors nested `depth` deep, built by reference so that no copy
// is involved.
OstrelObjectPtr nested(int depth) {
    auto inner = makeemptyobject(kindvector);
    std::string error;
    // Each round wraps the chain in one more vector, so `depth` rounds give depth + 1 vectors, the
    // innermost of them empty.
    for (int i = 0; i < depth; ++i) {
        auto outer = makeemptyobject(kindvector);
        outer->pushvectorelement(inner, true, error);
        inner = outer;
    }
    return inner;
}

TEST(NestingGuard, DeepValuesAreCutNotOverflowed) {
    // One less than the limit makes exactly `maxvaluenesting` vectors, the deepest value that
    // still prints and copies whole.
    auto shallow = nested(maxvaluenesting - 1);
    EXPECT_EQ(shallow->tostring().find("..."), std::string::npos);
    EXPECT_NO_THROW(shallow->duplicate());
    EXPECT_NO_THROW(castrvalueobject(shallow));

    auto deep = nested(maxvaluenesting + 500);
    const std::string printed = deep->tostring();
    EXPECT_EQ(printed.substr(0, 3), "[[[");
    EXPECT_NE(printed.find("[...]"), std::string::npos);
    // The text has `maxvaluenesting` opening brackets, as many closing ones and three dots. With a
    // limit of 4 it would be "[[[[...]]]]", which is 2 * 4 + 3 = 11 characters.
    EXPECT_EQ(printed.size(), size_t(2 * maxvaluenesting + 3));
    try {
        deep->duplicate();
        ADD_FAILURE() << "no exception";
    } catch (const OstrelErrorException& e) {
        EXPECT_STREQ(e.what(), "value nested too deeply");
    }
    EXPECT_THROW(castrvalueobject(deep), OstrelErrorException);
}

TEST(NestingGuard, ReleasingAVeryDeepValueDoesNotRecurse) {
    // Deep enough to overflow the stack if every level were released by a
    // nested destructor call.
    auto deep = nested(100000);
    // This drops the last holder of the outermost vector, so the whole chain is released here.
    deep.reset();
    auto structure = makeemptyobject(kindstructure);
    std::string error;
    for (int i = 0; i < 100000; ++i) {
        auto outer = makeemptyobject(kindstructure);
        // Insertion stores the object itself, so building the chain copies nothing and the nesting
        // guard does not step in.
        outer->insertstructuremember("m", structure, error);
        structure = outer;
    }
    structure.reset();
    // There is no value to compare: the test passes by getting here without running out of stack.
    SUCCEED();
}

}  // namespace
}  // namespace ostrel
