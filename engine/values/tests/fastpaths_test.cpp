// The value layer's shortcuts against the plain paths they stand for, on generated inputs: the
// number classification a text handler keeps against a fresh scan after every kind of text
// write, a number held without its text against the text, and the take-over of a fresh vector
// against its r-value copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {
namespace {

// Mostly digits, so that long, double and neither all come up, and texts of more than 19
// digits (past the canonical integer) as well.
std::string randomtext(std::mt19937& random) {
    static const char alphabet[] = "0123456789000000000-.eE +xa";
    std::uniform_int_distribution<size_t> length(0, 25);
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    return text;
}

void expectfreshclassification(OstrelObjectStringHandler& handler, int step) {
    const std::string text = handler.textref();
    SCOPED_TRACE("step " + std::to_string(step) + " text '" + text + "'");
    // Asked twice: the second answer comes from what the first one kept.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(handler.textisnumber(), isnumbertext(text));
        EXPECT_EQ(handler.textislong(), islongtext(text));
        EXPECT_EQ(handler.textisdouble(), isdoubletext(text));
    }
}

TEST(FastPaths, KeptClassificationMatchesAFreshScanAfterEveryWrite) {
    std::mt19937 random(20240607);
    auto handler = std::make_shared<OstrelObjectStringHandler>("12");
    const OstrelObject value(handler);
    std::string error;
    for (int step = 0; step < 20000; ++step) {
        switch (random() % 7) {
        case 0: handler->setstring(randomtext(random), error); break;
        case 1: handler->assigntext(randomtext(random), typetagnone); break;
        case 2: {
            const std::string text = randomtext(random);
            handler->assigntext(text, typetagnone);
            break;
        }
        case 3: {
            // What appending does: the text moved out, extended and put back.
            std::string text = handler->taketext();
            handler->assigntext(text + randomtext(random), typetagnone);
            break;
        }
        case 4: handler->assignlong(static_cast<int64_t>(random()) - INT32_MAX); break;
        case 5: handler->normalize(); break;
        default: handler->clear(error); break;
        }
        // Which question comes first must not matter.
        if (random() % 2) {
            expectfreshclassification(*handler, step);
        } else {
            // Through the value, where the tag may answer first: as a new value over the same
            // text and tag answers, which has nothing kept.
            const OstrelObject fresh(std::make_shared<OstrelObjectStringHandler>(
                handler->textref(), handler->tagvalue()));
            EXPECT_EQ(value.isdouble(), fresh.isdouble()) << handler->textref();
            EXPECT_EQ(value.islong(), fresh.islong()) << handler->textref();
            EXPECT_EQ(value.isnumber(), fresh.isnumber()) << handler->textref();
        }
    }
}

TEST(FastPaths, ExtremeLongsAreClassifiedLikeTheirText) {
    for (const int64_t number : {INT64_MIN, INT64_MAX, int64_t{0}, int64_t{-1}}) {
        OstrelObjectStringHandler handler;
        handler.assignlong(number);
        EXPECT_EQ(handler.textislong(), islongtext(handler.textref()));
        EXPECT_EQ(handler.textisdouble(), isdoubletext(handler.textref()));
    }
}

// A handler that holds a number instead of its text against the text it stands for: after
// every kind of write, copy and read, the text it gives is the text a plain handler that was
// always given texts holds, and a number it claims to know is the number of that text.
TEST(FastPaths, NumberHeldWithoutTextGivesTheTextItStandsFor) {
    std::mt19937 random(4711);
    const auto randomnumber = [&random]() -> int64_t {
        switch (random() % 4) {
        case 0: return INT64_MIN + static_cast<int64_t>(random() % 3);
        case 1: return INT64_MAX - static_cast<int64_t>(random() % 3);
        default: return static_cast<int64_t>(random() % 2001) - 1000;
        }
    };
    auto handler = std::make_shared<OstrelObjectStringHandler>("1");
    std::string expected = "1";
    ValueTypeTag expectedtag = typetagnone;
    std::string error;
    for (int step = 0; step < 20000; ++step) {
        switch (random() % 8) {
        case 0: {
            const int64_t number = randomnumber();
            handler->assignlong(number);
            expected = std::to_string(number);
            expectedtag = typetaglong;
            break;
        }
        case 1: {
            // Texts that read as numbers, some of them not in canonical form.
            static const char* const texts[] = {"42",
                                                "042",
                                                "-0",
                                                "0",
                                                "-17",
                                                "+5",
                                                " 7",
                                                "1.50",
                                                "9223372036854775807",
                                                "9223372036854775808"};
            expected = texts[random() % std::size(texts)];
            handler->setstring(expected, error);
            break;
        }
        case 2: {
            int64_t number = 0;
            if (handler->readlong(number)) {
                EXPECT_EQ(std::to_string(number), expected);
            }
            break;
        }
        case 3: {
            // Copied into another handler, by value and by taking over.
            OstrelObjectStringHandler other;
            other.assignfrom(*handler, random() % 2 == 0);
            EXPECT_EQ(other.textref(), expected);
            EXPECT_EQ(other.tagvalue(), expectedtag);
            handler->assignfrom(other, true);
            break;
        }
        case 4: {
            OstrelObjectPtr copy;
            ASSERT_TRUE(handler->castrvalue(copy, error));
            EXPECT_EQ(copy->tostring(), expected);
            EXPECT_EQ(copy->gettypetag(), expectedtag);
            EXPECT_EQ(handler->duplicate()->tostring(), expected);
            break;
        }
        case 5: {
            OstrelObjectStringHandler plain(expected, expectedtag);
            plain.normalize();
            handler->normalize();
            expected = plain.textref();
            break;
        }
        case 6: {
            expectedtag = random() % 2 ? typetagstring : typetagnone;
            handler->settypetag(expectedtag);
            break;
        }
        default: {
            std::string taken = handler->taketext();
            EXPECT_EQ(taken, expected);
            handler->assigntext(std::move(taken), expectedtag);
            break;
        }
        }
        ASSERT_EQ(handler->textref(), expected) << "step " << step;
        ASSERT_EQ(handler->tagvalue(), expectedtag) << "step " << step;
        int64_t known = 0;
        if (handler->knownlong(known)) {
            ASSERT_EQ(std::to_string(known), expected);
        }
        EXPECT_EQ(handler->textislong(), islongtext(expected));
        EXPECT_EQ(handler->textisdouble(), isdoubletext(expected));
    }
}

