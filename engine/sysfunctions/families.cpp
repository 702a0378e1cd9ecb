// The list of handler families. A family builder writes its handlers in a file of its own,
// declares its registration function in a header, and sets that function here in place of
// nullptr; the dispatcher's tests then check that its entries serve exactly its rows.
#include "engine/sysfunctions/families.h"

#include <array>

#include "engine/sysfunctions/argumentfunctions.h"
#include "engine/sysfunctions/charfunctions.h"
#include "engine/sysfunctions/collectionfunctions.h"
#include "engine/sysfunctions/floatfunctions.h"
#include "engine/sysfunctions/inspectionfunctions.h"
#include "engine/sysfunctions/integerfunctions.h"
#include "engine/sysfunctions/membershipfunctions.h"
#include "engine/sysfunctions/printfunctions.h"
#include "engine/sysfunctions/rangelistfunctions.h"
#include "engine/sysfunctions/replacefunctions.h"
#include "engine/sysfunctions/runcontrolfunctions.h"
#include "engine/sysfunctions/sortfunctions.h"
#include "engine/sysfunctions/textslicefunctions.h"
#include "engine/sysfunctions/textsplitfunctions.h"

namespace ostrel {

namespace {

constexpr std::array families = {
    SystemFunctionFamily{
        "Script arguments, variables, translation and version",
        "__VERSION__ __USEVERSION__ translate isdefined isvariabledefined getarg getargs "
        "getfunctionargs getglobalvariables",
        &registerargumentfunctions},
    SystemFunctionFamily{"Run control: exit, exceptions, abort, sleeping and waiting",
                         "abort die exit throwexception sleep wait allowmessageprocessing",
                         &registerruncontrolfunctions},
    SystemFunctionFamily{"Evaluating script text and running script files", "eval ostrelexecute",
                         nullptr},
    SystemFunctionFamily{
        "Code position and value inspection",
        "__LINE__ __POS__ __FILE__ __FOLDER__ __CODE__ __CODEPOS__ getdebuginfo gettype "
        "tostring hexdump duplicate",
        &registerinspectionfunctions},
    SystemFunctionFamily{"Include and library functions",
                         "include uselibrary setlibrarypath getlibrarysummary", nullptr},
    SystemFunctionFamily{
        "Formatted output and printing",
        "sprintf printf print println printerrorf printerror printerrorln logmessage",
        &registerprintfunctions},
    SystemFunctionFamily{"Integer range lists", "parseintrangelist", &registerrangelistfunctions},
    SystemFunctionFamily{
        "Text slicing and searching",
        "mid left right index fill containstext textcontains textstartswith textendswith "
        "rindex reservespace trim trimleft trimright",
        &registertextslicefunctions},
    SystemFunctionFamily{"Splitting and joining text", "split splitlines splitwords join concat",
                         &registertextsplitfunctions},
    SystemFunctionFamily{"Replace and regular expressions",
                         "replace defaultreplaceoptions match match2 substitute",
                         &registerreplacefunctions},
    SystemFunctionFamily{
        "Escaping, quoting and CSV",
        "escapestring unescapestring quotestring unquotestring makecsvline parsecsvline "
        "splitcsvlines",
        nullptr},
    SystemFunctionFamily{"Byte buffers and shortening",
                         "shortcut shortmiddlecut buffergetbyte buffersetbyte bufferfillbytes",
                         nullptr},
    SystemFunctionFamily{"JSON functions", "parsejson createjson", nullptr},
    SystemFunctionFamily{
        "Character tests, case, character codes and wildcard match",
        "ord isnumber ishexnumber isalpha isalphanumeric iswhitespace chr toupper tolower "
        "like",
        &registercharfunctions},
    SystemFunctionFamily{
        "Collection size and vector functions",
        "strlen length size isempty push pushreference pop shift insert unshift clear swap",
        &registercollectionfunctions},
    SystemFunctionFamily{"Membership and removal",
                         "containskey containsvalue removekey removevalue",
                         &registermembershipfunctions},
    SystemFunctionFamily{"Keys, values and filtering",
                         "collectionkeys collectionvalues grepkeys grepvalues", nullptr},
    SystemFunctionFamily{
        "Sorting",
        "sort sortnumeric sortalphabetic sortignorecase inversesort inversesortnumeric "
        "inversesortalphabetic inversesortignorecase",
        &registersortfunctions},
    SystemFunctionFamily{
        "Comparison functions and callfunction",
        "comparetext comparetextignorecase comparenumeric strcmp stricmp callfunction", nullptr},
    SystemFunctionFamily{"Number aggregates and integer functions",
                         "odd round abs min max sum average div", &registerintegerfunctions},
    SystemFunctionFamily{
        "Floating-point functions",
        "acos asin atan cos cosh exp log log10 sin sinh tan tanh sqrt sqr ceil floor fract "
        "modf fmod pow atan2",
        &registerfloatfunctions},
    SystemFunctionFamily{
        "Paths and special folders",
        "gettemporaryfolder gettemporaryfilename gettemporaryfoldername getpersonalfolder "
        "getmydocumentsfolder getprogramfolder getapplicationdatafolder joinpath getfilename "
        "getdirectory getfileextension removefileextension quotepath getfullpath",
        nullptr},
    SystemFunctionFamily{
        "File tests, copies, moves, deletion and backups",
        "fileexists filesize equalfiles copyfile copybinaryfile movefile createfilebackup "
        "isbackupfilename deletefile deletefileforever deletefilelater",
        nullptr},
    SystemFunctionFamily{
        "Whole-file reading and writing",
        "closedfilereadtext closedfilereadlines closedfilereadbinary closedfilewritebinary "
        "closedfilewritetext closedfilewritelines closedfileappendtext",
        nullptr},
    SystemFunctionFamily{
        "Open-file objects",
        "fileopen openfileclose openfilepos openfilesize openfileseekbegin "
        "openfileseekcurrent openfileseekend openfilechangesize openfilereadbinary "
        "openfilereadline openfilewritebinary openfilewritetext",
        nullptr},
    SystemFunctionFamily{
        "Directories and file attributes",
        "readdirectory createdirectory deletedirectory createdirectories fileattributes "
        "directoryexists fileisnewer",
        nullptr},
    SystemFunctionFamily{
        "Starting programs and processes",
        "findapplication shellexecutecommandline shellexecutecommand shellexecute runprocess",
        nullptr},
    SystemFunctionFamily{
        "Unit-test functions",
        "unittest_clear unittest_count unittest_results unittest_areequal "
        "unittest_areequalvalues unittest_areequalbool unittest_arenearvalues "
        "unittest_mustcontaintext unittest_fileexists unittest_arefilecontentsequal "
        "unittest_isinvaluelist unittest_istrue unittest_isfalse unittest_fail",
        nullptr},
    SystemFunctionFamily{
        "Clock and time functions",
        "timemilliseconds timeseconds getdatestring gettimestring getdatetime parsetime "
        "time2seconds seconds2time time2shorttext time2text",
        nullptr},
    SystemFunctionFamily{
        "Calendar date functions",
        "datetoday parsedate dategerman dateenglish dateweekday isvaliddate daysbetweendates "
        "isdatebefore",
        nullptr},
    SystemFunctionFamily{
        "Pictures and colours",
        "picturecreate picturedestroy picturesavebpm pictureload picturesave picturefillrect "
        "picturedrawtext getcolor32 getcolor24 getred getgreen getblue getalpha",
        nullptr},
    SystemFunctionFamily{"Message box, input box and clipboard",
                         "messagebox getinputlinebox getclipboardtext setclipboardtext", nullptr},
    SystemFunctionFamily{"File chooser", "filechooser", nullptr},
    SystemFunctionFamily{"Sound, MIDI and speech", "beep playmidi saytext", nullptr},
    SystemFunctionFamily{"Native DLL calls", "loadlibrary calllibrary freelibrary", nullptr},
    SystemFunctionFamily{"Environment variables and random numbers",
                         "startrandom random getenv setenv", nullptr},
    SystemFunctionFamily{
        "Ini-profile functions",
        "getdefaultprofilepath writeprofilestring getprofilestring writeprofilebool "
        "getprofilebool",
        nullptr},
};

}  // namespace

std::span<const SystemFunctionFamily> systemfunctionfamilies() {
    return families;
}

}  // namespace ostrel
