// Splitting and joining text: split, splitwords and splitlines cut a text into a vector of
// texts; concat and join glue values, and the elements of vectors and structures, into one.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

// An empty pointer for separator (the short form) or an empty separator splits at ",".
bool splithandler(const OstrelObjectPtr& text, const OstrelObjectPtr& separator,
                  OstrelObjectPtr& result, std::string& error);
// An empty pointer or empty text for separators means ", ; :", blank, tab, CR and LF.
bool splitwordshandler(const OstrelObjectPtr& text, const OstrelObjectPtr& separators,
                       OstrelObjectPtr& result, std::string& error);
bool splitlineshandler(const OstrelObjectPtr& text, const OstrelObjectPtr& trimends,
                       OstrelObjectPtr& result, std::string& error);
// Joins the arguments from start on; concat passes no separator and 0, join its first
// argument and 1. The result is a text typed as string.
bool joinhandler(const OstrelObjectList& arguments, const OstrelObjectPtr& separator, size_t start,
                 OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> textsplitfunctionrows();

}  // namespace ostrel
