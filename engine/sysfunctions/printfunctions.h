// Formatted output and printing: sprintf (a C-style format engine over script values), printf
// and printerrorf (format, then print), print, println, printerror and printerrorln (print
// the texts of their arguments), and logmessage (a line in the program's log file).
#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct SystemFunctionRow;

// One conversion may give at most this many bytes ("sprintf conversion too large"), since a
// '*' can ask for a width of about 2^31; the whole result at most maxsprintfresult ("sprintf
// result too large"), since a format may hold many conversions.
inline constexpr size_t maxsprintfconversion = size_t(1) << 24;
inline constexpr size_t maxsprintfresult = size_t(1) << 28;

// The format engine: the first argument is the format, the others its values. The function
// name is "sprintf" or the signature text of printf and printerrorf, for the messages. The
// result is a text of type string.
bool sprintfhandler(const OstrelObjectList& arguments, std::string_view functionname,
                    OstrelObjectPtr& result, std::string& error);
// Formats and prints; nothing is printed when the format fails.
bool printfhandler(const OstrelObjectList& arguments, std::string_view signature,
                   std::ostream* stream, OstrelObjectPtr& result, std::string& error);
// Prints the joined argument texts; a signature holding "ln" adds a line end and flushes. A
// null stream is standard output. The result is 1.
bool printhandler(const OstrelObjectList& arguments, std::string_view signature,
                  std::ostream* stream, OstrelObjectPtr& result, std::string& error);
// Logs the joined argument texts through the context and gives them back.
bool logmessagehandler(const OstrelObjectList& arguments, OstrelContextBase& context,
                       OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> printfunctionrows();

}  // namespace ostrel
