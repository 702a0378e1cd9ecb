// The sort functions: the four text orders and their inverse twins, results that share the
// argument's elements, and compare functions that answer inconsistently, fail, or sort again
// while the outer sort runs. The merge sort itself is checked for stability, bounds and cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/tests/testsupport.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/mergesort.h"
#include "engine/sysfunctions/sortfunctions.h"
#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "engine/values/simplevalues.h"
#include "utility/stringbasics.h"

namespace ostrel::calltest {
namespace {

// Elements go in as text values even where they look like numbers, so a test on "10" and "9"
// exercises how each sort reads a text.
OstrelObjectPtr texts(const std::vector<const char*>& items) {
    OstrelObjectList values;
    for (const char* item : items) values.push_back(text(item));
    return makevectorobject(values, false);
}

// The sort's result as text, or the error text.
std::string sorted(const char* function, const std::vector<const char*>& items) {
    return callbuiltin(function, {texts(items)}).text;
}

// The expected order is built and printed the same way as the argument of the sort, so a
// comparison depends on the order of the elements and not on how a vector quotes or separates
// them.
std::string expected(const std::vector<const char*>& items) {
    return texts(items)->tostring();
}

TEST(SortFunctions, TextOrders) {
    EXPECT_EQ(sorted("sort", {"b", "a", "c"}), expected({"a", "b", "c"}));
    // Both texts read as integers here, so 9 comes before 10. The alphabetic order below compares
    // bytes, and '1' is less than '9'.
    EXPECT_EQ(sorted("sort", {"10", "9"}), expected({"9", "10"}));
    EXPECT_EQ(sorted("sortalphabetic", {"10", "9"}), expected({"10", "9"}));
    // Texts that are not numbers compare by byte in the standard order, so 'B' (0x42) precedes 'a'
    // (0x61). The numeric order folds case instead: b and B tie and keep the order they came in.
    EXPECT_EQ(sorted("sort", {"b", "B", "a"}), expected({"B", "a", "b"}));
    EXPECT_EQ(sorted("sortnumeric", {"b", "B", "a"}), expected({"a", "b", "B"}));
    EXPECT_EQ(sorted("sortignorecase", {"b", "B", "a"}), expected({"a", "b", "B"}));
    EXPECT_EQ(sorted("sortnumeric", {"1.5", "1.2", "1.25"}), expected({"1.2", "1.25", "1.5"}));
    // An integer and a decimal compare as doubles; blanks around a number are allowed.
    EXPECT_EQ(sorted("sort", {"10", " 5 ", "1.5", "-3"}), expected({"-3", "1.5", " 5 ", "10"}));
    // The empty text sorts first, and the byte 0xE4 sorts after the ASCII letters because the
    // bytes compare as unsigned values.
    EXPECT_EQ(sorted("sortalphabetic", {"b", "", "\xE4", "B"}), expected({"", "B", "b", "\xE4"}));
    // A and a tie and stay in input order; both are a prefix of ab and so precede it.
    EXPECT_EQ(sorted("sortignorecase", {"ab", "A", "a"}), expected({"A", "a", "ab"}));
    // Integers beyond a double's precision still compare exactly.
    EXPECT_EQ(sorted("sort", {"9007199254740993", "9007199254740992"}),
              expected({"9007199254740992", "9007199254740993"}));
}

// The inverse order comes from swapping the operands of each comparison, not from reversing a
// sorted result. The difference shows in ties: b, B, a stays as it is, whereas reversing the
// ascending a, b, B would give B, b, a.
TEST(SortFunctions, InverseSwapsTheOperandsAndStaysStable) {
    EXPECT_EQ(callbuiltin("inversesort", {list({number(1), number(3), number(2)})}).text,
              list({number(3), number(2), number(1)})->tostring());
    EXPECT_EQ(sorted("inversesortalphabetic", {"a", "c", "b"}), expected({"c", "b", "a"}));
    EXPECT_EQ(sorted("inversesortignorecase", {"b", "B", "a"}), expected({"b", "B", "a"}));
    // A number and a word compare as texts, and digits are below letters in ASCII, so the words
    // lead in the inverse order. 10 precedes 2 because that pair compares as numbers.
    EXPECT_EQ(sorted("inversesortnumeric", {"2", "b", "10", "B"}), expected({"b", "B", "10", "2"}));
    // With the operands swapped this compares 2 with 1, hence 1. A tie stays 0 in both directions,
    // which is what keeps the inverse sorts stable.
    EXPECT_EQ(comparesorttexts("1", "2", SortMode::standard, true), 1);
    EXPECT_EQ(comparesorttexts("a", "A", SortMode::ignorecase, true), 0);
}

TEST(SortFunctions, ResultSharesTheElementsAndTheArgumentKeepsItsOrder) {
    const OstrelObjectPtr b = text("b");
    const OstrelObjectPtr a = text("a");
    const OstrelObjectPtr vector = makevectorobject({b, a}, true);
    const CallOutcome outcome = callbuiltin("sort", {vector});
    // The value is dereferenced below, so a failed call has to end the test here.
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(vector->tostring(), expected({"b", "a"}));
    OstrelObjectPtr first;
    std::string error;
    ASSERT_TRUE(outcome.value->getvectorelement(0, first, error));
    // Equal data handler pointers show that the result holds the argument's own element and not an
    // equal copy. The vectors themselves must have different handlers, or sorting would have
    // reordered the argument.
    EXPECT_EQ(first->getdatahandler(), a->getdatahandler());
    EXPECT_NE(outcome.value->getdatahandler(), vector->getdatahandler());
}

TEST(SortFunctions, NullsErrorsAndPadding) {
    expectcalls({
        {"sort", {nullvalue()}, "[]"},
        {"inversesortnumeric", {missing()}, "[]"},
        {"sort", {text("abc")}, "function sortvector requires an vector variable", true},
        {"sortalphabetic", {record({})}, "function sortvector requires an vector variable", true},
    });
    // Slots left empty by padding sort as null values.
    const OstrelObjectPtr padded = list({});
    // Inserting at index 2 of an empty vector fills slots 0 and 1 with nothing, giving three
    // elements. The inverse sort then puts 'x' first and the two empty slots last, which print as
    // nothing between the separators.
    ASSERT_TRUE(callbuiltin("insert", {padded, number(2), text("x")}).ok);
    const CallOutcome outcome = callbuiltin("inversesort", {padded});
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value->tostring(), "['x',,]");
}

// The order of two texts as the plain readings give it: every test and conversion of the
// text made afresh, upper-cased copies made for every text.
int plaincompare(const std::string& first, const std::string& second, SortMode mode) {
    // One operand as the reference order sees it. The text is kept for numbers too, because a
    // number against a word falls back to comparing the texts.
    struct Reading {
        std::string text;
        bool number = false;
        bool integer = false;
        int64_t integervalue = 0;
        double doublevalue = 0;
    };
    // Reads one operand for the mode of the enclosing call. Alphabetic and ignorecase skip the
    // number tests altogether, and so does an empty text, which therefore compares as text.
    auto read = [mode](const std::string& text) {
        Reading r{text};
        std::string unused;
        if ((mode == SortMode::standard || mode == SortMode::numeric) && !text.empty()) {
            r.integer = islongtext(text);
            r.number = r.integer || isdoubletext(text);
            if (r.integer) texttolong(text, r.integervalue, unused);
            // Integers get a double value as well, so that 10 can be compared with 1.5.
            if (r.number) texttodouble(text, r.doublevalue, unused);
        }
        // Folding comes after the number tests, so these see the text as it was given. The
        // standard and alphabetic orders stay case-sensitive.
        if (mode == SortMode::numeric || mode == SortMode::ignorecase)
            vivuzaderez::makeupper(r.text);
        return r;
    };
    const Reading a = read(first);
    const Reading b = read(second);
    auto ordering = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Both operands must be numbers for a numeric comparison; 10 against 9a, for example, compares
    // as texts and comes first.
    if (a.number && b.number) {
        // Two integers compare as int64_t because doubles cannot tell all of them apart:
        // 9007199254740993 rounds to 9007199254740992 as a double, and the pair would wrongly tie.
        if (a.integer && b.integer) return ordering(a.integervalue, b.integervalue);
        return ordering(a.doublevalue, b.doublevalue);
    }
    // std::string::compare promises only the sign of its answer, so it is reduced to -1, 0 or 1;
    // the tests compare the results for equality.
    return ordering(a.text.compare(b.text), 0);
}

// Checks comparesorttexts against the slower reference plaincompare on random pairs, in all four
// modes and both directions.
TEST(SortFunctions, KeysMatchThePlainReadingsOnGeneratedTexts) {
    // A fixed seed gives the same texts in every run, so a mismatch can be reproduced.
    std::mt19937 random(31);
    // The characters are those numbers are written with, plus a few letters in both cases, so that
    // many texts are numbers or nearly so: signs, exponents, points and blanks in odd places.
    static const char alphabet[] = "0123456789-.eE +aZz";
    auto generate = [&random] {
        std::string text(random() % 24, ' ');
        // The subtraction leaves out the terminating null character of the array. Lengths run from
        // 0 to 23, so empty texts occur too.
        for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
        return text;
    };
    const SortMode modes[] = {SortMode::alphabetic, SortMode::numeric, SortMode::standard,
                              SortMode::ignorecase};
    for (int round = 0; round < 20000; ++round) {
        const std::string a = generate();
        // About one time in four the second text is a plain run of digits, which random characters
        // seldom produce at greater length.
        const std::string b = random() % 4 ? generate() : std::to_string(random() - INT32_MAX);
        for (const SortMode mode : modes) {
            ASSERT_EQ(comparesorttexts(a, b, mode, false), plaincompare(a, b, mode))
                << "'" << a << "' '" << b << "' mode " << static_cast<int>(mode);
            // The inverse answer must equal the reference with its operands exchanged, ties
            // included.
            ASSERT_EQ(comparesorttexts(a, b, mode, true), plaincompare(b, a, mode));
        }
    }
}

// Sorts the same 3000 texts once through the built-in function and once with std::stable_sort over
// plaincompare, then compares the printed vectors.
TEST(SortFunctions, SortNumericOfGeneratedNumbersMatchesAStableSortOfThePlainOrder) {
    std::mt19937 random(5);
    std::vector<std::string> items;
    for (int i = 0; i < 3000; ++i) {
        // The range is -1000 to 999, so negative numbers and duplicates both occur.
        const int64_t number = static_cast<int64_t>(random() % 2000) - 1000;
        // One item in five becomes a decimal by appending to its text, so -3 turns into -3.5. This
        // mixes integer and double comparisons in one sort.
        items.push_back(random() % 5 ? std::to_string(number) : std::to_string(number) + ".5");
    }
    OstrelObjectList values;
    // The argument is filled before items is sorted in place below; the other way round the sort
    // would be given input already in order.
    for (const std::string& item : items) values.push_back(text(item.c_str()));
    const CallOutcome outcome = callbuiltin("sortnumeric", {makevectorobject(values, false)});
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        return plaincompare(a, b, SortMode::numeric) < 0;
    });
    OstrelObjectList expectedvalues;
    for (const std::string& item : items) expectedvalues.push_back(text(item.c_str()));
    EXPECT_EQ(outcome.text, makevectorobject(expectedvalues, false)->tostring());
}