// A fresh vector of random make-up: plain texts only it holds, texts a second vector shares,
// nested vectors, null values and empty slots.
OstrelObjectPtr randomvector(std::mt19937& random, OstrelObjectList& sharedelsewhere) {
    auto handler = std::make_shared<OstrelObjectVectorHandler>();
    const size_t count = random() % 12;
    for (size_t i = 0; i < count; ++i) {
        switch (random() % 5) {
        case 0: handler->appendelement(makestringobject(randomtext(random), typetagnone)); break;
        case 1: {
            OstrelObjectPtr shared = makestringobject(randomtext(random), typetagstring);
            sharedelsewhere.push_back(shared);
            handler->appendelement(std::move(shared));
            break;
        }
        case 2: {
            // The element shares its handler with a value held elsewhere.
            OstrelObjectPtr original = makestringobject(randomtext(random), typetagnone);
            auto element = std::make_shared<OstrelObject>(kindnull);
            std::string error;
            element->assignreference(original, error);
            sharedelsewhere.push_back(original);
            handler->appendelement(std::move(element));
            break;
        }
        case 3:
            handler->appendelement(makevectorobject({makestringobject("1", typetagnone)}, false));
            break;
        default: handler->appendelement(random() % 2 ? makenullobject() : nullptr); break;
        }
    }
    return std::make_shared<OstrelObject>(std::move(handler));
}

TEST(FastPaths, TakenOverVectorEqualsItsCopyAndSharesNothing) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        OstrelObjectList elsewhere;
        OstrelObjectPtr fresh = randomvector(random, elsewhere);
        const OstrelObjectPtr copy = castrvalueobject(fresh);
        const std::string before = copy->toliteral();
        const OstrelObjectPtr taken = takervalueobject(std::move(fresh));
        ASSERT_EQ(taken->toliteral(), before);
        EXPECT_FALSE(taken->islvalue());
        int64_t size = 0;
        std::string error;
        ASSERT_TRUE(taken->vectorsize(size, error));
        for (int64_t i = 0; i < size; ++i) {
            OstrelObjectPtr element;
            OstrelObjectPtr copied;
            ASSERT_TRUE(taken->getvectorelement(i, element, error));
            ASSERT_TRUE(copy->getvectorelement(i, copied, error));
            ASSERT_TRUE(element);
            EXPECT_EQ(element->islvalue(), copied->islvalue());
            EXPECT_EQ(element->gettypetag(), copied->gettypetag());
            // Writing an element changes nothing that anyone else holds.
            if (element->getkind() == kindsimple) element->setstring("changed", error);
        }
        for (const OstrelObjectPtr& other : elsewhere) EXPECT_NE(other->tostring(), "changed");
    }
}

TEST(FastPaths, SharedOrNamedVectorIsCopied) {
    OstrelObjectPtr held = makevectorobject({makestringobject("a", typetagnone)}, false);
    const OstrelObjectPtr holder = held;
    const OstrelObjectPtr copy = takervalueobject(std::move(held));
    EXPECT_NE(copy->getdatahandler(), holder->getdatahandler());

    OstrelObjectPtr named = makevectorobject({makestringobject("a", typetagnone)}, false);
    named->setname("v");
    const OstrelDataHandler* handler = named->getdatahandler().get();
    EXPECT_NE(takervalueobject(std::move(named))->getdatahandler().get(), handler);
}

}  // namespace
}  // namespace ostrel
