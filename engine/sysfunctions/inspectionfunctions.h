// Where the script is and what a value is: __LINE__, __POS__, __FILE__, __FOLDER__, __CODE__
// and __CODEPOS__ report on the running call or on a call further up the call stack; gettype,
// tostring, getdebuginfo and hexdump describe a value; duplicate makes a deep copy of one.
//
// The position functions read the debugger state every context carries: the breakable nodes,
// the one evaluated last and the call stack of call nodes. Text run by eval has no place in
// that list, so they refuse to run there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/syntax/expressionbase.h"
#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct SystemFunctionRow;

enum class CodePositionKind : int32_t { line, pos, file, folder, code, codepos };

// The node of a call level: 0 the breakable node evaluated last, n the call n places down the
// call stack (a top entry that is the node evaluated last is not counted); empty when the
// level reaches past the stack.
ExpressionPtr getcallstacknode(const OstrelContextBase& context, int64_t level);
// The node a position function reports on; the level is 0 for an empty pointer, and a
// negative level counts as 0.
bool getcallernode(const OstrelObjectPtr& level, OstrelContextBase& context, ExpressionPtr& node,
                   std::string& error);

bool codepositionhandler(CodePositionKind kind, OstrelContextBase& context,
                         const OstrelObjectPtr& sublevel, OstrelObjectPtr& result,
                         std::string& error);
bool gettypehandler(const OstrelObjectPtr& value, OstrelObjectPtr& result);
// tostring, or getdebuginfo for that call name.
bool tostringhandler(const OstrelObjectPtr& value, std::string_view callname,
                     OstrelObjectPtr& result, std::string& error);
bool hexdumphandler(const OstrelObjectPtr& value, OstrelObjectPtr& result);
bool duplicatehandler(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> inspectionfunctionrows();

}  // namespace ostrel
