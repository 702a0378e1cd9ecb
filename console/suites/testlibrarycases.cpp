// The suite of the test module ostreltestlibrary: the module's summary, constant, functions and
// live records used in scripts as the test extension's are, each case loading the module into a
// fresh context; and the one case that fixes the error of a missing module.
#include "console/suites/suitecase.h"

namespace ostrel {
namespace {

// The compiler joins this literal with the one after it, so the load and the case's own text form
// a single script line. The prefix is 32 characters long and shifts the columns in error texts: in
// "library userfunctionerr" the case's text starts at column 33 and sum(x) at column 48, which is
// the column the expected text names. A change to this text, even one space, moves that number.
#define OSTREL_LOAD "uselibrary('ostreltestlibrary');"
// Goes straight after an expression, whose debug text it takes and then rewrites: 0x with the
// hexadecimal digits behind it becomes 0x00000000. Addresses differ from run to run, so without it
// the debug texts could not be compared with a fixed string. In "library live foreach info" it
// stands inside push(), so each element is masked before it enters the vector.
#define OSTREL_MASKED ".getdebuginfo().substitute('0x[0-9A-Fa-f]+','0x00000000')"

// A row gives name, script and expected result; the check and field are left at their defaults.
// Names are what the filter matches, and the driver's test counts 21 rows for "library live", so a
// new or renamed row with those words changes that number. Two rows share the name "library live
// insert structure" and are selected together. Expected values follow from the arguments and
// records: -6+13+27+59+81+101 is 275, 3*4*5*6 is 360, and year >= 1967 picks muerbel (1967) and
// dorvik (1968) but leaves uvna (1943) pink.
constexpr SuiteCase cases[] = {
    {"library librarygetsummary",
     OSTREL_LOAD "getlibrarysummary('ostreltestlibrary').containstext('multiply(a,b,...)')", "1"},
    {"library constant", OSTREL_LOAD "MYLIBCONSTANT", "my lib value"},
    // The test context's own tick count, not the module's clock.
    {"library live systemtimevariable",
     OSTREL_LOAD
     "print(tickcount); print(tickcount); print (tickcount);tickcount;tickcount > 1000;",
     "1"},

    // Functions with a variable number of arguments.
    {"library userfunctionerr", OSTREL_LOAD "var x = \"six\"; sum(x)",
     "<error> library userfunctionerr Line 1 Col 48 double value expected"},
    {"library userfunctionsum", OSTREL_LOAD "var x = -6; sum(x,13,27,59,81,101)", "275"},
    {"library function call with variable args", OSTREL_LOAD "multiply(3,4,5,6)", "360"},

    // The module's record table as a vector, a record as a structure.
    {"library live member function", OSTREL_LOAD "users.size()", "3"},
    {"library live structure tostring", OSTREL_LOAD "users[0]",
     "{color: 'blue', day: 13, month: 5, name: 'muerbel', year: 1967}"},
    {"library live structure member", OSTREL_LOAD "users[0].color", "blue"},
    {"library live structure size", OSTREL_LOAD "users[0].size()", "5"},
    {"library live vector info", OSTREL_LOAD "users" OSTREL_MASKED,
     "OBJECT TYPE=vector L-VALUE NAME=users data=0x00000000 LivePersonList"},
    {"library live structure info", OSTREL_LOAD "users[0]" OSTREL_MASKED,
     "OBJECT TYPE=structure L-VALUE NAME=users[0] data=0x00000000 LivePerson"},
    {"library live foreach info",
     OSTREL_LOAD "var d = []; foreach (var p in users) { d.push(p" OSTREL_MASKED ");}; d",
     "['OBJECT TYPE=structure L-VALUE NAME=p data=0x00000000 LivePerson','OBJECT "
     "TYPE=structure L-VALUE NAME=p data=0x00000000 LivePerson','OBJECT TYPE=structure L-VALUE "
     "NAME=p data=0x00000000 LivePerson']"},
    {"library live foreach vector",
     OSTREL_LOAD "var colors; foreach (var p in users) { colors += p.color + ' ';}; colors.trim();",
     "blue red pink"},

    // Growing the records and the table.
    {"library live insert structure", OSTREL_LOAD "users[0].car = 'porsche'; users[0].car",
     "porsche"},
    {"library live insert structure",
     OSTREL_LOAD "users[0].car = 'porsche'; users[0].car = 'ferrari'; users[0].car", "ferrari"},
    {"library live insert vector element",
     OSTREL_LOAD "var n  = newuser(); println(n); n.name = 'tarvolen'; n.day = 24; n.month= 12; "
                 "n.year= 605; n.color= 'lila'; n.car= 'fiat'; println(n); users.push(n); "
                 "users.pop()",
     "{car: 'fiat', color: 'lila', day: 24, month: 12, name: 'tarvolen', year: 605}"},
    {"library live structure members",
     OSTREL_LOAD "var members; foreach (var f in users[0]) { members += f + '('+users[0][f]+')' "
                 "+ ' ';}; members.trim();",
     "name(muerbel) day(13) month(5) year(1967) color(blue)"},

    // Parameters, casts and loops.
    {"library live variable func param const",
     OSTREL_LOAD "var now = 3; function gettime(t) { t = tickcount; }; gettime(now); now;", "3"},
    {"library live variable func param ref",
     OSTREL_LOAD "var now = 3; function gettime(&t) { t = tickcount; }; gettime(now); now > 1000;",
     "1"},
    {"library live cast to structure", OSTREL_LOAD "var s = (structure)(users[0]); s" OSTREL_MASKED,
     "OBJECT TYPE=structure L-VALUE NAME=s data=0x00000000 FIELDS(5)= color day month name year"},
    {"library live cast to vector", OSTREL_LOAD "var v = (vector)users;v" OSTREL_MASKED,
     "OBJECT TYPE=vector L-VALUE NAME=v data=0x00000000 SIZE=3"},
    {"library live variable func structure param autoref",
     OSTREL_LOAD
     "function modifyyear(user) { user.year = 666;}; modifyyear(users[0]); users[0].year;",
     "666"},
    {"library live variable func structure param ref",
     OSTREL_LOAD
     "function modifyyear(&user) { user.year = 666;}; modifyyear(users[0]); users[0].year;",
     "666"},
    {"library live variable for",
     OSTREL_LOAD "var someusersindex; for (var pi = 0; pi < users.size(); pi++) { if "
                 "(users[pi].year >= 1967) someusersindex.push(pi); }; for (var psi = 0; psi < "
                 "someusersindex.size(); psi++) users[someusersindex[psi]].color = 'black'; users",
     "[{color: 'black', day: 13, month: 5, name: 'muerbel', year: 1967},{color: 'black', day: "
     "18, month: 11, name: 'dorvik', year: 1968},{color: 'pink', day: 11, month: 6, name: "
     "'uvna', year: 1943}]"},
    {"library live variable foreach",
     OSTREL_LOAD "var someusers; foreach (var p in users)  { if (p.year >= 1967) "
                 "someusers.push(p); }; foreach (var p in someusers) p.color = 'black'; users",
     "[{color: 'black', day: 13, month: 5, name: 'muerbel', year: 1967},{color: 'black', day: "
     "18, month: 11, name: 'dorvik', year: 1968},{color: 'pink', day: 11, month: 6, name: "
     "'uvna', year: 1943}]"},

    // The test context's own records, without the module.
    {"library sysfuncsortcomparelifefunc",
     "function less(a,b) { return a.year < b.year; } sort(persons,'less'); ",
     "[{color: 'pink', day: 11, month: 6, name: 'uvna', year: 1943},{color: 'blue', day: 13, "
     "month: 5, name: 'muerbel', year: 1967},{color: 'red', day: 18, month: 11, name: 'dorvik', "
     "year: 1968}]"},
};

constexpr SuiteCase notfoundcases[] = {
    {"testlibrarynotfound", OSTREL_LOAD,
     "<error> testlibrarynotfound Line 1 Col 1 library not found: ostreltestlibrary"},
};

#undef OSTREL_MASKED
#undef OSTREL_LOAD

}  // namespace

// The way to reach the table from other files, since the array itself is local to this one. The
// span refers to the constexpr array without copying it, and stays valid for the whole run because
// the array has static storage.
std::span<const SuiteCase> testlibrarycases() {
    return cases;
}

// Callers choose this table instead of the other one according to whether the module is present.
// The driver's test, which has the module beside its program, counts the rows of
// testlibrarycases() and not this one.
std::span<const SuiteCase> testlibrarynotfoundcases() {
    return notfoundcases;
}

}  // namespace ostrel
