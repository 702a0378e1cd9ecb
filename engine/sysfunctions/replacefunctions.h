// Replace and regular expressions: replace (plain and with options), defaultreplaceoptions,
// match, match2 and substitute. The match operators "=~" and "!~" call matchhandler directly.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

// Every occurrence of from, case-sensitive and without overlap; an empty from changes nothing.
bool replacehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& from,
                    const OstrelObjectPtr& against, OstrelObjectPtr& result, std::string& error);
// The options structure's members ignorecase, regularexpressions, wordsonly, wholeonly,
// replaceall and encodenotascii, each a boolean; missing members keep their defaults.
bool replacewithoptionshandler(const OstrelObjectPtr& text, const OstrelObjectPtr& pattern,
                               const OstrelObjectPtr& replacement, const OstrelObjectPtr& options,
                               OstrelObjectPtr& result, std::string& error);
bool defaultreplaceoptionshandler(OstrelObjectPtr& result, std::string& error);
// name is "match" (text, regex, targets...) or "match2" (text, regex, options, targets...).
// Every present target is emptied first, then receives group i of a match. An invalid
// expression throws the regex adapter's RegexError and is left to the caller.
bool matchhandler(std::string_view name, OstrelObjectList& arguments, OstrelObjectPtr& result,
                  std::string& error);
// The first match, or with "g" in the options every match, replaced by the format text.
bool substitutehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& expression,
                       const OstrelObjectPtr& against, const OstrelObjectPtr& options,
                       OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> replacefunctionrows();

}  // namespace ostrel
