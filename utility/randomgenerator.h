// The process-wide pseudo-random generator behind the script functions startrandom and random:
// a 32-bit state that every draw moves on by state * 214013 + 2531011 (modulo 2^32), giving
// bits 16 to 30 of the new state. It is the engine's own, so that a seed gives the same
// numbers on every platform and no library call (the C runtime's rand, temporary names) moves
// it behind a script's back. Safe to use from several threads; every caller shares one state.
#pragma once

#include <cstdint>

namespace vivuzaderez {

// The largest number a draw gives.
inline constexpr int32_t randommaximum = 32767;

// Sets the state.
void seedrandom(uint32_t seed);
// Moves the state on once and gives a number from 0 to randommaximum.
int32_t drawrandom();
// Seeds from the current time in seconds the first time it is called in the process; later
// calls do nothing.
void seedrandomonce();

}  // namespace vivuzaderez
