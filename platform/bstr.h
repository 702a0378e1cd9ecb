// Length-carrying wide strings for the module value exchange, in the layout of an
// automation BSTR, which module code expects.
//
// An ostrel_bstr points at the first of its UTF-16 units; the unit count is stored just in front
// of them and one 0 unit follows them. Because the count travels with the text, embedded 0
// units survive a round trip. Both sides of a module boundary are built from this source, so
// a string allocated on one side may be freed on the other.
#pragma once

#include <cstdint>

using ostrel_bstr = char16_t*;

// A new string of length units copied from units (zero-filled when units is null); null when
// memory runs out or the length cannot be represented.
ostrel_bstr ostrel_bstr_alloc(const char16_t* units, uint32_t length);
// Releases a string of ostrel_bstr_alloc; null is allowed.
void ostrel_bstr_free(ostrel_bstr text);
// The stored unit count; 0 for null.
uint32_t ostrel_bstr_length(const char16_t* text);
