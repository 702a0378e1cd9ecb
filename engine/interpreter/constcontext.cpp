// The constant context: where the parser evaluates the bounds of number ranges. A bound is an
// expression of constants and pure functions ("[sqr(-1)..sqr(2)]"); nothing it calls may write,
// print, wait, ask the user, run other code or touch files, processes or the environment.
// Also evaluateconstantexpression, through which the parser asks for those bounds.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/foreignerrors.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/constantevaluation.h"
#include "engine/values/scripterror.h"

namespace ostrel {

OstrelConstContext globalconstcontext;

namespace {

// The built-in functions with a side effect, in ascending byte order. Every file function is
// here, reading ones too: a constant must not depend on what happens to lie on the disk.
constexpr std::array<std::string_view, 100> sideeffectfunctions = {
    "abort",
    "allowmessageprocessing",
    "beep",
    "calllibrary",
    "closedfileappendtext",
    "closedfilereadbinary",
    "closedfilereadlines",
    "closedfilereadtext",
    "closedfilewritebinary",
    "closedfilewritelines",
    "closedfilewritetext",
    "copybinaryfile",
    "copyfile",
    "createdirectories",
    "createdirectory",
    "createfilebackup",
    "deletedirectory",
    "deletefile",
    "deletefileforever",
    "deletefilelater",
    "die",
    "directoryexists",
    "equalfiles",
    "eval",
    "exit",
    "fileattributes",
    "filechooser",
    "fileexists",
    "fileisnewer",
    "fileopen",
    "filesize",
    "findapplication",
    "freelibrary",
    "getclipboardtext",
    "getinputlinebox",
    "getprofilebool",
    "getprofilestring",
    "gettemporaryfilename",
    "gettemporaryfoldername",
    "include",
    "loadlibrary",
    "logmessage",
    "messagebox",
    "movefile",
    "openfilechangesize",
    "openfileclose",
    "openfilepos",
    "openfilereadbinary",
    "openfilereadline",
    "openfileseekbegin",
    "openfileseekcurrent",
    "openfileseekend",
    "openfilesize",
    "openfilewritebinary",
    "openfilewritetext",
    "ostrelexecute",
    "picturecreate",
    "picturedestroy",
    "picturedrawtext",
    "picturefillrect",
    "pictureload",
    "picturesave",
    "picturesavebpm",
    "playmidi",
    "print",
    "printerror",
    "printerrorf",
    "printerrorln",
    "printf",
    "println",
    "random",
    "readdirectory",
    "runprocess",
    "saytext",
    "setclipboardtext",
    "setenv",
    "setlibrarypath",
    "shellexecute",
    "shellexecutecommand",
    "shellexecutecommandline",
    "sleep",
    "startrandom",
    "unittest_areequal",
    "unittest_areequalbool",
    "unittest_areequalvalues",
    "unittest_arefilecontentsequal",
    "unittest_arenearvalues",
    "unittest_clear",
    "unittest_count",
    "unittest_fail",
    "unittest_fileexists",
    "unittest_isfalse",
    "unittest_isinvaluelist",
    "unittest_istrue",
    "unittest_mustcontaintext",
    "unittest_results",
    "uselibrary",
    "wait",
    "writeprofilebool",
    "writeprofilestring",
};

static_assert(std::is_sorted(sideeffectfunctions.begin(), sideeffectfunctions.end()));

}  // namespace

void OstrelConstContext::queuepostexpression(ExpressionPtr /*node*/) {}

bool OstrelConstContext::existslivevariable(const std::string& /*variablename*/) {
    return false;
}

bool OstrelConstContext::checkfileaccess(const std::string& /*path*/, char /*mode*/) {
    return false;
}

bool OstrelConstContext::checkexecutecommand(const std::string& /*command*/, std::string& error) {
    error = "not allowed in constant expression";
    return false;
}

bool OstrelConstContext::checksystemfunction(const std::string& functionname, std::string& error) {
    if (std::binary_search(sideeffectfunctions.begin(), sideeffectfunctions.end(),
                           std::string_view(functionname))) {
        error = "not allowed in constant expression";
        return false;
    }
    error.clear();
    return true;
}

// The parser's constant evaluation, answered here. A bound stands in no statement list, whose
// conversion would give a foreign exception ("[1..('a' =~ '(')]") its place: the bound gives it.
void evaluateconstantexpression(const ExpressionPtr& node, OstrelObjectPtr& value) {
    try {
        evaluatenode(node, value, globalconstcontext);
    } catch (const OstrelErrorException&) {
        throw;
    } catch (...) {
        node->raiseerror(&globalconstcontext, foreignexceptionmessage(), false);
    }
}

}  // namespace ostrel
