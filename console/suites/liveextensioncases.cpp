// The suite of the test extension "usertest" and its live values: the summary, the tick count,
// the record table and its records in every place a script can put them, and cube(x).
#include "console/suites/suitecase.h"

namespace ostrel {
namespace {

// The preprocessor step is what makes this work: the compiler joins adjacent string literals, so
// "persons" followed by this macro becomes one script that calls getdebuginfo() on persons and
// masks the result. A named constant could not be joined that way. The debug text holds addresses,
// which may differ from run to run; substitute turns 0x and the hex digits after it into
// 0x00000000, the form the expected texts carry.
#define OSTREL_MASKED ".getdebuginfo().substitute('0x[0-9A-Fa-f]+','0x00000000')"

// The expected texts count on the sample records being as new for each case: "live insert
// structure" adds car to persons[0], yet "live structure members" further down lists the five
// fixed fields alone. Two orders of fields appear: a printed structure sorts its names, so color
// comes before day, while foreach over a record starts with name, the order getstructurefields
// gives. In "live variable for" the years 1967 and 1968 pass the test >= 1967, so the indexes 0
// and 1 are collected and turn black, and uvna with 1943 stays pink.
constexpr SuiteCase cases[] = {
    {"live userextension getsummary", "getlibrarysummary('usertest').containstext('cube(x)')", "1"},
    {"live systemtimevariable",
     "print(tickcount); print(tickcount); print (tickcount);tickcount;tickcount > 1000;", "1"},

    // The record table as a vector, a record as a structure.
    {"live member function", "persons.size()", "3"},
    {"live structure tostring", "persons[0]",
     "{color: 'blue', day: 13, month: 5, name: 'muerbel', year: 1967}"},
    {"live structure member", "persons[0].color", "blue"},
    {"live structure size", "persons[0].size()", "5"},
    {"live vector info", "persons" OSTREL_MASKED,
     "OBJECT TYPE=vector L-VALUE NAME=persons data=0x00000000 LivePersonList"},
    {"live structure info", "persons[0]" OSTREL_MASKED,
     "OBJECT TYPE=structure L-VALUE NAME=persons[0] data=0x00000000 LivePerson"},
    {"live foreach info",
     "var d = []; foreach (var p in persons) { d.push(p" OSTREL_MASKED ");}; d",
     "['OBJECT TYPE=structure L-VALUE NAME=p data=0x00000000 LivePerson','OBJECT "
     "TYPE=structure L-VALUE NAME=p data=0x00000000 LivePerson','OBJECT TYPE=structure L-VALUE "
     "NAME=p data=0x00000000 LivePerson']"},
    {"live foreach vector",
     "var colors; foreach (var p in persons) { colors += p.color + ' ';}; colors.trim();",
     "blue red pink"},

    // Growing the records and the table.
    {"live insert structure", "persons[0].car = 'porsche'; persons[0].car", "porsche"},
    {"live insert structure",
     "persons[0].car = 'porsche'; persons[0].car = 'ferrari'; persons[0].car", "ferrari"},
    {"live insert vector element",
     "var n  = newperson(); println(n); n.name = 'tarvolen'; n.day = 24; n.month= 12; n.year= "
     "605; n.color= 'lila'; n.car= 'fiat'; persons.pop()",
     "{car: 'fiat', color: 'lila', day: 24, month: 12, name: 'tarvolen', year: 605}"},
    {"live structure members",
     "var members; foreach (var f in persons[0]) { members += f + '('+persons[0][f]+')' + ' ';}; "
     "members.trim();",
     "name(muerbel) day(13) month(5) year(1967) color(blue)"},

    // Parameters, casts and loops.
    {"live variable func param const",
     "var now = 3; function gettime(t) { t = tickcount; }; gettime(now); now;", "3"},
    {"live variable func param ref",
     "var now = 3; function gettime(&t) { t = tickcount; }; gettime(now); now > 1000;", "1"},
    {"live cast to structure", "var s = (structure)(persons[0]); s" OSTREL_MASKED,
     "OBJECT TYPE=structure L-VALUE NAME=s data=0x00000000 FIELDS(5)= color day month name year"},
    {"live cast to vector", "var v = (vector)persons;v" OSTREL_MASKED,
     "OBJECT TYPE=vector L-VALUE NAME=v data=0x00000000 SIZE=3"},
    {"live variable func structure param autoref",
     "function modifyyear(person) { person.year = 666;}; modifyyear(persons[0]); "
     "persons[0].year;",
     "666"},
    {"live variable func structure param ref",
     "function modifyyear(&person) { person.year = 666;}; modifyyear(persons[0]); "
     "persons[0].year;",
     "666"},
    {"live variable for",
     "var somepersonsindex; for (var pi = 0; pi < persons.size(); pi++) { if (persons[pi].year "
     ">= 1967) somepersonsindex.push(pi); }; for (var psi = 0; psi < somepersonsindex.size(); "
     "psi++) persons[somepersonsindex[psi]].color = 'black'; persons",
     "[{color: 'black', day: 13, month: 5, name: 'muerbel', year: 1967},{color: 'black', day: "
     "18, month: 11, name: 'dorvik', year: 1968},{color: 'pink', day: 11, month: 6, name: "
     "'uvna', year: 1943}]"},
    {"live variable foreach",
     "var somepersons; foreach (var p in persons)  { if (p.year >= 1967) "
     "somepersons.pushreference(p); }; foreach (var p in somepersons) p.color = 'black'; persons",
     "[{color: 'black', day: 13, month: 5, name: 'muerbel', year: 1967},{color: 'black', day: "
     "18, month: 11, name: 'dorvik', year: 1968},{color: 'pink', day: 11, month: 6, name: "
     "'uvna', year: 1943}]"},

    // The extension's function.
    {"userfunctionerr", "var x = \"six\"; cube(x)",
     "<error> userfunctionerr Line 1 Col 16 function cube requires a number as argument"},
    {"userfunctioncube", "var x = -6; cube(x)", "-216"},
    {"memberuserfunctioncube", "var x = -6; x.cube()", "-216"},
    {"sysfuncsortcomparelifefunc",
     "function less(a,b) { return a.year < b.year; } sort(persons,'less'); ",
     "[{color: 'pink', day: 11, month: 6, name: 'uvna', year: 1943},{color: 'blue', day: 13, "
     "month: 5, name: 'muerbel', year: 1967},{color: 'red', day: 18, month: 11, name: 'dorvik', "
     "year: 1968}]"},
};

#undef OSTREL_MASKED

}  // namespace

// Some rules show only when rows are compared. Assigning tickcount to a plain parameter leaves now
// at 3, and with & it puts the count into now; the test now > 1000 then needs a machine that has
// been up for more than a second. A record is changed through its parameter with or without &. In
// "live insert vector element" the fields are written through n and read back from persons.pop(),
// so n and the last entry of the table must be the same record.
std::span<const SuiteCase> liveextensioncases() {
    // The span refers to the static array and takes its length from it, so rows can be added or
    // removed without touching this function.
    return cases;
}

}  // namespace ostrel
