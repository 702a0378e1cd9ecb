// loadlibrary, freelibrary and calllibrary over the fixture library with one function of each
// shape: every shape by handle and by path, every prototype error, the handle table and the
// command permission.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/sysfunctions/nativecallfunctions.h"
#include "engine/testsupport/scriptrun.h"
#include "platform/tests/plantedfolder.h"

namespace ostrel {
namespace {

using testing::CapturingContext;
using testing::runtestscript;

// The path is a macro that the build has to define as a string literal.
const std::string fixture = OSTREL_NATIVECALLFIXTURE;

// A context that may start commands, as the console's may.
class PermittingContext final : public CapturingContext {
public:
    // Grants every command and clears the error text, so a refusal in these tests comes from the
    // library functions and not from the permission.
    bool checkexecutecommand(const std::string&, std::string& error) override {
        error.clear();
        return true;
    }
};

// The run of a script in a fresh permitting context.
testing::ScriptRun runpermitted(const std::string& script) {
    // The context ends with this call, so each script has to load the library itself; no handle is
    // carried from one run to the next.
    PermittingContext context;
    return runtestscript(context, script);
}

// Nothing is escaped: the text must not hold a quote or a backslash, or the script literal would
// end early or change.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

TEST(NativeCalls, EveryShapeByHandleAndByPath) {
    const std::string load = "var h = loadlibrary(" + quoted(fixture) + ");";
    // Both spellings of the empty parameter list must reach the same loaded library, which keeps
    // the count between calls.
    EXPECT_EQ(runpermitted(load + "calllibrary(h, 'void fixture_touch()'); "
                                  "calllibrary(h, 'void fixture_touch( )'); "
                                  "calllibrary(h, 'int fixture_touches()')")
                  .text(),
              "2");
    // The value needs more than 32 bits. Cut to an int it would be 4886718345 - 4294967296 =
    // 591751049, so the row proves the full width of a returned handle.
    EXPECT_EQ(runpermitted(load + "calllibrary(h, 'HANDLE fixture_handle()')").text(),
              "4886718345");
    EXPECT_EQ(runpermitted(load + "calllibrary(h, 'int fixture_negate(int)', 42)").text(), "-42");
    // Four parameters of mixed kinds show that each argument arrives in its own place, with a wide
    // handle in front of two texts and an int.
    EXPECT_EQ(runpermitted(load + "calllibrary(h, 'int fixture_measure(HANDLE, const char*, "
                                  "LPCTSTR, UINT)', 4886718345, 'abc', 'de', 10)")
                  .text(),
              "1015");
    // By path the library is opened for the one call.
    EXPECT_EQ(
        runpermitted("calllibrary(" + quoted(fixture) + ", 'int fixture_negate(int)', -7)").text(),
        "7");
    // Freeing 0 or an unknown number is silently accepted; otherwise the script would never reach
    // its final 1.
    EXPECT_EQ(runpermitted(load + "freelibrary(h); freelibrary(0); freelibrary(999); 1").text(),
              "1");
}

// The script names the library itself: a system library by its soname, and any file, except
// through a link another user put in a shared folder.
TEST(NativeCalls, ALibraryIsNotLoadedThroughAnotherUsersLinkInASharedFolder) {
    // A bare soname is left to the loader's own search. This check stands before the skip, so it
    // also runs without root.
    EXPECT_EQ(runpermitted("loadlibrary('libc.so.6') != 0").text(), "1");
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link another owner";
    testing::PlantedFolder planted;
    // Both links lead to the same library and differ only in their owner: this one belongs to
    // another user, the next to root, who runs the test. A refusal of the first alone therefore
    // depends on who made the link.
    planted.link("hers.so", fixture);
    planted.link("own.so", fixture, 0);
    EXPECT_NE(runpermitted("loadlibrary(" + quoted(planted.file("hers.so")) + ")")
                  .error.find("loading library failed: " + planted.file("hers.so")),
              std::string::npos);
    EXPECT_EQ(runpermitted("var h = loadlibrary(" + quoted(planted.file("own.so")) +
                           "); calllibrary(h, 'int fixture_negate(int)', 5)")
                  .text(),
              "-5");
}

// The rows also fix the order of the checks. Most pass no arguments, yet a malformed prototype or
// an unknown type is reported before the missing arguments are counted.
TEST(NativeCalls, PrototypeErrors) {
    // The arguments are pasted in right after the prototype, so they bring their own leading
    // comma; the message needs to be only a part of the error.
    struct Case {
        const char* prototype;
        const char* arguments;
        const char* message;
    };
    // Type names must match to the letter: 'const char *' with a blank, 'handle' in lower case and
    // 'int value' with a name are all unknown. In parameters void counts as one known type, so the
    // row passes one argument to get beyond the count and fail on the shape. The last row passes
    // 2147483648, one more than a 32-bit int holds, and expects the error to name it.
    const Case cases[] = {
        {"int fixture_negate", "",
         "prototype for library function call missing e.g. int funcname(int)"},
        {"(int) fixture_negate", "", "prototype for library function call missing"},
        {"int fixture_negate)(", "", "prototype for library function call missing"},
        {"int fixture_negate(int) x", "",
         "prototype for library function must end after ) e.g. int funcname(int, const char*)"},
        {"fixture_negate(int)", "",
         "prototype for library function missing return type and function name e.g. int "
         "funcname(int, const char*)"},
        {"int* fixture_negate(int)", "",
         "prototype for library function has unknown return type e.g. int funcname(int, const "
         "char*)"},
        {"int fixture_measure(HANDLE, const char *, LPCTSTR, UINT)", "",
         "prototype for library function contains unknown parameter type: const char *"},
        {"int fixture_negate(handle)", "",
         "prototype for library function contains unknown parameter type: handle"},
        {"int fixture_negate(int value)", "",
         "prototype for library function contains unknown parameter type: int value"},
        {"int fixture_negate(int)", "",
         "library call parameters count does not match the prototype parameters count: int "
         "fixture_negate(int)"},
        {"int fixture_touches(void)", ", 1",
         "library prototype not supported: int fixture_touches(void)"},
        {"void fixture_negate(int)", ", 1",
         "library prototype not supported: void fixture_negate(int)"},
        {"char fixture_touches()", "", "library prototype not supported: char fixture_touches()"},
        {"int fixture_absent()", "", "function not found in library: int fixture_absent()"},
        {"int fixture_negate(int)", ", 2147483648", "2147483648"},
    };
    for (const Case& testcase : cases) {
        const std::string script = "calllibrary(" + quoted(fixture) + ", " +
                                   quoted(testcase.prototype) + testcase.arguments + ")";
        const testing::ScriptRun run = runpermitted(script);
        EXPECT_TRUE(run.failed) << script;
        // A search rather than a comparison, as the error also carries the script position.
        EXPECT_NE(run.error.find(testcase.message), std::string::npos) << script << "\n"
                                                                       << run.error;
    }
}

// The system's loader would take an empty name for the running program itself.
TEST(NativeCalls, AnEmptyOrNullNameLoadsNothing) {
    // getpid and abs exist in the running program, so if an empty name were opened these calls
    // would succeed instead of failing. Null must behave like the empty text.
    for (const std::string script :
         {"loadlibrary('')", "calllibrary('', 'int getpid()')",
          "calllibrary(null, 'int abs(int)', -7)", "calllibrary('', 'void fixture_touch()')"}) {
        // The whole error is compared here: nothing follows the colon because the name is empty.
        EXPECT_EQ(runpermitted(script).error, "t Line 1 Col 1 loading library failed: ") << script;
    }
}

// A number as first argument is looked up in the handle table, a text is opened as a path, and
// each fails with its own message.
TEST(NativeCalls, LibrariesAreNamedByTheirTableKeys) {
    const std::string prototype = quoted("int fixture_touches()");
    const std::string missing = "calllibrary(12345, " + prototype + ")";
    EXPECT_NE(runpermitted(missing).error.find("library not found"), std::string::npos);
    EXPECT_NE(runpermitted("calllibrary('/no/such/library.so', " + prototype + ")")
                  .error.find("loading library failed: /no/such/library.so"),
              std::string::npos);
    EXPECT_NE(runpermitted("loadlibrary('/no/such/library.so')")
                  .error.find("loading library failed: /no/such/library.so"),
              std::string::npos);
    // A handle stays usable for call after call, also after a failed lookup, until it is freed.
    const std::string load = "var h = loadlibrary(" + quoted(fixture) + ");";
    // The failed lookup is caught, and the two calls after it give -1 and -2, together -3.
    EXPECT_EQ(runpermitted(load + "try { calllibrary(h, 'int fixture_absent()'); } catch "
                                  "(var e) {}; calllibrary(h, 'int fixture_negate(int)', "
                                  "1) + calllibrary(h, 'int fixture_negate(int)', 2)")
                  .text(),
              "-3");
    // Freeing takes the handle out of the table, so a later call ends in an error instead of
    // jumping into an unloaded library.
    const testing::ScriptRun freed =
        runpermitted(load + "freelibrary(h); calllibrary(h, 'int fixture_negate(int)', 1)");
    EXPECT_NE(freed.error.find("library not found"), std::string::npos) << freed.error;
}

// A call by path opens a library just as loadlibrary does, so it must ask for the same permission;
// otherwise it would be a way around the check.
TEST(NativeCalls, AContextWithoutCommandPermissionRefuses) {
    CapturingContext context;
    EXPECT_NE(runtestscript(context, "loadlibrary(" + quoted(fixture) + ")")
                  .error.find("no permission to execute command"),
              std::string::npos);
    EXPECT_NE(
        runtestscript(context, "calllibrary(" + quoted(fixture) + ", 'int fixture_negate(int)', 1)")
            .error.find("no permission to execute command"),
        std::string::npos);
}

// Each type name maps to a one-letter code, with 0 for an unknown name. The parameter codes joined
// in order, plus the code of the return type, select the signature.
TEST(NativeCalls, TypeNamesAndShapes) {
    EXPECT_EQ(librarytypecode("const char*"), 'p');
    EXPECT_EQ(librarytypecode("unsigned int"), 'i');
    EXPECT_EQ(librarytypecode("HCURSOR"), 'l');
    EXPECT_EQ(librarytypecode("unsigned char"), 'c');
    EXPECT_EQ(librarytypecode(""), 0);
    // Stops the test on null, since the next line reads through the pointer.
    ASSERT_NE(findlibrarysignature('i', "lppi"), nullptr);
    EXPECT_EQ(findlibrarysignature('i', "lppi")->shape, 5);
    // The codes must match as a whole: the first three letters of a known signature are not
    // enough.
    EXPECT_EQ(findlibrarysignature('i', "lpp"), nullptr);
    std::string error;
    std::string returntype;
    std::string name;
    std::vector<std::string> parameters;
    // Blanks around every part are dropped, and a function name may hold capitals, digits and
    // underscores. The parameter types come back trimmed and in their written order.
    EXPECT_TRUE(parselibraryprototype(error, returntype, " UINT  Get_Value2 ( int , HWND ) ", name,
                                      parameters));
    EXPECT_EQ(returntype, "UINT");
    EXPECT_EQ(name, "Get_Value2");
    EXPECT_EQ(parameters, (std::vector<std::string>{"int", "HWND"}));
}

}  // namespace
}  // namespace ostrel
