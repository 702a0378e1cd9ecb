// The list of handler families. Each family's table of rows is in a file of its own and is
// listed here; the dispatcher's tests check that every signature row has exactly one handler.
#include "engine/sysfunctions/families.h"

#include "engine/sysfunctions/argumentfunctions.h"
#include "engine/sysfunctions/bufferfunctions.h"
#include "engine/sysfunctions/charfunctions.h"
#include "engine/sysfunctions/clockfunctions.h"
#include "engine/sysfunctions/collectionfunctions.h"
#include "engine/sysfunctions/comparefunctions.h"
#include "engine/sysfunctions/datefunctions.h"
#include "engine/sysfunctions/dialogfunctions.h"
#include "engine/sysfunctions/directoryfunctions.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/environmentfunctions.h"
#include "engine/sysfunctions/escapefunctions.h"
#include "engine/sysfunctions/evalfunctions.h"
#include "engine/sysfunctions/fileoperationfunctions.h"
#include "engine/sysfunctions/floatfunctions.h"
#include "engine/sysfunctions/includefunctions.h"
#include "engine/sysfunctions/inspectionfunctions.h"
#include "engine/sysfunctions/integerfunctions.h"
#include "engine/sysfunctions/jsonfunctions.h"
#include "engine/sysfunctions/keyfunctions.h"
#include "engine/sysfunctions/membershipfunctions.h"
#include "engine/sysfunctions/nativecallfunctions.h"
#include "engine/sysfunctions/openfilefunctions.h"
#include "engine/sysfunctions/pathfunctions.h"
#include "engine/sysfunctions/picturefunctions.h"
#include "engine/sysfunctions/printfunctions.h"
#include "engine/sysfunctions/processfunctions.h"
#include "engine/sysfunctions/profilefunctions.h"
#include "engine/sysfunctions/rangelistfunctions.h"
#include "engine/sysfunctions/replacefunctions.h"
#include "engine/sysfunctions/runcontrolfunctions.h"
#include "engine/sysfunctions/sortfunctions.h"
#include "engine/sysfunctions/soundfunctions.h"
#include "engine/sysfunctions/textslicefunctions.h"
#include "engine/sysfunctions/textsplitfunctions.h"
#include "engine/sysfunctions/unittestfunctions.h"
#include "engine/sysfunctions/wholefilefunctions.h"

namespace ostrel {

// Gathers the rows of all the handler families into one table, pairing each family's title with
// the span its own function returns. Only the spans are stored; the rows stay in the arrays of the
// family files, so those arrays must live as long as this table does. The table is built once,
// during the first call, and each later call gives a view of the same array in the order written
// here. A new family needs its header included above and an entry in this list, or its rows are
// not reached through this function. No family's row function may call back into this one, since
// the table would still be under construction.
std::span<const SystemFunctionFamily> systemfunctionfamilies() {
    // Made on first use: the tables live in other files, whose start-up order is unknown.
    static const SystemFunctionFamily families[] = {
        {"Environment variables and random numbers", environmentfunctionrows()},
        {"Ini-profile functions", profilefunctionrows()},
        {"Script arguments, variables, translation and version", argumentfunctionrows()},
        {"Run control: exit, exceptions, abort, sleeping and waiting", runcontrolfunctionrows()},
        {"Evaluating script text and running script files", evalfunctionrows()},
        {"Code position and value inspection", inspectionfunctionrows()},
        {"Include and library functions", includefunctionrows()},
        {"Native library calls", nativecallfunctionrows()},
        {"Formatted output and printing", printfunctionrows()},
        {"Integer range lists", rangelistfunctionrows()},
        {"Text slicing and searching", textslicefunctionrows()},
        {"Splitting and joining text", textsplitfunctionrows()},
        {"Replace and regular expressions", replacefunctionrows()},
        {"Escaping, quoting and CSV", escapefunctionrows()},
        {"Byte buffers and shortening", bufferfunctionrows()},
        {"JSON functions", jsonfunctionrows()},
        {"Character tests, case, character codes and wildcard match", charfunctionrows()},
        {"Collection size and vector functions", collectionfunctionrows()},
        {"Membership and removal", membershipfunctionrows()},
        {"Keys, values and filtering", keyfunctionrows()},
        {"Sorting", sortfunctionrows()},
        {"Comparison functions and callfunction", comparefunctionrows()},
        {"Number aggregates and integer functions", integerfunctionrows()},
        {"Floating-point functions", floatfunctionrows()},
        {"Paths and special folders", pathfunctionrows()},
        {"File tests, copies, moves, deletion and backups", fileoperationfunctionrows()},
        {"Whole-file reading and writing", wholefilefunctionrows()},
        {"Directories and file attributes", directoryfunctionrows()},
        {"Open-file objects", openfilefunctionrows()},
        {"Starting programs and processes", processfunctionrows()},
        {"Unit-test functions", unittestfunctionrows()},
        {"Clock and time functions", clockfunctionrows()},
        {"Calendar date functions", datefunctionrows()},
        {"Pictures and colours", picturefunctionrows()},
        {"Message box, input box and clipboard; file chooser", dialogfunctionrows()},
        {"Sound, MIDI and speech", soundfunctionrows()},
    };
    // The array converts to a span that carries its length, so adding an entry needs no count
    // changed anywhere. The view stays valid after the return because the array is static; a plain
    // local array would leave the caller with a dangling span.
    return families;
}

}  // namespace ostrel
