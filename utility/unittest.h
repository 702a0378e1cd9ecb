// The unit-test framework: a registry of test callbacks run with a name
// filter, and the checks with which a test compares results against expected
// values.
//
// A failed check stops nothing: it appends a fixed-format failure text to the
// report, and every check, passed or failed, is counted. A test decides for
// each of its named checks with istestselected whether to run it:
//
//     bool mytests(vyunittest& t, const std::string& filter) {
//         if (istestselected(filter, "trim1")) t.areequal("trim1", trimmed, "abc");
//         return true;   // false asks the runner to stop
//     }
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vivuzaderez {

class vyunittest;

// A test of the registry. An empty callback is skipped when the tests run.
using UnitTestCallback = std::function<bool(vyunittest& tests, const std::string& filter)>;

// True when the filter is empty or "all", otherwise when the test name contains
// the filter (case-sensitive).
bool istestselected(const std::string& filter, const std::string& testname);

class vyunittest {
public:
    vyunittest() = default;
    vyunittest(const vyunittest&) = delete;
    vyunittest& operator=(const vyunittest&) = delete;
    virtual ~vyunittest() = default;

    // Appends a test; the tests run in the order they were added.
    void addtest(UnitTestCallback test) { tests_.push_back(std::move(test)); }

    // Runs every test with the filter ("all" counts as every test). The report
    // is emptied first but the count goes on. True when no check failed; a
    // report that is not empty also goes to the log file.
    bool runtests(std::string filter);

    // A copy of the report; marks the results as fetched.
    std::string getresults();
    // Empties the report, sets the count to 0 and clears the fetched mark.
    void reset();

    int32_t getcount() const { return count_; }
    bool resultsfetched() const { return resultsfetched_; }

    // The checks. Each counts one check first and returns whether it passed.
    bool areequal(const std::string& name, const std::string& result, const std::string& expected);
    bool areequalvalues(const std::string& name, int64_t result, int64_t expected);
    bool arenearvalues(const std::string& name, double result, double expected, double tolerance);
    bool areequalbool(const std::string& name, bool result, bool expected);
    bool istrue(const std::string& name, bool value);
    bool mustcontaintext(const std::string& result, const std::string& text, bool ignorecase,
                         const std::string& name);
    bool isinvaluelist(const std::string& name, const std::string& result,
                       const std::vector<std::string>& values);
    bool fail(const std::string& name, const std::string& message);

    // Keeps a literal name from converting to the ignorecase flag when the
    // arguments are given in the wrong order.
    bool mustcontaintext(const std::string&, const std::string&, const char*,
                         const std::string&) = delete;

private:
    bool comparefailed(const std::string& name, const std::string& result,
                       const std::string& expected);
    bool failed(const std::string& name, const std::string& message);

    std::vector<UnitTestCallback> tests_;
    std::string report_;
    int32_t count_ = 0;
    bool resultsfetched_ = false;
};

// The program-wide registry: the self-checks of the library and the engine's
// script suites are added to it before the program runs its self-tests.
extern vyunittest unittestregistry;

}  // namespace vivuzaderez
