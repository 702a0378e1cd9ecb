// SuiteCase: one case of the engine's script test suites (a name, a script, the text its run must
// give and how the two are compared), and the case tables of the language suites, each in suite
// order. The tables are data; the suite runner walks them.
#pragma once

#include <span>
#include <string_view>

namespace ostrel {

// How the run's text is compared with the expected text.
enum class SuiteCheck {
    areequal,               // byte for byte
    mustcontaintext,        // the run's text contains the expected text
    mustcontaintextnocase,  // the same, ignoring ASCII case
};

// Which text of the run is compared: the result text, or another record of the run.
enum class SuiteField { result, outputtext, errortext, logtext, exitcode };

struct SuiteCase {
    std::string_view name;
    std::string_view script;
    std::string_view expected;
    SuiteCheck check = SuiteCheck::areequal;
    SuiteField field = SuiteField::result;
};

// The language suites' tables.
std::span<const SuiteCase> literalcases();      // literals, variables and try/catch
std::span<const SuiteCase> operatorcases();     // comparisons, logic, bits, strings, arithmetic,
                                                // number forms, casts, variables, references and
                                                // user functions, in that order
std::span<const SuiteCase> controlflowcases();  // statements, loops, limits, switch and goto
std::span<const SuiteCase> postfixcases();      // postfix and prefix operators
// The extension suites' tables.
std::span<const SuiteCase> liveextensioncases();        // the test extension and its live values
std::span<const SuiteCase> testlibrarycases();          // the test module, when it loads
std::span<const SuiteCase> testlibrarynotfoundcases();  // the error of a missing test module

}  // namespace ostrel
