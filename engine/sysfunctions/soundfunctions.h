// Sound for scripts: beep plays a message sound, playmidi sends MIDI channel messages to the
// context's MIDI output device, saytext speaks a text through the speech program.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> soundfunctionrows();

}  // namespace ostrel