// The message shows two parameters even where the call passes an extra argument, as the
// inversesort row with 5 does. A single element or a null vector needs no comparison, so the
// unknown name goes unnoticed there.
TEST(SortFunctions, CompareFunctionThatCannotBeCalled) {
    // Until a compare function can be called the call fails, but only when a comparison runs.
    expectcalls({
        {"sort",
         {list({number(1), number(2)}), text("cmp")},
         "compare function cmp($$) not found",
         true},
        {"inversesort",
         {list({number(1), number(2)}), text("cmp"), number(5)},
         "compare function cmp($$) not found",
         true},
        {"sort", {list({number(1)}), text("cmp")}, "[1]"},
        {"inversesort", {nullvalue(), text("cmp")}, "[]"},
    });
}

// ---- Compare functions through a caller of our own ----

// The sort hands the context on to the caller, which does not need it.
OstrelContextBase* testcontext() {
    static OstrelContextBase context;
    return &context;
}

// What testcaller saw in its latest call. These are globals because testcaller is a plain function
// and has no object to keep them in; a later sort overwrites them, so a test reads them right
// after its own.
size_t lastargumentcount = 0;
std::string lastextra;
// Default-seeded, so the sequence of answers is the same in each run of the same tests, but it
// continues from one sort to the next.
std::mt19937 randomanswers;

