// Casts and reports on a value: the casts to vector and to structure, a value
// read as a list of texts or a map of members, the open file behind a value,
// the type name that gettype shows, and emptying a vector or structure in
// place. Every function but valuetypename returns false with a message on
// failure and empties the error text on success.
//
// Casting a vector to vector or a structure to structure makes an r-value
// copy, which throws OstrelErrorException when a member refuses its copy (an
// open file). Casting a vector to structure shares the element objects.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelOpenFile;

// "null", "long", "double", "string", "vector", "structure" or "unknown".
// An untagged simple value is judged by its text as it stands: "1e5" is a
// long, "5." a double, "0x10" a string.
std::string valuetypename(const OstrelObjectPtr& value);

// Null gives []; a structure whose names are all indices 0..n-1 gives its
// members in index order (slots no name fills become null); any other
// structure gives one single-member structure per name, in name order.
bool casttovector(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error);
// Null gives {}; a vector gives members "0", "1", ... over its elements.
bool casttostructure(const OstrelObjectPtr& value, OstrelObjectPtr& result, std::string& error);

// The texts of the elements of casttovector; on a failure the list keeps the
// texts read so far.
bool valuetostringlist(const OstrelObjectPtr& value, std::vector<std::string>& list,
                       std::string& error);
// The members of casttostructure; an empty pointer gives the empty map.
bool valuetomembermap(const OstrelObjectPtr& value, OstrelObjectMap& members, std::string& error);
// The member texts; a member holding no value fails with "string expected".
bool valuetostringmap(const OstrelObjectPtr& value, std::map<std::string, std::string>& texts,
                      std::string& error);
// The handler stays owned by the value; "open file expected" for anything else.
bool valuetoopenfile(const OstrelObjectPtr& value, OstrelOpenFile*& handler, std::string& error);

bool clearvector(const OstrelObjectPtr& value, std::string& error);
// Stops at the first member that cannot be removed.
bool clearstructure(const OstrelObjectPtr& value, std::string& error);

}  // namespace ostrel
