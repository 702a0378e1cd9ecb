// The defaults of the data-handler interface and the generic list read and pop.
#include <gtest/gtest.h>

#include "engine/values/tests/testhandlers.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {
namespace {

using testing::BareHandler;

// Pins down what a data handler answers for operations it does not support. Failing calls return
// false and put a fixed text into the error argument, and the tests compare that text exactly, so
// rewording a message breaks them. A table of small calls covers the operations that share the
// result and error form. The later tests look at lists, tags and debug text, and at pop on a text
// handler. Each test builds its own handlers, so no state passes between them.
TEST(DataHandlerDefaults, UnsupportedOperationsNameThemselves) {
    BareHandler handler;
    OstrelObjectPtr result = makenullobject();
    std::string error;
    int64_t size = 7;
    // Size starts at 7, so finding 0 afterwards shows that the failing call writes its
    // out-parameter instead of leaving it alone.
    EXPECT_FALSE(handler.vectorsize(size, error));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(error, "vectorsize not implemented");

    // Lambdas without captures convert to plain function pointers, which lets operations with
    // different parameter lists share one table. A lambda that captured something would not
    // compile here.
    struct Case {
        const char* message;
        bool (*call)(BareHandler&, OstrelObjectPtr&, std::string&);
    };
    const Case cases[] = {
        {"accessstructuremember not implemented",
         [](BareHandler& h, OstrelObjectPtr& r, std::string& e) {
             return h.accessstructuremember("a", r, e);
         }},
        {"getstructuremember not implemented",
         [](BareHandler& h, OstrelObjectPtr& r, std::string& e) {
             return h.getstructuremember("a", r, e);
         }},
        {"insertstructuremember not implemented",
         [](BareHandler& h, OstrelObjectPtr& r, std::string& e) {
             return h.insertstructuremember("a", r, e);
         }},
        {"removestructuremember not implemented",
         [](BareHandler& h, OstrelObjectPtr&, std::string& e) {
             return h.removestructuremember("a", e);
         }},
        {"accessvectorelement not implemented",
         [](BareHandler& h, OstrelObjectPtr& r, std::string& e) {
             return h.accessvectorelement(0, r, e);
         }},
        {"pushvectorelement not implemented",
         [](BareHandler& h, OstrelObjectPtr& r, std::string& e) {
             return h.pushvectorelement(r, false, e);
         }},
        {"getvectorelement not implemented",
         [](BareHandler& h, OstrelObjectPtr& r, std::string& e) {
             return h.getvectorelement(0, r, e);
         }},
        {"insertvectorelement not implemented",
         [](BareHandler& h, OstrelObjectPtr& r, std::string& e) {
             return h.insertvectorelement(0, r, e);
         }},
        {"removevectorelement not implemented",
         [](BareHandler& h, OstrelObjectPtr&, std::string& e) {
             return h.removevectorelements(0, 1, e);
         }},
        {"getstring not implemented",
         [](BareHandler& h, OstrelObjectPtr&, std::string& e) {
             std::string t;
             return h.getstring(t, e);
         }},
        {"setstring not implemented",
         [](BareHandler& h, OstrelObjectPtr&, std::string& e) { return h.setstring("x", e); }},
        {"pop() requires a vector", [](BareHandler& h, OstrelObjectPtr& r,
                                       std::string& e) { return h.popvectorelement(r, e); }},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.message);
        // The push and insert cases take result as their input and other cases may empty it, so
        // each round starts with a new null value. Clearing error makes an operation that sets no
        // message show up as an empty text.
        result = makenullobject();
        error.clear();
        EXPECT_FALSE(testcase.call(handler, result, error)) << testcase.message;
        EXPECT_EQ(error, testcase.message);
    }
    // Reads that fail leave no result behind.
    EXPECT_FALSE(handler.getvectorelement(0, result, error));
    // The check is on the pointer itself: a null value from makenullobject is a non-empty pointer
    // and would fail it.
    EXPECT_FALSE(result);
}

TEST(DataHandlerDefaults, FieldListIsNotTouchedButElementListIsEmptied) {
    BareHandler handler;
    std::string error;
    // The entry must survive the failed call, so a caller that reuses a list cannot count on this
    // default to clear it.
    std::vector<std::string> names = {"kept"};
    EXPECT_FALSE(handler.getstructurefields(names, error));
    EXPECT_EQ(error, "getstructurefields not implemented");
    EXPECT_EQ(names, std::vector<std::string>{"kept"});

    OstrelObjectList list = {makenullobject()};
    EXPECT_FALSE(handler.getvectorelements(list, error));
    // The list read fails at its size query, so the message names vectorsize and not the list
    // read.
    EXPECT_EQ(error, "vectorsize not implemented");
    EXPECT_TRUE(list.empty());
}

TEST(DataHandlerDefaults, TagsShapesAndDebugText) {
    BareHandler handler;
    // Starts with a tag other than the expected one, so typetagnone must come from the call.
    ValueTypeTag tag = typetaglong;
    EXPECT_TRUE(handler.gettypetag(tag));
    EXPECT_EQ(tag, typetagnone);
    EXPECT_FALSE(handler.settypetag(typetagstring));
    EXPECT_FALSE(handler.islive() || handler.isstructure() || handler.isvector() ||
                 handler.isstring() || handler.copyreference());
    // The debug text is the prefix followed by the handler's text, which is empty here; the text
    // handler holding abc gives "DATA: abc".
    EXPECT_EQ(handler.debuginfo(), "DATA: ");
    EXPECT_EQ(handler.tostring(), "");

    // Vector and structure handlers keep the tag defaults too.
    OstrelObjectVectorHandler vector;
    EXPECT_TRUE(vector.gettypetag(tag));
    EXPECT_EQ(tag, typetagnone);
    EXPECT_FALSE(vector.settypetag(typetaglong));
    EXPECT_TRUE(vector.gettypetag(tag));
    EXPECT_EQ(tag, typetagnone);
}

TEST(DataHandlerDefaults, GenericPopOnStringHandler) {
    OstrelObjectStringHandler text("abc");
    OstrelObjectPtr result;
    std::string error;
    // A text handler gets the same pop message as the bare handler, not a "not implemented" one.
    EXPECT_FALSE(text.popvectorelement(result, error));
    EXPECT_EQ(error, "pop() requires a vector");
    EXPECT_EQ(text.debuginfo(), "DATA: abc");
}

}  // namespace
}  // namespace ostrel
