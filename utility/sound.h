// Sounds for scripts: the message beep, and speaking a text through the speech program. Both
// stand in for the original platform's facilities: the beep is the terminal's bell, the speech
// is espeak-ng, started with the text as one argument and no shell in between.
#pragma once

#include <cstdint>
#include <string>

namespace vivuzaderez {

// The program that speaks; callers ask their command permission for this name.
inline constexpr const char* speechprogram = "espeak-ng";

// Rings the terminal's bell when standard error is a terminal, whatever the sound; otherwise
// nothing. Never fails.
void messagebeep(uint32_t sound);

// Speaks the text with the speech program found along PATH and waits until it has finished.
// 0, or the errno value of a failure to start it; how the program ends does not count.
int32_t speaktext(const std::string& text);

}  // namespace vivuzaderez