// The conversion results are ignored because the tests pass numbers; a value that failed to
// convert would leave its error unreported here.
bool lessbyvalue(const OstrelObjectList& arguments) {
    double a = 0;
    double b = 0;
    std::string error;
    valuetodouble(arguments[0], a, error);
    valuetodouble(arguments[1], b, error);
    return a < b;
}

// Stands in for the call resolution when sorthandler needs an answer. The function name selects
// the behaviour: a proper order, an inconsistent one, a result of the wrong type, an exception, a
// sort within the sort, or a failed call.
bool testcaller(const std::string& name, OstrelObjectList& arguments, OstrelObjectPtr& result,
                std::string& error, OstrelContextBase& context, const ScriptPosition*, int32_t&,
                FunctionLookupCache*) {
    lastargumentcount = arguments.size();
    lastextra = arguments.size() > 2 ? arguments[2]->tostring() : "";
    if (name == "greater") {
        // Exchanging the arguments turns "less" into "greater", so larger values go first.
        result = makeboolobject(lessbyvalue({arguments[1], arguments[0]}));
    } else if (name == "random") {
        result = makeboolobject(randomanswers() % 2 == 0);
    } else if (name == "always") {
        result = makeboolobject(true);
    } else if (name == "word") {
        result = text("perhaps");
    } else if (name == "throws") {
        throw OstrelErrorException("thrown inside", "script", 3, 4);
    } else if (name == "nested") {
        // Sorts another vector with another compare function before it answers.
        OstrelObjectPtr inner;
        const OstrelObjectList innerarguments = {list({number(1), number(3), number(2)}),
                                                 text("greater")};
        // Uses the same caller again with another function name, while the outer sort is still
        // running. A wrong inner result fails this call and thereby the outer sort, so the test
        // notices it.
        if (!sorthandler(innerarguments[1], innerarguments, 2, SortMode::standard, false, inner,
                         error, &context, &testcaller) ||
            inner->tostring() != "[3,2,1]")
            return false;
        result = makeboolobject(lessbyvalue(arguments));
    } else {
        // This text does not reach the tests: sorthandler reports "compare function missing($$)
        // not found" instead.
        error = "no such function";
        return false;
    }
    return true;
}

