// Taking search candidates that only this user and root control.
#include "engine/interpreter/trustedsearch.h"

#include "utility/paths.h"
#include "utility/translatable.h"
#include "utility/trustedfile.h"

namespace ostrel {

// The candidate is passed by value so that it can be moved into path or refused. An absent file
// changes neither.
bool TrustedCandidates::take(std::string candidate) {
    if (candidate.empty()) return false;
    switch (vivuzaderez::trustoffile(candidate)) {
    case vivuzaderez::FileTrust::trusted: path = std::move(candidate); return true;
    // Only the first refusal is recorded; later ones leave it as it is.
    case vivuzaderez::FileTrust::foreign:
        if (refused.empty()) refused = std::move(candidate);
        return false;
    case vivuzaderez::FileTrust::absent: return false;
    }
    return false;
}

bool TrustedCandidates::intofolder(const std::string& folder, const std::string& filename) {
    return !folder.empty() && take(vivuzaderez::combinepath(folder, filename));
}

// Returns false in each case, so a search can end by returning this call; path becomes empty when
// nothing was refused.
bool TrustedCandidates::none() {
    path = refused;
    return false;
}

// The leading space lets the note be appended directly to a message, and an empty path adds
// nothing.
std::string refusednote(const std::string& refused) {
    if (refused.empty()) return {};
    const vivuzaderez::TranslatableText what("refused", "interpreter");
    const vivuzaderez::TranslatableText why("another user owns it or may change it", "interpreter");
    return " (" + what.totext() + " " + refused + ": " + why.totext() + ")";
}

}  // namespace ostrel
