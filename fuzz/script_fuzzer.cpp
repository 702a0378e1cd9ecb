// Fuzz target "script": runs arbitrary text as a script in the fuzz context (small limits, no
// files, no commands, no sleeping, output dropped). Script errors are expected; a crash, a
// sanitizer report or a run that does not end is not.
#include <cstddef>
#include <cstdint>

#include "fuzzcontext.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostrel::fuzzing::FuzzContext context;
    ostrel::fuzzing::runfuzzscript(context, "fuzz", ostrel::fuzzing::inputtext(data, size));
    return 0;
}
