// The unit-test registry, its runner and its checks.
#include "utility/unittest.h"

#include <cmath>

#include "utility/escapes.h"
#include "utility/logfile.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace vivuzaderez {

// Runs the registered tests in order and gathers what their checks find. Each test gets the
// registry itself and the filter, and calls the checks on it; a failing check appends to report_,
// a passing one leaves no text, so an empty report after the run means success. The checks also
// raise count_, which runtests leaves alone and reset sets back to zero.
vyunittest unittestregistry;

namespace {
const char* const failedtext = " failed:  ";
}

// The filter matches as a case-sensitive part of the name: "pars" selects "versionparsing", while
// an empty filter or "all" selects every test.
bool istestselected(const std::string& filter, const std::string& testname) {
    if (filter.empty() || filter == "all") return true;
    return testname.find(filter) != std::string::npos;
}

bool vyunittest::runtests(std::string filter) {
    // Tests see an empty filter for "all", so they need to handle just one form of it.
    if (filter == "all") filter.clear();
    report_.clear();
    for (auto& test : tests_) {
        if (!test) continue;
        // False from a test ends the whole run, and the tests after it are not called. A failed
        // check alone does not stop the run unless the test returns its result.
        if (!test(*this, filter)) {
            report_ += "error: unittests have been aborted\n";
            break;
        }
    }
    if (report_.empty()) return true;
    logtimestamp();
    logline(report_, false);
    return false;
}

std::string vyunittest::getresults() {
    resultsfetched_ = true;
    return report_;
}

void vyunittest::reset() {
    report_.clear();
    count_ = 0;
    resultsfetched_ = false;
}

// The failure text of the comparing checks shows both sides escaped, so line
// ends and quotes inside them stay visible on their one line each.
bool vyunittest::comparefailed(const std::string& name, const std::string& result,
                               const std::string& expected) {
    report_ += "unit test " + name + failedtext + "\n result=" + escapestring(result, "") +
               "\ncorrect=" + escapestring(expected, "") + "\n";
    return false;
}

// Does not touch count_: the public check has counted itself before it comes here. The result is
// false so that a check can return it directly.
bool vyunittest::failed(const std::string& name, const std::string& message) {
    report_ += "unit test " + name + failedtext + message + "\n";
    return false;
}

bool vyunittest::areequal(const std::string& name, const std::string& result,
                          const std::string& expected) {
    ++count_;
    return result == expected || comparefailed(name, result, expected);
}

bool vyunittest::areequalvalues(const std::string& name, int64_t result, int64_t expected) {
    ++count_;
    return result == expected || comparefailed(name, hugeval2str(result), hugeval2str(expected));
}

// The tolerance is inclusive: 1.5 against 1.0 passes with a tolerance of 0.5.
bool vyunittest::arenearvalues(const std::string& name, double result, double expected,
                               double tolerance) {
    ++count_;
    // Written so that a difference that is not a number fails.
    if (tolerance >= std::fabs(result - expected)) return true;
    return comparefailed(name, doubleval2str(result, 2), doubleval2str(expected, 2));
}

bool vyunittest::areequalbool(const std::string& name, bool result, bool expected) {
    ++count_;
    return result == expected ||
           comparefailed(name, result ? "true" : "false", expected ? "true" : "false");
}

bool vyunittest::istrue(const std::string& name, bool value) {
    // Counted inside areequalvalues; raising count_ here as well would count the check twice.
    return areequalvalues(name, value ? 1 : 0, 1);
}

bool vyunittest::mustcontaintext(const std::string& result, const std::string& text,
                                 bool ignorecase, const std::string& name) {
    ++count_;
    // An empty text is found in any string, so the check would pass without testing anything.
    if (text.empty()) return failed(name, "text part that must be inside result must not be empty");
    bool found =
        ignorecase ? containsnocase(result, text, 0) : result.find(text) != std::string::npos;
    return found ||
           failed(name, "result did not contain text " + text + " (result was " + result + ")");
}

bool vyunittest::isinvaluelist(const std::string& name, const std::string& result,
                               const std::vector<std::string>& values) {
    ++count_;
    // An empty list matches nothing and so fails.
    for (const auto& value : values)
        if (value == result) return true;
    return failed(name, "result is not in value list: " + result);
}

bool vyunittest::fail(const std::string& name, const std::string& message) {
    ++count_;
    return failed(name, message);
}

}  // namespace vivuzaderez
