// TestContext: the script context of one test case.
#include "console/suites/testfixture.h"

#include "engine/extensions/modulelibrary.h"

namespace ostrelunittests {

namespace {

// A stream without a buffer: everything written to it is dropped.
std::ostream& discardstream() {
    static std::ostream stream(nullptr);
    return stream;
}

}  // namespace

TestContext::TestContext() {
    outstream = &outputstream;
    errstream = &errorstream;
    // Low enough that a runaway loop of a case ends at once; the recursion limit stays.
    maxloopcount = 100;
    registerextension(std::make_unique<TestUserExtension>(testextensionname));
}

TestContext::~TestContext() {
    // The base destructor releases the variables, and a value may still print while it goes;
    // the two streams are gone by then.
    outstream = &discardstream();
    errstream = &discardstream();
}

void TestContext::writelog(const std::string& text) {
    logtext = text;
}

bool TestContext::loadincludesource(const std::string& includename, const std::string& folder,
                                    ostrel::ScriptSource& source, std::string& error) {
    if (includename != testincludename) {
        return readincludefile(includename, folder, source, error);
    }
    source.name = testincludename;
    source.settext(testincludetext);
    error.clear();
    return true;
}

bool TestContext::loadlibrarymodule(const std::string& path, std::string& error) {
    return ostrel::loadlibrarymodule(error, *this, path);
}

}  // namespace ostrelunittests
