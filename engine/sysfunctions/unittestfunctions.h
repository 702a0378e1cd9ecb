// The unit-test functions of scripts: checks that count and append their failure texts to the
// context's unit-test object, and the three that read or reset it. A failing check is no
// script error; an argument that does not convert is, and then nothing is counted.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> unittestfunctionrows();

}  // namespace ostrel
