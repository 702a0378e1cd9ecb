// The search for a file that is run as code (a module, an include file): each candidate is taken
// only where no other user than root controls it (utility/trustedfile.h), and the first one
// refused is kept, so that a search that finds nothing says what it passed over.
#pragma once

#include <string>

namespace ostrel {

class TrustedCandidates {
public:
    // Clears path, which names the candidate taken once one is.
    explicit TrustedCandidates(std::string& path) : path(path) { path.clear(); }

    // Whether the candidate is a file this user may take as its own code; true takes it.
    bool take(std::string candidate);
    // As take, for the file of that name in the folder (none for an empty folder).
    bool intofolder(const std::string& folder, const std::string& filename);
    // Nothing was taken: the path names the first file refused, if any.
    bool none();

private:
    std::string& path;
    std::string refused;
};

// What a search error adds for the file refused: " (refused PATH: another user owns it or may
// change it)", nothing where refused is empty.
std::string refusednote(const std::string& refused);

}  // namespace ostrel
