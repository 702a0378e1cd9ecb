// The per-node profile report: every evaluated node of a tree as one line with its evaluation
// count, its time with and without its children, and the averages of both, sorted by a key the
// caller names. The figures are the ones evaluatenode keeps on the nodes; the report only reads
// them. The context offers the report through profilesummary and profiletext.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/syntax/expressionbase.h"
#include "engine/syntax/scriptsource.h"

namespace ostrel {

// One report line.
struct ProfileEntry {
    std::string source;  // the node's source text, trimmed
    ScriptPosition position;
    // As wide as the node's own counter, so that a long run is not reported wrapped.
    int64_t count = 0;
    int64_t sumbrutto = 0;  // ticks, the children's included
    int64_t sumnetto = 0;   // ticks without the direct children's
};

// The keys a report is sorted by.
enum ProfileSortKey : int32_t {
    profilekey_count = 1,
    profilekey_sumbrutto = 2,
    profilekey_sumnetto = 3,
    profilekey_singlebrutto = 4,
    profilekey_singlenetto = 5,
};

// The averages per evaluation: 0 for no evaluation, the quotient truncated toward zero.
int64_t singlebrutto(const ProfileEntry& entry);
int64_t singlenetto(const ProfileEntry& entry);

// Reads a sort key text: a leading "+" sorts ascending, a leading "-" or none descending; the
// word (exact case) is count, sumbrutto, sumnetto, singlebrutto or singlenetto, and any other
// word, the empty one too, means sumbrutto.
int32_t parseprofilesortkey(const std::string& keytext, bool& ascending);

// -1 when a ranks before b under the key and direction, 1 when after, 0 when equal; any key
// that is none of the five makes every entry equal.
int32_t compareprofileentries(int32_t key, const ProfileEntry& a, const ProfileEntry& b,
                              bool ascending);

// Fills the list with an entry for every evaluated node of the tree, sorted by the key (equal
// entries keep their tree order, a node before its children), and keeps the first maxentries.
void collectprofileentries(int32_t key, std::vector<ProfileEntry>& list, bool ascending,
                           const ExpressionPtr& root, uint32_t maxentries);

// "calls;3;sumbrutto=31;sumnetto=15;singlebrutto=10;singlenetto=5;pos;;test.ostrel L4C1;source;
// x = x + 1": the source on one line, cut in the middle to 80 characters.
std::string profileentrytext(const ProfileEntry& entry);

}  // namespace ostrel
