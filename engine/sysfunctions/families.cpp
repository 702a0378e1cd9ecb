// The list of handler families. A family builder writes its table of rows in a file of its
// own, moves those rows out of the pending table and adds the family here; the dispatcher's
// tests then check that every signature row has exactly one handler.
#include "engine/sysfunctions/families.h"

#include "engine/sysfunctions/argumentfunctions.h"
#include "engine/sysfunctions/bufferfunctions.h"
#include "engine/sysfunctions/charfunctions.h"
#include "engine/sysfunctions/clockfunctions.h"
#include "engine/sysfunctions/collectionfunctions.h"
#include "engine/sysfunctions/comparefunctions.h"
#include "engine/sysfunctions/datefunctions.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/sysfunctions/environmentfunctions.h"
#include "engine/sysfunctions/escapefunctions.h"
#include "engine/sysfunctions/evalfunctions.h"
#include "engine/sysfunctions/floatfunctions.h"
#include "engine/sysfunctions/includefunctions.h"
#include "engine/sysfunctions/inspectionfunctions.h"
#include "engine/sysfunctions/integerfunctions.h"
#include "engine/sysfunctions/jsonfunctions.h"
#include "engine/sysfunctions/keyfunctions.h"
#include "engine/sysfunctions/membershipfunctions.h"
#include "engine/sysfunctions/nativecallfunctions.h"
#include "engine/sysfunctions/pendingfunctions.h"
#include "engine/sysfunctions/printfunctions.h"
#include "engine/sysfunctions/profilefunctions.h"
#include "engine/sysfunctions/rangelistfunctions.h"
#include "engine/sysfunctions/replacefunctions.h"
#include "engine/sysfunctions/runcontrolfunctions.h"
#include "engine/sysfunctions/sortfunctions.h"
#include "engine/sysfunctions/soundfunctions.h"
#include "engine/sysfunctions/textslicefunctions.h"
#include "engine/sysfunctions/textsplitfunctions.h"
#include "engine/sysfunctions/unittestfunctions.h"

namespace ostrel {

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
        {"Unit-test functions", unittestfunctionrows()},
        {"Clock and time functions", clockfunctionrows()},
        {"Calendar date functions", datefunctionrows()},
        {"Sound, MIDI and speech", soundfunctionrows()},
        {"Functions not built yet", pendingfunctionrows()},
    };
    return families;
}

}  // namespace ostrel