// The outcome of one sort with a compare function; value is set for use only when ok is true, and
// text holds either the printed result or the error.
struct FunctionSort {
    bool ok = false;
    std::string text;
    OstrelObjectPtr value;
};

// Calls sorthandler directly so that testcaller can be passed in. The argument list has the layout
// of a script call: the vector, the function name, then the extra arguments, which start at index
// 2.
FunctionSort sortwith(const char* function, const OstrelObjectPtr& vector, bool inverse,
                      OstrelObjectList extra = {}) {
    OstrelObjectList arguments = {vector, text(function)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    FunctionSort outcome;
    std::string error;
    try {
        // If the compare function throws, this assignment does not happen and ok keeps its initial
        // false.
        outcome.ok = sorthandler(arguments[1], arguments, 2, SortMode::standard, inverse,
                                 outcome.value, error, testcontext(), &testcaller);
        outcome.text = outcome.ok ? outcome.value->tostring() : error;
    } catch (const OstrelErrorException& exception) {
        // As the dispatcher reports a non-fatal error.
        EXPECT_FALSE(exception.fatal);
        outcome.text = exception.getfulltext();
    }
    return outcome;
}

OstrelObjectPtr numbers(std::initializer_list<int64_t> values) {
    OstrelObjectList list;
    for (int64_t value : values) list.push_back(number(value));
    return makevectorobject(list, false);
}

TEST(SortFunctions, CompareFunctionDecidesAndGetsTheExtraArguments) {
    EXPECT_EQ(sortwith("greater", numbers({2, 3, 1}), false).text, "[3,2,1]");
    // Two arguments means just the pair being compared; the extra value below makes it three,
    // passed after the pair.
    EXPECT_EQ(lastargumentcount, 2u);
    EXPECT_EQ(sortwith("greater", numbers({2, 3, 1}), false, {number(5)}).text, "[3,2,1]");
    EXPECT_EQ(lastargumentcount, 3u);
    EXPECT_EQ(lastextra, "5");
    // Under inverse the answer is negated.
    EXPECT_EQ(sortwith("greater", numbers({2, 3, 1}), true).text, "[1,2,3]");
    EXPECT_EQ(sortwith("missing", numbers({2, 1}), false).text,
              "compare function missing($$) not found");
}

TEST(SortFunctions, CompareFunctionFailuresLeaveTheArgumentUntouched) {
    const OstrelObjectPtr vector = numbers({3, 1, 2});
    // The function answers with a text instead of a truth value, which ends the sort with an error
    // rather than counting as true or false.
    EXPECT_EQ(sortwith("word", vector, false).text,
              "compare function word($$) must return true if a < b");
    EXPECT_EQ(sortwith("throws", vector, false).text, "script Line 3 Col 4 thrown inside");
    // One vector went through both failed sorts, so this single check covers both.
    EXPECT_EQ(vector->tostring(), "[3,1,2]");
}

TEST(SortFunctions, InconsistentCompareFunctionsStillGiveAPermutation) {
    for (const char* function : {"random", "always"}) {
        // The sizes reach past the insertion runs of 8: 9 is one element more than a run and 17
        // one more than two runs, which leaves a last run of a single element. The even sizes, 2
        // and 1000, sort inversely.
        for (int64_t count : {2, 9, 17, 1000}) {
            OstrelObjectList elements;
            for (int64_t i = 0; i < count; ++i) elements.push_back(number(i));
            const OstrelObjectPtr vector = makevectorobject(elements, true);
            const FunctionSort outcome = sortwith(function, vector, count % 2 == 0);
            ASSERT_TRUE(outcome.ok) << outcome.text;
            OstrelObjectList result;
            std::string error;
            ASSERT_TRUE(outcome.value->getvectorelements(result, error));
            ASSERT_EQ(result.size(), elements.size());
            // Handler addresses identify the elements themselves, so a lost element or one that
            // appears twice shows up even if the values looked plausible. Both lists are sorted by
            // address since the order of the result is arbitrary here.
            std::vector<const OstrelDataHandler*> before;
            std::vector<const OstrelDataHandler*> after;
            for (size_t i = 0; i < result.size(); ++i) {
                before.push_back(elements[i]->getdatahandler().get());
                after.push_back(result[i]->getdatahandler().get());
            }
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(before, after) << function << " " << count;
        }
    }
}

TEST(SortFunctions, SortInsideACompareFunctionLeavesTheOuterSortAlone) {
    // The inner sorts run descending and the outer one ascending, so an inner function leaking
    // into the outer sort would disturb this result.
    EXPECT_EQ(sortwith("nested", numbers({5, 2, 4, 1, 3}), false).text, "[1,2,3,4,5]");
}

// ---- Script functions as compare functions, through the call resolution ----

// Registers name(a, b) or name(a, b, extra) whose body answers from the parameters.
void definecomparefunction(OstrelContextBase& context, const std::string& name, bool extra,
                           bool (*answer)(int64_t a, int64_t b, const std::string& extra)) {
    // The optional third parameter makes the function match calls with one extra argument.
    std::vector<std::string> parameters = {"a", "b"};
    if (extra) parameters.push_back("extra");
    registerfunction(
        context, name, parameters, std::vector<bool>(parameters.size(), false), false,
        testing::codenode([answer, extra](OstrelObjectPtr& result, OstrelContextBase& context) {
            // The body finds its operands by parameter name in the scope of the call, as a script
            // function would.
            int64_t a = 0;
            int64_t b = 0;
            std::string error;
            valuetolong(context.findvariable("a", true), a, error);
            valuetolong(context.findvariable("b", true), b, error);
            // The name is looked up only if the function was registered with that parameter.
            const std::string text = extra ? context.findvariable("extra", true)->tostring() : "";
            result = makeboolobject(answer(a, b, text));
        }));
}

// Calls a system function in the given context, so that compare functions registered there can be
// found. An error returned by the call becomes the text of the outcome; an exception would pass on
// to the test.
CallOutcome callin(OstrelContextBase& context, const std::string& name,
                   OstrelObjectList arguments) {
    CallOutcome outcome;
    std::string error;
    outcome.ok = callsystemfunction(name, arguments, outcome.value, error, context, nullptr);
    outcome.text = outcome.ok ? outcome.value->tostring() : error;
    return outcome;
}

TEST(SortFunctions, ScriptCompareFunctions) {
    OstrelContextBase context;
    definecomparefunction(context, "greater", false,
                          [](int64_t a, int64_t b, const std::string&) { return a > b; });
    definecomparefunction(context, "closerto", true,
                          [](int64_t a, int64_t b, const std::string& extra) {
                              // The extra argument arrives here as printed text and is turned back
                              // into a number.
                              const int64_t target = std::stoll(extra);
                              return std::abs(a - target) < std::abs(b - target);
                          });
    EXPECT_EQ(callin(context, "sort", {numbers({2, 3, 1}), text("greater")}).text, "[3,2,1]");
    EXPECT_EQ(callin(context, "inversesort", {numbers({2, 3, 1}), text("greater")}).text,
              "[1,2,3]");
    // The distances from 5 are 4, 4, 1 and 1 for 1, 9, 4 and 6. So 4 and 6 lead, and both tied
    // pairs keep their input order.
    EXPECT_EQ(callin(context, "sort", {numbers({1, 9, 4, 6}), text("closerto"), number(5)}).text,
              "[4,6,1,9]");
    // The name and count must match a function: greater takes no extra argument.
    EXPECT_EQ(callin(context, "sort", {numbers({2, 1}), text("greater"), number(5)}).text,
              "compare function greater($$) not found");
    // The depth is back at its base, so the calls of the compare functions, and the failed one
    // too, left no scope open.
    EXPECT_EQ(context.scopedepth(), 1);
}

// A sort keeps the function its first comparison reached, but a function registered by a
// comparison must be the one the following comparisons reach.
TEST(SortFunctions, AFunctionRegisteredWhileSortingIsCalledFromThen) {
    OstrelContextBase context;
    int fixedcalls = 0;
    const auto answer = [](OstrelObjectPtr& result, bool value) { result = makeboolobject(value); };
    // This node is the body of the function registered in the middle of the sort; its counter
    // shows how many comparisons reached it.
    const ExpressionPtr fixed =
        testing::codenode([&fixedcalls, answer](OstrelObjectPtr& result, OstrelContextBase&) {
            ++fixedcalls;
            answer(result, false);
        });
    // The variadic record answers once and then registers a two-parameter one, which a call
    // with two arguments reaches first.
    registerfunction(
        context, "compare", {}, {}, true,
        testing::codenode([fixed, answer](OstrelObjectPtr& result, OstrelContextBase& context) {
            registerfunction(context, "compare", {"a", "b"}, {false, false}, false, fixed);
            answer(result, false);
        }));
    // Both bodies answer false, meaning nothing is less than anything else, so a stable sort keeps
    // the input order whichever of them is called.
    EXPECT_EQ(callin(context, "sort", {numbers({3, 1, 2, 5, 4}), text("compare")}).text,
              "[3,1,2,5,4]");
    // Five elements take at least four comparisons.
    EXPECT_GE(fixedcalls, 3);
    EXPECT_EQ(context.scopedepth(), 1);
}

// ---- The merge sort ----

TEST(MergeSort, StableAndWithinNLogNComparisons) {
    std::mt19937 generator(7);
    // The sizes cover empty and single-element input, both sides of the run length 8, and 4097,
    // one more than a power of two, which needs a further merge pass for a single left-over
    // element.
    for (size_t count : {0, 1, 2, 7, 8, 9, 100, 4097}) {
        std::vector<std::pair<int, size_t>> items;
        // Ten different keys give many ties, and the second member records the original position.
        // The comparison ignores it, but the check for equality with the reference does not, so a
        // swapped tie is found.
        for (size_t i = 0; i < count; ++i)
            items.emplace_back(static_cast<int>(generator() % 10), i);
        std::vector<std::pair<int, size_t>> reference = items;
        std::stable_sort(reference.begin(), reference.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        size_t comparisons = 0;
        stablemergesort(items, [&comparisons](const auto& a, const auto& b) {
            ++comparisons;
            return a.first < b.first;
        });
        EXPECT_EQ(items, reference) << count;
        // Insertion runs of 8 cost at most 28 comparisons each, then one merge pass per level.
        size_t bound = count * 4;
        // For 100 elements the widths 8, 16, 32 and 64 add four passes, so the bound is 400 + 400
        // = 800. The 4 per element covers the runs, as 28 comparisons for 8 elements are 3.5 each.
        for (size_t width = 8; width < count; width *= 2) bound += count;
        EXPECT_LE(comparisons, bound) << count;
    }
}

TEST(MergeSort, NeverComparesOutsideTheRange) {
    std::mt19937 generator(11);
    for (size_t count : {3, 8, 33, 1000}) {
        std::vector<size_t> items(count);
        // Each value equals its index and lies below count, so a larger value in a comparison must
        // have been read from outside the vector.
        for (size_t i = 0; i < count; ++i) items[i] = i;
        stablemergesort(items, [&](size_t a, size_t b) {
            EXPECT_LT(a, count);
            EXPECT_LT(b, count);
            // True about one time in three regardless of the operands. Such answers would carry a
            // sort past its ends if it relied on a consistent order to stop its loops.
            return generator() % 3 == 0;
        });
        // Sorted again, the values must be 0 to count - 1, which shows that none was lost or
        // doubled.
        std::vector<size_t> check = items;
        std::sort(check.begin(), check.end());
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(check[i], i);
    }
}

TEST(SortFunctions, Scripts) {
// The values of a record in the order of its keys.
#define VALUES "var values = ['blue', 13, 5, 'Muerbel', 1967]; "
    // VALUES joins the literal after it and is 47 characters long, so the call behind it starts at
    // column 48, as the error row for missingcomparefunc expects; changing the macro changes that
    // number. In the row about shared elements, the first element of sortnumeric(w) is the 1 of w
    // itself, so assigning 99 to it turns [3,1,2] into [3,99,2], while s, assigned first, leaves v
    // alone.
    expectscripts({
        {VALUES "sort(values);", "[5,13,1967,'Muerbel','blue']"},
        {"sort([100,20,3])", "[3,20,100]"},
        {VALUES "sortalphabetic(values);", "[13,1967,5,'Muerbel','blue']"},
        {"sortalphabetic([100,20,3])", "[100,20,3]"},
        {VALUES "inversesort(values);", "['blue','Muerbel',1967,13,5]"},
        {"inversesort([100,20,3])", "[100,20,3]"},
        {VALUES "inversesortalphabetic(values);", "['blue','Muerbel',5,1967,13]"},
        {"inversesortalphabetic([100,20,3])", "[3,20,100]"},
        {VALUES "sortnumeric(values);", "[5,13,1967,'blue','Muerbel']"},
        {"sortnumeric([100,20,3])", "[3,20,100]"},
        // Numbers that arithmetic made (held without their text) among texts and doubles.
        {"var v = [3, 'a', 2 * 5, '10', 9 - 1, 1.5, 'B', 0 - 7]; sortnumeric(v) + '|' + "
         "sort(v) + '|' + sortalphabetic(v) + '|' + sortnumeric([20 * 5, 20, 3 + 0])",
         "[-7,1.5,3,8,10,10,'a','B']|[-7,1.5,3,8,10,10,'B','a']|[-7,1.5,10,10,3,8,'B','a']|"
         "[3,20,100]"},
        // Only numbers that arithmetic made: the result assigned owns its elements, while the
        // unassigned result still shares them with the argument.
        {"var v = []; for (var i = 0; i < 12; i++) v.push(i * 7 % 5 - 2); var s = sortnumeric(v); "
         "s[0] = 99; var w = [3, 1, 2]; sortnumeric(w)[0] = 99; "
         "(string)s + '|' + inversesortnumeric(v) + '|' + v + '|' + w",
         "[99,-2,-2,-1,-1,0,0,0,1,1,2,2]|[2,2,1,1,0,0,0,-1,-1,-2,-2,-2]|"
         "[-2,0,2,-1,1,-2,0,2,-1,1,-2,0]|[3,99,2]"},
        {VALUES "inversesortnumeric(values);", "['Muerbel','blue',1967,13,5]"},
        {"inversesortnumeric([100,20,3])", "[100,20,3]"},
        {VALUES "sortignorecase(values);", "[13,1967,5,'blue','Muerbel']"},
        {VALUES "inversesortignorecase(values);", "['Muerbel','blue',5,1967,13]"},
        {VALUES "values;", "['blue',13,5,'Muerbel',1967]"},
        {"function lessthan(a,b){ if (a == 'first') return true; return false; } "
         "sort(['second','first'],'lessthan');",
         "['first','second']"},
        {VALUES "sort(values,'missingcomparefunc');",
         "t Line 1 Col 48 compare function missingcomparefunc($$) not found"},
        {"sort([1], 'missingcomparefunc')", "[1]"},
        {"var usedop = 0; function less(a,b,op) { usedop = op; return a < b; } "
         "sort([3,1,2],'less', 'test') + '|'+usedop;",
         "[1,2,3]|test"},
        {"var compares = 0; var v; for (var i = 100; i >= 0; i--) v.push(i); function less(a,b) "
         "{ compares++; return a < b; } var s= sort(v,'less'); var result= 'correct'; for (var "
         "j = 0; j < 100; j++) if (s[j]+1 != s[j+1]) result= 'fail'; result + '|'+ (compares >= "
         "50 ? 'ok':'fail');",
         "correct|ok"},
        {"var compares = 0; var v; for (var i = 100; i >= 0; i--) v.push(i); function less(a,b) "
         "{ compares++; return a < b; } var s= inversesort(v,'less'); var result= 'correct'; "
         "for (var j = 0; j < 100; j++) if (s[j] != s[j+1]+1) result= 'fail'; result + '|'+ "
         "(compares >= 50 ? 'ok':'fail');",
         "correct|ok"},
        {"var list; list.sort();", "[]"},
        {"var list = []; list.sort();", "[]"},
        {"sort('abc')", "t Line 1 Col 1 function sortvector requires an vector variable"},
        // A compare function that calls everything less still gives every element once.
        {"function always(a,b) { return true; } var v = [1 .. 200]; var s = sort(v, 'always'); "
         "length(s) == 200 && (string)sortnumeric(s) == (string)v",
         "1"},
        // A sort inside a compare function leaves the outer sort's function alone.
        {"function inner(a,b) { return a > b; } function outer(a,b) { var t = sort([1,3,2], "
         "'inner'); return a < b; } (string)inversesort([2,1,3], 'outer') + sort([2,1,3], "
         "'outer')",
         "[3,2,1][1,2,3]"},
        // An error in the compare function leaves the argument as it was.
        {"function bad(a,b) { return 'perhaps'; } var v = [3,1,2]; var e; try { sort(v, 'bad'); "
         "} catch (e) { } v",
         "[3,1,2]"},
    });
#undef VALUES
}

}  // namespace
}  // namespace ostrel::calltest
