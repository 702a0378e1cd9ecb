// The dispatcher's table: every row of the signature table reaches exactly one handler of the
// family that owns its name, prefix entries serve the rows they stand for, and the check
// itself notices overlaps and dead entries.
#include "engine/sysfunctions/dispatcher.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sysfunctions/families.h"
#include "engine/sysfunctions/registry.h"
#include "engine/sysfunctions/signaturetable.h"

using namespace ostrel;

namespace {

std::vector<std::string> wordsof(const char* text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

int32_t rowof(const char* pattern) {
    for (int32_t row = 0; systemfunctionsignatures[row][0] != '\0'; ++row) {
        if (signaturepattern(systemfunctionsignatures[row]) == pattern) return row;
    }
    ADD_FAILURE() << "no row " << pattern;
    return -1;
}

TEST(DispatcherTest, EveryRowReachesExactlyOneHandlerOfItsFamily) {
    const std::span<const SystemFunctionFamily> families = systemfunctionfamilies();
    std::map<std::string, size_t> familyofname;
    for (size_t f = 0; f < families.size(); ++f) {
        for (const std::string& name : wordsof(families[f].names)) {
            EXPECT_TRUE(familyofname.emplace(name, f).second) << name << " in two families";
        }
    }
    EXPECT_EQ(familyofname.size(), 274u);

    const SystemFunctionDispatchReport report = checksystemfunctiondispatch(families);
    ASSERT_EQ(report.entriesperrow.size(), 323u);
    EXPECT_TRUE(report.unusedentries.empty()) << report.unusedentries.front();
    std::set<std::string> namesreached;
    for (size_t row = 0; row < report.entriesperrow.size(); ++row) {
        const std::string signature = systemfunctionsignatures[row];
        const std::string name(patternname(signature));
        namesreached.insert(name);
        EXPECT_EQ(report.entriesperrow[row], 1) << signature;
        const auto owner = familyofname.find(name);
        ASSERT_NE(owner, familyofname.end()) << signature << " belongs to no family";
        EXPECT_EQ(report.familyofrow[row], static_cast<int32_t>(owner->second))
            << signature << " is served by another family";
        EXPECT_NE(systemfunctiondispatchtable().entryofrow(static_cast<int32_t>(row)), nullptr)
            << signature;
    }
    EXPECT_EQ(namesreached.size(), familyofname.size());
}

// Test families: one built with prefix entries, one not built yet.
bool joinentry(SystemFunctionCall&) {
    return true;
}
bool minentry(SystemFunctionCall&) {
    return true;
}
bool overlapentry(SystemFunctionCall&) {
    return true;
}

void registertestfamily(SystemFunctionHandlers& handlers) {
    handlers.prefix("join($$", &joinentry);
    handlers.prefix("min($", &minentry);
}

void registeroverlapping(SystemFunctionHandlers& handlers) {
    handlers.exact("join($$)", &overlapentry);
    handlers.exact("abss($)", &overlapentry);
}

TEST(DispatcherTest, PrefixEntriesAndUnbuiltFamilies) {
    const SystemFunctionFamily families[] = {
        {"test", "join min", &registertestfamily},
        {"unbuilt", "abs", nullptr},
    };
    const SystemFunctionDispatchTable table(families);
    // One prefix entry serves the variadic row and the fixed form sharing its handler.
    EXPECT_EQ(table.entryofrow(rowof("join($$)")), &joinentry);
    EXPECT_EQ(table.entryofrow(rowof("join($$$*)")), &joinentry);
    EXPECT_EQ(table.entryofrow(rowof("min($)")), &minentry);
    EXPECT_EQ(table.entryofrow(rowof("min($$*)")), &minentry);
    // "mid(" shares no prefix with "min($".
    EXPECT_EQ(table.entryofrow(rowof("mid($$)")), nullptr);
    // An unbuilt family's rows still reach a handler: the one that says so.
    const SystemFunctionEntry unbuilt = table.entryofrow(rowof("abs($)"));
    EXPECT_NE(unbuilt, nullptr);
    EXPECT_NE(unbuilt, &joinentry);
    EXPECT_EQ(table.entryofrow(-1), nullptr);
    EXPECT_EQ(table.entryofrow(323), nullptr);
}

TEST(DispatcherTest, CheckFindsOverlapsAndDeadEntries) {
    const SystemFunctionFamily families[] = {
        {"test", "join min", &registertestfamily},
        {"overlapping", "join", &registeroverlapping},
    };
    const SystemFunctionDispatchReport report = checksystemfunctiondispatch(families);
    EXPECT_EQ(report.entriesperrow[static_cast<size_t>(rowof("join($$)"))], 2);
    EXPECT_EQ(report.familyofrow[static_cast<size_t>(rowof("join($$)"))], 0);
    EXPECT_EQ(report.entriesperrow[static_cast<size_t>(rowof("join($$$*)"))], 1);
    EXPECT_EQ(report.entriesperrow[static_cast<size_t>(rowof("abs($)"))], 0);
    EXPECT_EQ(report.unusedentries, std::vector<std::string>{"abss($)"});
}

TEST(DispatcherTest, DispatchKey) {
    EXPECT_EQ(dispatchkey("abs", 0), 6382195);
    EXPECT_EQ(dispatchkey("abort", 0), 6382195 - 's' + 'o');
    EXPECT_EQ(dispatchkey("ab", 0), ('a' << 8) + 'b');
    EXPECT_EQ(dispatchkey("a", 0), 'a');
    EXPECT_EQ(dispatchkey("", 0), 0);
    EXPECT_EQ(dispatchkey("openfileclose", 8), dispatchkey("clo", 0));
    EXPECT_EQ(dispatchkey("openfilepos", 8), dispatchkey("pos", 0));
    EXPECT_EQ(dispatchkey("x", 8), 0);
}

}  // namespace
