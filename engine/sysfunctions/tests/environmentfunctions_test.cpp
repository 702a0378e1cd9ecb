// Environment variables and random numbers: the generator's exact sequence after a seed, the
// range boundaries of random, its chunked sum and its bound, and unset and empty variables.
#include "engine/sysfunctions/environmentfunctions.h"

#include <gtest/gtest.h>

#include "engine/sysfunctions/tests/systemcall.h"
#include "engine/testsupport/scriptrun.h"

using namespace ostrel;
using namespace ostrel::calltest;

namespace {

// Pins down the random generator and the environment functions, mostly by running scripts and
// comparing their text. The generator keeps its state between calls, so a script that expects
// exact numbers seeds it first. Calls with a missing argument or an unsuitable object go directly
// to the built-in function.
TEST(EnvironmentFunctions, SuiteCases) {
    // The loop seeds again before each draw, so ten equal numbers are expected.
    ostrel::testing::expectscripts({
        {"sysfuncrandom", "var x = random(); x >= 0 && x <= 1.0", "1"},
        {"sysfuncrandom", "var x = random(10); x>= 0 && x <= 9;", "1"},
        {"sysfuncstartrandom",
         "var list; for (var i = 0; i < 10; i++) { startrandom(0); list.push(random(1000000)); }; "
         "list",
         "[454315,454315,454315,454315,454315,454315,454315,454315,454315,454315]"},
        {"sysfuncenv", "setenv('newenv', 13); getenv('newenv')", "13"},
    });
}

TEST(EnvironmentFunctions, Random) {
    // The split is visible in the numbers: 32769 is 32767 + 2, so the first draw of 54 gains at
    // most 1 and gives 55. For 40000 the parts are 32767 and 7233, hence the largest sum of 32766
    // + 7232 = 39998. random() gives 28748 / 65536, the same sum that random(65536) has from this
    // seed. Ranges of 1, 0 and below return 0 without a draw, since the next random(100) is still
    // 54. The largest range allowed is 2^32.
    ostrel::testing::expectscripts({
        {"t",
         "startrandom(5); var a = random(100); var b = random(100); startrandom(5); "
         "a + ',' + b + ',' + random(100) + ',' + random(100)",
         "54,93,54,93"},
        // The low 32 bits seed: 2^32 + 5 seeds as 5, and hexadecimal and decimals are read.
        {"t", "startrandom(4294967301); random(100)", "54"},
        {"t", "startrandom('0x5'); random(100) + ',' + random(100)", "54,93"},
        {"t", "startrandom(5.9); random(100)", "54"},
        {"t", "startrandom(-1); var a = random(1000); startrandom(4294967295); a == random(1000)",
         "1"},
        {"t", "startrandom(5); random(1) + ',' + random(0) + ',' + random(-7) + ',' + random(100)",
         "0,0,0,54"},
        // One draw modulo the range up to 32767; above, a sum of draws modulo 32767.
        {"t", "startrandom(5); random(32767)", "54"},
        {"t", "startrandom(5); random(32769)", "55"},
        {"t", "startrandom(5); random(65536) + '|' + random(3)", "28748|2"},
        {"t", "startrandom(5); random()", "0.438660"},
        {"t",
         "startrandom(3); var m = 0; for (var i = 0; i < 3000; i++) { var r = random(40000); "
         "if (r > m) m = r; } m <= 39998 && m > 30000",
         "1"},
        {"t", "var r = random(4294967296); r >= 0 && r < 4294967296", "1"},
        {"t",
         "startrandom(1); var lowest = 1; var highest = 0; for (var i = 0; i < 500; i++) { "
         "var x = random(); if (x < lowest) lowest = x; if (x > highest) highest = x; } "
         "lowest >= 0 && highest < 1",
         "1"},
        {"t", "random(4294967297)", "<error> t Line 1 Col 1 value out of range"},
        {"t", "random('abc')", "<error> t Line 1 Col 1 long value expected"},
        {"t", "startrandom('abc')", "<error> t Line 1 Col 1 long value expected"},
    });
    expectcalls({
        {"startrandom", {missing()}, "integer value expected", true},
        {"random", {list({})}, "long value expected", true},
    });
    // Seeding succeeds but yields no object at all, so the value is null.
    const CallOutcome seeded = callbuiltin("startrandom", {number(7)});
    EXPECT_TRUE(seeded.ok);
    EXPECT_EQ(seeded.value, nullptr);
}

TEST(EnvironmentFunctions, Environment) {
    // Each row that stores a value uses its own variable name, so no row reads what another one
    // set. A value that looks like a number comes back as a long, although it was stored as text.
    // A name that is empty or contains "=" makes setenv return 0 instead of raising an error.
    ostrel::testing::expectscripts({
        {"t", "getenv('ostrel_test_never_set')", ""},
        {"t", "setenv('ostrel_test_a', 'abc') + '|' + getenv('ostrel_test_a')", "1|abc"},
        {"t", "setenv('ostrel_test_b', '13'); gettype(getenv('ostrel_test_b'))", "long"},
        {"t",
         "setenv('ostrel_test_c', 'x'); setenv('ostrel_test_c', '') + '|' + "
         "getenv('ostrel_test_c') + '|'",
         "1||"},
        {"t", "setenv('', 'x') + '|' + setenv('a=b', 'x')", "0|0"},
        {"t", "getenv('')", ""},
    });
    expectcalls({
        {"getenv", {missing()}, "string expected", true},
        {"setenv", {text("ostrel_test_d"), missing()}, "string expected", true},
    });
}

}  // namespace
