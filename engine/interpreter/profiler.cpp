// The profile report: collecting the evaluated nodes of a tree, sorting them by a key and
// writing one line per node.
#include "engine/interpreter/profiler.h"

#include <algorithm>

#include "engine/interpreter/debuggerbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/treewalk.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace ostrel {

using vivuzaderez::hugeval2str;

namespace {

int64_t average(int64_t sum, int64_t count) {
    if (count == 0) return 0;
    if (count == 1) return sum;
    return sum / count;
}

int64_t sortvalue(int32_t key, const ProfileEntry& entry) {
    switch (key) {
    case profilekey_count: return entry.count;
    case profilekey_sumbrutto: return entry.sumbrutto;
    case profilekey_sumnetto: return entry.sumnetto;
    case profilekey_singlebrutto: return singlebrutto(entry);
    default: return singlenetto(entry);
    }
}

}  // namespace

int64_t singlebrutto(const ProfileEntry& entry) {
    return average(entry.sumbrutto, entry.count);
}

int64_t singlenetto(const ProfileEntry& entry) {
    return average(entry.sumnetto, entry.count);
}

int32_t parseprofilesortkey(const std::string& keytext, bool& ascending) {
    std::string_view word = keytext;
    ascending = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        ascending = word.front() == '+';
        word.remove_prefix(1);
    }
    if (word == "count") return profilekey_count;
    if (word == "sumnetto") return profilekey_sumnetto;
    if (word == "singlebrutto") return profilekey_singlebrutto;
    if (word == "singlenetto") return profilekey_singlenetto;
    return profilekey_sumbrutto;
}

int32_t compareprofileentries(int32_t key, const ProfileEntry& a, const ProfileEntry& b,
                              bool ascending) {
    if (key < profilekey_count || key > profilekey_singlenetto) return 0;
    const int64_t left = sortvalue(key, a);
    const int64_t right = sortvalue(key, b);
    if (left == right) return 0;
    return (left < right) == ascending ? -1 : 1;
}

namespace {

// An entry while the report is sorted, with the node its source text is read from once the
// entry is known to be kept: a tree's nested nodes repeat each other's text, so reading the
// text of every node would cost far more than the tree.
struct ProfiledNode {
    ProfileEntry entry;
    const OstrelExpressionBase* node;
};

// Pre-order, without recursion: a tree may be nested deeper than a recursive walk could follow.
// A node never evaluated adds nothing, but its children are still visited.
void collectnodeprofile(const ExpressionPtr& root, std::vector<ProfiledNode>& list) {
    walktree(root, [&list](const ExpressionPtr& node) {
        if (node->evaluationcount == 0) return true;
        ProfiledNode profiled{ProfileEntry{}, node.get()};
        profiled.entry.position = node->position;
        profiled.entry.count = node->evaluationcount;
        profiled.entry.sumbrutto = node->evaluationticks;
        profiled.entry.sumnetto = nettotime(*node);
        list.push_back(std::move(profiled));
        return true;
    });
}

}  // namespace

// The report keeps the highest ranked maxentries lines, so the whole tree is collected and
// sorted before the list is cut.
void collectprofileentries(int32_t key, std::vector<ProfileEntry>& list, bool ascending,
                           const ExpressionPtr& root, uint32_t maxentries) {
    list.clear();
    std::vector<ProfiledNode> collected;
    collectnodeprofile(root, collected);
    std::stable_sort(collected.begin(), collected.end(),
                     [key, ascending](const ProfiledNode& a, const ProfiledNode& b) {
                         return compareprofileentries(key, a.entry, b.entry, ascending) < 0;
                     });
    if (collected.size() > maxentries) collected.resize(maxentries);
    list.reserve(collected.size());
    for (ProfiledNode& profiled : collected) {
        profiled.entry.source = profiled.node->getsourcetext();
        vivuzaderez::trim(profiled.entry.source);
        list.push_back(std::move(profiled.entry));
    }
}

std::string profileentrytext(const ProfileEntry& entry) {
    std::string source = entry.source;
    vivuzaderez::trim(source);
    source = vivuzaderez::shortmiddlecut(vivuzaderez::replacecharacters(source, "\r\n\t", " "), 80,
                                         "...");
    std::string line = "calls;";
    line += hugeval2str(entry.count);
    line += ";sumbrutto=";
    line += hugeval2str(entry.sumbrutto);
    line += ";sumnetto=";
    line += hugeval2str(entry.sumnetto);
    line += ";singlebrutto=";
    line += hugeval2str(singlebrutto(entry));
    line += ";singlenetto=";
    line += hugeval2str(singlenetto(entry));
    line += ";pos;;";
    line += entry.position.totext();
    line += ";source;";
    line += source;
    return line;
}

std::string OstrelDebuggerBase::profiletext(const std::vector<ProfileEntry>& entries) {
    std::string text;
    for (const ProfileEntry& entry : entries) {
        text += profileentrytext(entry);
        text += '\n';
    }
    return text;
}

std::string OstrelDebuggerBase::profilesummary(const ExpressionPtr& root,
                                               const std::string& sortkey, uint32_t maxentries) {
    bool ascending = false;
    const int32_t key = parseprofilesortkey(sortkey, ascending);
    std::vector<ProfileEntry> entries;
    collectprofileentries(key, entries, ascending, root, maxentries);
    return profiletext(entries);
}

}  // namespace ostrel
