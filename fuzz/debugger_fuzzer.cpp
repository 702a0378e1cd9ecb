// Fuzz target "debugger": runs one of a few small scripts step by step under the console
// debugger and feeds it the input as the command lines typed at its stops (the first byte
// chooses the script). Running out of lines quits the run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/debugger/consoledebugger.h"
#include "engine/interpreter/debuggerbase.h"
#include "fuzzcontext.h"
#include "fuzzinput.h"

namespace {

constexpr std::array<const char*, 4> scripts = {
    "var x = 1;\nx = x + 1;\nx = x * 10;\n",
    "function f(a) {\n  var b = a * 2;\n  return b;\n}\nvar r = f(4);\nr = r + 1;\n",
    "var s = 0;\nfor (var i = 1; i <= 4; i++) {\n  s = s + i;\n}\nvar v = [s, 'a'];\n"
    "var t = {\"k\": v};\ns = s * 2;\n",
    "var a = [];\nvar r = 'none';\ntry {\n  a[-1];\n} catch (var e) {\n  r = 'caught';\n}\n"
    "foreach (var k in [1, 2]) {\n  r = r + k;\n}\nr;\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::istringstream commands(ostrel::fuzzing::inputtext(data + 1, size - 1));
    std::ostringstream shown;
    ostrel::fuzzing::FuzzContext context;
    context.setdebugger(new ostrel::OstrelConsoleDebugger(commands, shown, shown), context);
    context.setrunmode(ostrel::runmode_stepinto);
    ostrel::fuzzing::runfuzzscript(context, "d.ostrel", scripts[data[0] % scripts.size()]);
    return 0;
}
