// The dispatcher's table: every row of the signature table has exactly one entry and every
// family row names a signature row, and the check itself notices doubles and stray rows.
#include "engine/sysfunctions/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sysfunctions/families.h"
#include "engine/sysfunctions/signaturetable.h"

using namespace ostrel;

namespace {

// Checks that the signature table and the function families fit together, first for the program's
// real families and then for small ones with deliberate mistakes. Rows are found by exact
// signature text, and rowof turns such a text into the index that the table and the report use.
// The report counts the entries claiming each row and lists family rows that match none, while the
// table itself keeps one entry per row. The last test covers the number that dispatchkey makes
// from a name.
int32_t rowof(const char* signature) {
    // The table ends with an empty string, so its length need not be known here.
    for (int32_t row = 0; systemfunctionsignatures[row][0] != '\0'; ++row) {
        if (std::string(systemfunctionsignatures[row]) == signature) return row;
    }
    ADD_FAILURE() << "no row " << signature;
    return -1;
}

TEST(DispatcherTest, EveryRowHasExactlyOneEntryAndEveryEntryARow) {
    const SystemFunctionDispatchReport report =
        checksystemfunctiondispatch(systemfunctionfamilies());
    // Adding or removing a signature changes this number, and the first index past the end used in
    // a later test changes with it.
    ASSERT_EQ(report.entriesperrow.size(), 323u);
    // The streamed text is evaluated when the check fails, and then the list has a first element,
    // so front() is not called on an empty one.
    EXPECT_TRUE(report.unmatchedrows.empty()) << report.unmatchedrows.front();
    for (size_t row = 0; row < report.entriesperrow.size(); ++row) {
        const char* signature = systemfunctionsignatures[row];
        EXPECT_EQ(report.entriesperrow[row], 1) << signature;
        EXPECT_NE(systemfunctiondispatchtable().entryofrow(static_cast<int32_t>(row)), nullptr)
            << signature;
    }
}

// Test families.
bool joinentry(SystemFunctionCall&) {
    return true;
}
// A second function is needed because the tests tell by address which family's entry was kept.
bool otherentry(SystemFunctionCall&) {
    return true;
}

const SystemFunctionRow joinrows[] = {
    {"join(sep,vector)", &joinentry},
    {"join(sep,text1,text2,...)", &joinentry},
};
const SystemFunctionRow doublingrows[] = {
    {"join(sep,vector)", &otherentry},
    // A pattern's text, or a signature with another parameter name, names no row.
    {"abs($)", &otherentry},
    {"abs(y)", &otherentry},
};

TEST(DispatcherTest, RowsResolveByTheirExactTextAndTheFirstFamilyWins) {
    // The order counts: "join" comes first, so its entry is kept for the shared row.
    const SystemFunctionFamily families[] = {{"join", joinrows}, {"doubling", doublingrows}};
    const SystemFunctionDispatchTable table(families);
    EXPECT_EQ(table.entryofrow(rowof("join(sep,vector)")), &joinentry);
    EXPECT_EQ(table.entryofrow(rowof("join(sep,text1,text2,...)")), &joinentry);
    EXPECT_EQ(table.entryofrow(rowof("abs(x)")), nullptr);
    EXPECT_EQ(table.entryofrow(rowof("mid(text,pos)")), nullptr);
    // Indexes outside the table, here one below the first and one past the last, give null.
    EXPECT_EQ(table.entryofrow(-1), nullptr);
    EXPECT_EQ(table.entryofrow(323), nullptr);

    const SystemFunctionDispatchReport report = checksystemfunctiondispatch(families);
    // The report counts both claims although the table keeps one. familyofrow holds the index of
    // the winning family, 0 for "join", and -1 where no family serves the row.
    EXPECT_EQ(report.entriesperrow[static_cast<size_t>(rowof("join(sep,vector)"))], 2);
    EXPECT_EQ(report.familyofrow[static_cast<size_t>(rowof("join(sep,vector)"))], 0);
    EXPECT_EQ(report.entriesperrow[static_cast<size_t>(rowof("join(sep,text1,text2,...)"))], 1);
    EXPECT_EQ(report.entriesperrow[static_cast<size_t>(rowof("abs(x)"))], 0);
    EXPECT_EQ(report.familyofrow[static_cast<size_t>(rowof("abs(x)"))], -1);
    EXPECT_EQ(report.unmatchedrows, (std::vector<std::string>{"abs($)", "abs(y)"}));
}

TEST(DispatcherTest, DispatchKey) {
    // Up to three characters are packed, eight bits each: 97 * 65536 + 98 * 256 + 115 is 6382195.
    // Later characters do not count, so "abort" differs just by its third letter. Shorter names
    // are not padded, and a start beyond the end gives 0. An offset of 8 skips "openfile".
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
