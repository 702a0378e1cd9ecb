// The headline a module writes into its own log file when it starts.
#pragma once

#include <string>

namespace ostrel {

// A line feed, then 35 "=", the text and the local time between blanks, and 35 "=" again.
void logheadline(const std::string& text);

}  // namespace ostrel
