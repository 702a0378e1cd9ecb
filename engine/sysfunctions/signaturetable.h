// The fixed table of built-in function signatures: a name, "(", the parameter names separated
// by "," (a blank may follow), ")". A last parameter "..." takes any number of further
// arguments; a leading "&" only documents that the function writes into that variable.
#pragma once

namespace ostrel {

// The rows in lookup order (the first matching row wins), then one empty text. No count is
// kept: every loop over the table stops at the empty entry.
extern const char* const systemfunctionsignatures[];

}  // namespace ostrel
